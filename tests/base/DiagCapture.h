// Test support for the reports: points the user profile at a temporary file
// holding the given switch value, installs a fresh diagnostic record with
// mode 0, and captures the debugger output. Everything is undone afterwards.
#pragma once

#include "lib/base/DIAG.h"
#include "lib/os/Debug.h"
#include "lib/os/Profile.h"
#include "tests/support/TempDir.h"

#include <memory>
#include <string>

class DiagCapture {
public:
    // switchValue null: no "ZizidoMaster" key at all.
    explicit DiagCapture(const char* switchValue = "OwlPerch", bool install = true) {
        m_Profile = std::make_unique<TempDir>();
        // Not named win.ini: Windows maps that name's "windows" section to the registry.
        OS_SetProfilePathForTests((m_Profile->Native() / "profile.ini").string());
        if (switchValue != nullptr)
            OS_WriteProfileString("windows", "ZizidoMaster", switchValue);
        DIAG_ResetForTests();
        if (install) {
            DIAG_Init(nullptr);
            DIAG_SetMode(0);
        }
        OS_DebugCaptureBegin();
    }
    ~DiagCapture() {
        OS_DebugCaptureEnd();
        DIAG_ResetForTests();
        OS_SetProfilePathForTests("");
    }
    DiagCapture(const DiagCapture&) = delete;
    DiagCapture& operator=(const DiagCapture&) = delete;

private:
    std::unique_ptr<TempDir> m_Profile;

public:
    // The debugger output since the last call.
    std::string Take() { return OS_DebugCaptureTake(); }

    // The module title the record puts in every report.
    static std::string Title() {
        const DIAGNOSTIC* p = DIAG_GetRecord();
        return p != nullptr ? p->szModuleTitle : "";
    }
    // The exact line of a report without expression text.
    static std::string Line(const char* heading, const char* module, int line) {
        return Title() + heading + " in file: " + module + " at line: " + std::to_string(line) +
               " (" + Title() + ")\n";
    }
};

// How many reports of that heading naming that module the output holds.
inline int CountReports(const std::string& output, const std::string& heading,
                        const std::string& module) {
    std::string key = heading + " in file: " + module + " at line: ";
    int n = 0;
    for (std::size_t pos = output.find(key); pos != std::string::npos;
         pos = output.find(key, pos + key.size()))
        ++n;
    return n;
}
inline int CountPre(const std::string& output, const std::string& module) {
    return CountReports(output, "Pre-condition determined.", module);
}
inline int CountAssert(const std::string& output, const std::string& module) {
    return CountReports(output, "Assertion determined.", module);
}
