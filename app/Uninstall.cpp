#include "app/Uninstall.h"

#include "app/HostApp.h"
#include "app/PlugInSet.h"
#include "lib/base/PATHFIND.h"
#include "lib/base/PATHNAME.h"
#include "lib/base/STRINGLIST.h"
#include "lib/os/Files.h"
#include "lib/os/Find.h"
#include "lib/zkl/ZKLDBG.h"

#include <cerrno>
#include <cstring>
#include <string>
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

// Removes every empty folder below folder, deepest first (a folder that
// only empty folders leave empty goes too); never a file, and never through
// a link or junction (the walk does not report one as a folder). folder
// itself stays.
void RemoveEmptyFoldersBelow(const char* folder) {
    PATHNAME pattern;
    if (!PATHNAME_Join(pattern, folder, "*")) {
        return;
    }
    for (const std::string& name : OS_FindSubFolders(pattern)) {
        PATHNAME sub;
        if (PATHNAME_Join(sub, folder, name.c_str())) {
            RemoveEmptyFoldersBelow(sub);
            OS_RemoveFolder(sub); // fails, and changes nothing, unless empty
        }
    }
}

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

// The plug-ins below folder (the disabled folder; rel: the path below it so
// far, Windows form) that the program cannot take up, with no copy at the
// same place below enabledFolder: a path too long for the program. Names
// no Windows name can hold the walk passes over (its listener hears them).
// Paths of any
// length are followed here, as the scan cannot.
void FindLeftDisabled(const std::string& folder, const std::string& enabledFolder,
                      const std::string& rel, BOOL bHostOfToday, std::vector<std::string>& out,
                      int depth = 0) {
    if (depth > 64) {
        return; // deeper than any plug-in folder; a loop would end here too
    }
    OS_FIND_DATA data;
    OS_HFIND h = OS_FindFirstEx((folder + "\\*").c_str(), &data, OS_FIND_BASIC);
    if (h == nullptr) {
        return;
    }
    do {
        const std::string name = data.name;
        if (name == "." || name == "..") {
            continue;
        }
        const std::string path = folder + "\\" + name;
        const std::string below = rel.empty() ? name : rel + "\\" + name;
        if ((data.attributes & OS_ATTR_DIRECTORY) != 0) {
            FindLeftDisabled(path, enabledFolder, below, bHostOfToday, out, depth + 1);
        } else if ((path.size() > static_cast<std::size_t>(OS_MAX_PATH) ||
                    enabledFolder.size() + 1 + below.size() >
                        static_cast<std::size_t>(OS_MAX_PATH)) &&
                   CVantroDoc::HasPlugInExtension(name.c_str(), bHostOfToday) &&
                   OS_GetEntryKind((enabledFolder + "\\" + below).c_str()) == OS_ENTRY_NONE) {
            out.push_back(below);
        }
    } while (OS_FindNext(h, &data));
    OS_FindClose(h);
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
    // A plug-in the program cannot take up, left in the disabled folder, is
    // still disabled: the user moves it back by hand (the uninstall says
    // which), then runs the uninstall again.
    // Every pair of folders: the host's own, and the shared ones it loads
    // (what is left there is named by its key, with the folder's prefix).
    result.leftDisabled.clear();
    result.leftDisabledForeign.clear();
    for (const HOST_FOLDERS& folders : host.GetPlugInFolders()) {
        if (folders.enabled.empty() || folders.disabled.empty()) {
            continue;
        }
        // The walk passes over the names no Windows name can hold: the
        // plug-ins among them are heard of here.
        struct PASSED_OVER {
            std::vector<std::string>* pOut;
            BOOL bHostOfToday;
        } passedOverContext{&result.leftDisabledForeign, host.IsHostOfToday()};
        OS_FindSetPassedOverListener(
            [](void* context, const std::string& folder, const char* name) {
                const auto* pContext = static_cast<const PASSED_OVER*>(context);
                if (CVantroDoc::HasPlugInExtension(name, pContext->bHostOfToday)) {
                    std::string path = folder;
                    if (!path.empty() && path.back() != '/' && path.back() != '\\') {
                        path += '/';
                    }
                    pContext->pOut->push_back(path + name);
                }
            },
            &passedOverContext);
        std::vector<std::string> left;
        FindLeftDisabled(folders.disabled, folders.enabled, "", host.IsHostOfToday(), left);
        OS_FindSetPassedOverListener(nullptr, nullptr);
        for (std::string& below : left) {
            result.leftDisabled.push_back(folders.prefix + below);
        }
    }
    result.failed +=
        static_cast<int>(result.leftDisabled.size() + result.leftDisabledForeign.size());
    if (result.failed == 0) {
        result.configIncomplete = doc.m_bLoadIncomplete != FALSE;
        errno = 0;
        result.configRemoved = doc.DeleteMaster() != FALSE;
        if (result.configExisted && !result.configRemoved && !result.configIncomplete) {
            result.configError = errno != 0 ? errno : EIO;
        }
    }

    // Each disabled folder is removed when no file is left in it (the shared
    // ones too: "MediaCore (disabled)" beside the shared folder).
    result.filesLeft = 0;
    result.sharedDisabledRemoved.clear();
    for (const HOST_FOLDERS& folders : host.GetPlugInFolders()) {
        const bool own = folders.prefix.empty();
        PATHNAME FullPathDisabled;
        if (folders.disabled.empty() ||
            !PATHNAME_Copy(FullPathDisabled, folders.disabled.c_str()) ||
            (!own && OS_GetEntryKind(FullPathDisabled) == OS_ENTRY_NONE)) {
            continue;
        }
        const unsigned long long passedOver = OS_FindPassedOverCount();
        int left = CountFilesInFolder(FullPathDisabled);
        left += static_cast<int>(OS_FindPassedOverCount() - passedOver);
        result.filesLeft += left;
        if (left == 0) {
            // The sub-folders the plug-ins lay in are empty now.
            RemoveEmptyFoldersBelow(FullPathDisabled);
            PATHNAME_AddTrailingSeparator(FullPathDisabled);
            const bool removed = ZKL_VERIFY(PATHNAME_RemoveFolder(FullPathDisabled)) != 0;
            if (own) {
                result.disabledRemoved = removed;
            } else if (removed) {
                result.sharedDisabledRemoved.push_back(folders.disabled);
            }
        }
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
