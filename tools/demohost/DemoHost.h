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
    // The layout of the host's install folder (the demo folder): where its
    // executable lies, beside which the program goes and which --host names
    // ("" the folder itself; "Support Files/Contents/Windows" for an
    // Illustrator of today), and its plug-ins folder ("Plug-ins", or
    // "Support Files/Plug-ins" for an After Effects of today).
    const char* programFolder = "";
    const char* plugInsFolder = "Plug-ins";
    // 64: every file 64-bit (PE32+), as today's hosts and plug-ins are; 0:
    // 32-bit and 64-bit plug-ins mixed.
    int bits = 0;
    // The version resource's string table ("040904b0": Unicode, as today's
    // hosts have it).
    const char* versionBlock = "040904e4";
    // The shared folder of Premiere Pro and After Effects of today, below
    // the demo folder, which then stands for "Program Files\Adobe" (the
    // host's install folder beside it); empty for every other kind.
    const char* sharedFolder = "";
};

// The shared folder's key prefix, as the program names its plug-ins' records.
inline constexpr const char* kDemoSharedPrefix = "<MediaCore 7.0>\\";

// The kinds `demo --host-kind` accepts, in the order of the help text.
const std::vector<DemoKind>& Kinds();
const DemoKind* FindKind(const std::string& name);
// Their names as a list for messages and help texts: "photoshop, premiere5, ...".
std::string KindNames(const char* separator = ", ");

struct DemoResult {
    bool ok = false;
    std::string error;              // what went wrong when !ok
    bool notEmpty = false;          // refused: the folder is there and not empty
    int plugIns = 0;                // plug-in files written
    std::vector<std::string> files; // relative paths below the plug-ins folder
    std::string hostFolder;         // where the executable lies (platform form)
    // The shared folder's plug-in files written (not counted in plugIns),
    // and their relative paths below it.
    int sharedPlugIns = 0;
    std::vector<std::string> sharedFiles;
    std::string sharedFolder; // the shared folder (platform form), or empty
};

// Makes the demo host in the folder (platform form; created when missing).
// A folder that is there already must be empty: anything else (a file, a
// link, a folder with anything in it) is refused and nothing is written.
// Writes the host executable and every plug-in, as the kind's layout has them.
DemoResult MakeDemoHost(const std::string& nativeFolder, const DemoKind& kind);

} // namespace demohost
