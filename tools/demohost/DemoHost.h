// Demo host folders: a host executable and a plug-ins folder full of real
// (data-only) PE plug-in files, so that the built-in sets, the menu base sets
// and the folder base sets all resolve to files.
#pragma once

#include <string>
#include <vector>

namespace demohost {

struct DemoKind {
    const char* name;       // "photoshop", "premiere5", ...
    const char* executable; // "Photoshp.exe"
    const char* version;    // the host's FileVersion ("7.0", "5.1", ...)
    const char* builtIn;    // its built-in sets ("PHOTOSHOP4x")
};

// The kinds `demo --host-kind` accepts, in the order of the help text.
const std::vector<DemoKind>& Kinds();
const DemoKind* FindKind(const std::string& name);

struct DemoResult {
    bool ok = false;
    std::string error;              // what went wrong when !ok
    bool notEmpty = false;          // refused: the folder is there and not empty
    int plugIns = 0;                // plug-in files written
    std::vector<std::string> files; // relative paths below the plug-ins folder
};

// Makes the demo host in the folder (platform form; created when missing).
// A folder that is there already must be empty: anything else (a file, a
// link, a folder with anything in it) is refused and nothing is written.
// Writes the host executable and every plug-in.
DemoResult MakeDemoHost(const std::string& nativeFolder, const DemoKind& kind);

} // namespace demohost
