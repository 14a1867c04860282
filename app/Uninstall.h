// The uninstall: the window program's uninstall command line, the
// folder-content counter and the uninstall sequence.
#pragma once

#include "app/VantroDoc.h"
#include "lib/os/Types.h"

#include <string>
#include <vector>

// True when the command-line text contains "uninstall", "Uninstall" or
// "UNINSTALL" anywhere (a plain case-sensitive substring search). The window
// program's rule; the command line has its own `uninstall` command instead.
BOOL IsUninstallCommandLine(const char* commandLine);

// The files (not folders) below a folder, at any depth.
int CountFilesInFolder(const char* folder);

struct UNINSTALL_RESULT {
    bool hostRunning = false;      // the running check refused: nothing was done
    int enabled = 0;               // plug-ins moved back into the plug-ins folder
    int failed = 0;                // plug-ins not brought back: moves that failed, and
                                   // those left disabled (below; they stay disabled)
    bool configExisted = false;    // there was a config.VantroHX
    bool configRemoved = false;    // config.VantroHX deleted (kept when a move failed)
    bool configIncomplete = false; // kept because it could not be read completely
    int configError = 0;           // why deleting it failed (an errno value), or 0
    int filesLeft = 0;             // files still below the disabled folder (with names
                                   // no Windows name can hold, which no walk sees)
    bool disabledRemoved = false;  // the disabled folder removed
    // The disabled folders of shared folders removed (full paths, Windows
    // form): "MediaCore (disabled)", once no file is left in it.
    std::vector<std::string> sharedDisabledRemoved;
    // Plug-ins still in the disabled folder, with no copy in the plug-ins
    // folder, that the program cannot take up and so never brings back:
    // paths too long for it (relative paths, Windows form) and names no
    // Windows name can hold (full paths in the platform's form: they have
    // no Windows form). The master file is kept while there are any; they
    // count as failed too.
    std::vector<std::string> leftDisabled;
    std::vector<std::string> leftDisabledForeign;
    std::vector<SWITCH_MOVE> moves;
};

// The uninstall sequence: every plug-in the master list knows back into the
// plug-ins folder, the master file deleted (kept when a plug-in could not be
// moved back, and when it could not be read completely: the document refuses
// then), the disabled folder removed when no file is left in it. When the
// host is running, nothing at all is done.
UNINSTALL_RESULT RunUninstall(CVantroDoc& doc, const SWITCH_OPTIONS& options = {});

// The uninstall's last steps, after its moves (also when an interrupted
// uninstall is finished): the master file deleted unless a move failed, the
// disabled folder removed when no file is left in it.
void EndUninstall(CVantroDoc& doc, UNINSTALL_RESULT& result);

// The last steps of an interrupted uninstall whose moves the recovery has
// finished. notBack: the plug-ins the recovery left out of the plug-ins
// folder (moves that failed, pairs that differ). A plug-in its journal did
// not hold counts too: one the uninstall could never move (a name Windows
// cannot hold) is still disabled, so the master file stays, as the
// uninstall itself keeps it then.
UNINSTALL_RESULT EndFinishedUninstall(CVantroDoc& doc, int notBack);
