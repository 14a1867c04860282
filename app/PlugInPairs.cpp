#include "app/PlugInPairs.h"

#include "app/HostApp.h"
#include "app/PlugInAP.h"
#include "app/SwitchMove.h"
#include "app/SwitchRecovery.h"
#include "app/VantroDoc.h"
#include "lib/base/PATHNAME.h"
#include "lib/os/Files.h"
#include "lib/zkl/ZKLDBG.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace {

PLUGIN_COPY CopyAt(const char* path) {
    PLUGIN_COPY copy;
    copy.path = path;
    OS_FILE_INFO info;
    OS_HFILE h = OS_OpenRead(path, &info);
    if (h != OS_HFILE_ERROR) {
        copy.size = info.size;
        copy.modified = info.modified;
        OS_Close(h);
    }
    return copy;
}

} // namespace

bool PAIRS_Get(const CHostApp& host, const char* relative, PLUGIN_PAIR& pair) {
    PATHNAME enabledPath;
    PATHNAME disabledPath;
    // A record of a shared folder pairs its files there.
    std::string_view below;
    const HOST_FOLDERS* pFolders = relative != nullptr ? host.FoldersOf(relative, &below) : nullptr;
    const std::string belowText(below);
    if (pFolders == nullptr || !CVantroDoc::IsSafeRelativePath(belowText.c_str()) ||
        pFolders->enabled.empty() || pFolders->disabled.empty() ||
        !PATHNAME_Join(enabledPath, pFolders->enabled.c_str(), belowText.c_str()) ||
        !PATHNAME_Join(disabledPath, pFolders->disabled.c_str(), belowText.c_str()) ||
        !PATHNAME_FileExists(enabledPath) || !PATHNAME_FileExists(disabledPath)) {
        return false;
    }
    pair.relativePath = relative;
    pair.enabled = CopyAt(enabledPath);
    pair.disabled = CopyAt(disabledPath);
    pair.identical = pair.enabled.size >= 0 && pair.enabled.size == pair.disabled.size &&
                     RECOVERY_SameBytes(enabledPath, disabledPath);
    return true;
}

std::vector<PLUGIN_PAIR> PAIRS_Find(const CVantroDoc& doc) {
    std::vector<PLUGIN_PAIR> pairs;
    for (const auto& entry : doc.m_MasterList) {
        const auto* pPlugIn = static_cast<const CPlugInAP*>(entry.value);
        PLUGIN_PAIR pair;
        if (pPlugIn != nullptr && PAIRS_Get(doc.Host(), pPlugIn->m_RelativePath.c_str(), pair)) {
            pairs.push_back(std::move(pair));
        }
    }
    return pairs;
}

TIDY_RESULT PAIRS_Tidy(const CVantroDoc& doc) {
    TIDY_RESULT result;
    const CHostApp& host = doc.Host();
    // One mover for each pair of folders (the host's own and the shared ones).
    std::vector<std::unique_ptr<CSwitchMover>> movers;
    for (const HOST_FOLDERS& folders : host.GetPlugInFolders()) {
        movers.push_back(
            std::make_unique<CSwitchMover>(folders.enabled.c_str(), folders.disabled.c_str()));
    }
    for (PLUGIN_PAIR& pair : PAIRS_Find(doc)) {
        const HOST_FOLDERS* pFolders = host.FoldersOf(pair.relativePath, nullptr);
        if (pFolders == nullptr) {
            continue;
        }
        CSwitchMover& mover =
            *movers[static_cast<std::size_t>(pFolders - host.GetPlugInFolders().data())];
        if (!pair.identical) {
            result.differ.push_back(std::move(pair));
            continue;
        }
        // Only a copy that lies in the disabled folder through real folders
        // is deleted, and only while the enabled copy is still there and is
        // another file: when the disabled folder is a link to the plug-ins
        // folder, both names are the one plug-in.
        const bool removed =
            mover.Inside(pair.disabled.path.c_str(), false) &&
            mover.Inside(pair.enabled.path.c_str(), true) &&
            PATHNAME_FileExists(pair.enabled.path.c_str()) &&
            OS_AreDifferentFiles(pair.enabled.path.c_str(), pair.disabled.path.c_str()) &&
            ZKL_VERIFY_TEXT(OS_DeleteFile(pair.disabled.path.c_str()),
                            "OS_DeleteFile(DisabledPlugIn)");
        (removed ? result.removed : result.failed).push_back(std::move(pair));
    }
    return result;
}
