#include "app/Uninstall.h"

#include "app/HostApp.h"
#include "app/PlugInSet.h"
#include "lib/base/PATHFIND.h"
#include "lib/base/PATHNAME.h"
#include "lib/base/STRINGLIST.h"
#include "lib/os/Find.h"
#include "lib/zkl/ZKLDBG.h"

#include <cerrno>
#include <cstring>
#include <vector>

BOOL IsUninstallCommandLine(const char* commandLine) {
    if (commandLine == nullptr || *commandLine == '\0') {
        return FALSE;
    }
    return std::strstr(commandLine, "uninstall") != nullptr ||
           std::strstr(commandLine, "Uninstall") != nullptr ||
           std::strstr(commandLine, "UNINSTALL") != nullptr;
}

int CountFilesInFolder(const char* folder) {
    char pattern[OS_MAX_PATH + 1];
    if (!PATHNAME_Join(pattern, folder, "*.*")) {
        return 0;
    }
    PATHFIND search = nullptr;
    if (!PATHFIND_Construct(&search, pattern)) {
        return 0;
    }
    int count = 0;
    char path[OS_MAX_PATH + 1];
    do {
        if (PATHFIND_IsFolder(&search)) {
            while (PATHFIND_Descend(&search)) {
            }
        }
        if (PATHFIND_GetPathName(&search, path) && PATHNAME_FileExists(path)) {
            ++count;
        }
    } while (PATHFIND_Next(&search));
    return count;
}

namespace {

// The uninstall's moves: every record of the master list, not the list
// sorted by file name, so that two plug-ins of one file name in different
// sub-folders both come back. A switch never creates folders on the enabled
// side; the uninstall does, so that a plug-in whose sub-folder was removed
// meanwhile comes back too (made by the move itself, below real folders of
// the plug-ins folder only, never through a symbolic link).
std::vector<SWITCH_MOVE> MoveEveryPlugInBack(CVantroDoc& doc, SWITCH_OPTIONS options) {
    CPlugInSet uninstall("Uninstall", DefaultIconID);
    for (const auto& entry : doc.m_MasterList) {
        STRINGLIST_Add(uninstall.m_pPlugIns, entry.key.c_str());
    }
    options.uninstall = true;
    options.setName.clear();
    options.makeEnabledFolders = true;
    return doc.SwitchPlugIns(uninstall.m_pPlugIns, options);
}

} // namespace

UNINSTALL_RESULT RunUninstall(CVantroDoc& doc, const SWITCH_OPTIONS& options) {
    UNINSTALL_RESULT result;
    CHostApp& host = doc.Host();

    // A running host keeps its plug-in files open: moving them now would fail
    // half way, and deleting the master file would lose the user's sets while
    // plug-ins stay disabled. Stop before anything happens.
    if (!host.CanSwitchSets()) {
        result.hostRunning = true;
        return result;
    }

    result.moves = MoveEveryPlugInBack(doc, options);
    for (const SWITCH_MOVE& move : result.moves) {
        if (move.ok) {
            ++result.enabled;
        } else {
            ++result.failed;
        }
    }

    EndUninstall(doc, result);
    return result;
}

void EndUninstall(CVantroDoc& doc, UNINSTALL_RESULT& result) {
    CHostApp& host = doc.Host();
    // A plug-in that could not be moved back is still disabled: its sets are
    // kept, so that the user can run the uninstall again once it can move.
    result.configExisted = PATHNAME_Exists(doc.GetMasterPath().c_str()) != FALSE;
    if (result.failed == 0) {
        result.configIncomplete = doc.m_bLoadIncomplete != FALSE;
        errno = 0;
        result.configRemoved = doc.DeleteMaster() != FALSE;
        if (result.configExisted && !result.configRemoved && !result.configIncomplete) {
            result.configError = errno != 0 ? errno : EIO;
        }
    }

    char FullPathDisabled[OS_MAX_PATH + 1];
    PATHNAME_Join(FullPathDisabled, host.AppRoot, host.DisabledFolder);
    const unsigned long long passedOver = OS_FindPassedOverCount();
    result.filesLeft = CountFilesInFolder(FullPathDisabled);
    result.filesLeft += static_cast<int>(OS_FindPassedOverCount() - passedOver);
    if (result.filesLeft == 0) {
        PATHNAME_AddTrailingSeparator(FullPathDisabled);
        result.disabledRemoved = ZKL_VERIFY(PATHNAME_RemoveFolder(FullPathDisabled)) != 0;
    }
}

UNINSTALL_RESULT EndFinishedUninstall(CVantroDoc& doc, int notBack) {
    UNINSTALL_RESULT result;
    result.failed = notBack;
    // What a walk of the uninstall would still bring back (nothing is moved;
    // a move the recovery failed counts again here).
    SWITCH_OPTIONS look;
    look.dryRun = true;
    result.failed += static_cast<int>(MoveEveryPlugInBack(doc, look).size());
    EndUninstall(doc, result);
    return result;
}
