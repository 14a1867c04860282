// A fake process table for the host-running check, so that no test depends
// on the processes of the machine it runs on.
//
//   FakeProcessTable table;                        // empty: nothing runs
//   table.Add({{"C:\\Adobe\\Photoshp.exe"}});       // a running Photoshop
//   table.Add({{"/usr/lib/wine/wine64", "Z:\\h\\Photoshp.exe"}}); // Wine starting it
//
// While it lives, the check in this process reads it, and so does every
// program the test starts (vantrohx_tested, through VHX_TEST_PROCESS_TABLE).
// Every test program starts with an empty one of its own.
#pragma once

#include "tests/support/TempDir.h"

#include <optional>
#include <string>
#include <utility>
#include <vector>

// The variable through which the test build of vantrohx finds the table.
constexpr const char* kProcessTableVariable = "VHX_TEST_PROCESS_TABLE";

// Makes the running check read another table for a scope: a folder laid out
// as /proc, or nullptr for the system's own. Programs the test starts read
// the same one.
class ProcessTableScope {
public:
    explicit ProcessTableScope(const char* folder);
    ~ProcessTableScope();
    ProcessTableScope(const ProcessTableScope&) = delete;
    ProcessTableScope& operator=(const ProcessTableScope&) = delete;

private:
    std::string m_SavedTable;
    std::optional<std::string> m_SavedVariable;
};

class FakeProcessTable {
public:
    struct Process {
        Process(std::vector<std::string> a, std::string e = "", std::string m = "", char s = 'S')
            : argv(std::move(a)), exe(std::move(e)), maps(std::move(m)), state(s) {}
        std::vector<std::string> argv; // the command line, argv[0] first
        std::string exe;               // what its "exe" link names (empty: none)
        std::string maps;              // its memory map's lines
        char state = 'S';              // 'Z': a zombie
    };

    FakeProcessTable();
    ~FakeProcessTable();
    FakeProcessTable(const FakeProcessTable&) = delete;
    FakeProcessTable& operator=(const FakeProcessTable&) = delete;

    // Adds a process; its id.
    int Add(const Process& process);
    void Remove(int id);
    // Writes the process's command line as these bytes exactly.
    void SetCommandLine(int id, const std::string& bytes);

    // The folder that stands for /proc.
    const std::filesystem::path& Folder() const { return m_Dir.Native(); }

    // A memory map line that maps this file (its device and inode).
    static std::string MapsLine(const std::filesystem::path& file);

private:
    TempDir m_Dir;
    ProcessTableScope m_Scope;
    int m_NextId = 1000;
};
