// The switching engine: brings every plug-in of the master list into the
// plug-ins folder or the disabled folder, as the enabled list says.
#include "app/HostApp.h"
#include "app/Membership.h"
#include "app/PlugInAP.h"
#include "app/VantroDoc.h"
#include "lib/base/PATHNAME.h"
#include "lib/os/Files.h"
#include "lib/os/Text.h"
#include "lib/zkl/ZKLDBG.h"

#include <cstring>
#include <string>
#include <string_view>
#include <unordered_map>

namespace {

// How often the progress callback hears of the walk.
constexpr std::size_t kProgressStep = 64;

bool IsSeparator(char c) {
    return c == '\\' || c == '/';
}

// Why a move cannot succeed, when that is known before it is tried.
constexpr const char* kProblemTooLong = "the path is too long";
constexpr const char* kProblemForeignName = "the name is one Windows cannot hold";
constexpr const char* kProblemOutside = "a folder on the way is a link or a file, not a folder";
constexpr const char* kProblemFolderMissing = "the destination folder does not exist";
constexpr const char* kProblemFolderCannotBeMade = "the destination folder cannot be made";

// Tells, once per folder, whether a file's folder is the plug-in folder or a
// real folder below it, with no symbolic link on the way: a sub-folder that
// is a link to somewhere else must not let a switch move files out of (or
// into) a folder that is not the host's. A folder that does not exist yet is
// made below a real one, so it passes.
class CContainment {
public:
    bool Inside(const char* path, const char* root) {
        PATHNAME folder;
        if (!PATHNAME_GetParentFolder(path, folder)) {
            return false;
        }
        // The records of one folder come one after the other: the answer for
        // the folder asked last on each side is kept at hand.
        for (LAST& last : m_Last) {
            if (last.root == root && last.folder == folder) {
                return last.inside;
            }
        }
        const bool inside = FolderInside(folder, root);
        LAST& slot = m_Last[m_nNextLast];
        m_nNextLast = (m_nNextLast + 1) % kLast;
        slot.root = root;
        slot.folder = folder;
        slot.inside = inside;
        return inside;
    }
    // Whether the folder that holds path is known to be there already (so
    // that no folder needs making for a move into it).
    bool FolderIsThere(const char* path, const char* root) const {
        PATHNAME folder;
        if (!PATHNAME_GetParentFolder(path, folder)) {
            return false;
        }
        if (std::strcmp(folder, root) == 0) {
            return m_bRootThere;
        }
        auto it = m_Known.find(folder);
        return it != m_Known.end() && it->second;
    }
    // The plug-in folder itself, once seen to exist.
    void SetRootThere(bool there) {
        m_bRootThere = there;
        Forget();
    }
    // Folders were made: what was asked before is asked again.
    void Forget() {
        for (LAST& last : m_Last) {
            last.root = nullptr;
        }
    }

private:
    bool FolderInside(const std::string& folder, const char* root) {
        const std::size_t n = std::strlen(root);
        if (folder.size() <= n) {
            return folder == root; // the plug-in folder itself, as the user has it
        }
        if (folder.compare(0, n, root) != 0 || folder[n] != '\\') {
            return false;
        }
        auto it = m_Known.find(folder);
        if (it != m_Known.end()) {
            return it->second;
        }
        PATHNAME parent;
        if (!PATHNAME_GetParentFolder(folder.c_str(), parent) || !FolderInside(parent, root)) {
            return false;
        }
        const OS_ENTRY_KIND kind = OS_GetEntryKind(folder.c_str());
        if (kind == OS_ENTRY_NONE) {
            return true; // not known until it exists
        }
        const bool inside = kind == OS_ENTRY_FOLDER;
        m_Known.emplace(folder, inside);
        return inside;
    }

    struct LAST {
        const char* root = nullptr; // none yet
        std::string folder;
        bool inside = false;
    };
    static constexpr std::size_t kLast = 2;
    LAST m_Last[kLast];
    std::size_t m_nNextLast = 0;

    std::unordered_map<std::string, bool> m_Known;
    bool m_bRootThere = false;
};

} // namespace

namespace {

enum class PATH_KIND {
    safe,
    leadsOut,   // another spelling than the scan's, which could name a file outside
    foreignName // inside the folders, but a name no Windows name can hold
};

PATH_KIND KindOfRelativePath(const char* relativePath) {
    if (relativePath == nullptr || relativePath[0] == '\0' ||
        std::strchr(relativePath, '/') != nullptr ||
        (relativePath[0] != '\0' && relativePath[1] == ':')) {
        return PATH_KIND::leadsOut;
    }
    // The one form the scan writes: components separated by single
    // backslashes, none empty, "." or "..". Any other spelling could name a
    // file outside the folders, or a file that another record names too.
    bool bForeign = false;
    const char* component = relativePath;
    for (const char* p = relativePath;; ++p) {
        if (*p == '\0' || IsSeparator(*p)) {
            const std::ptrdiff_t n = p - component;
            if (n == 0 || (n == 1 && component[0] == '.') ||
                (n == 2 && component[0] == '.' && component[1] == '.')) {
                return PATH_KIND::leadsOut;
            }
            bForeign = bForeign ||
                       !OS_IsWindowsName(std::string_view(component, static_cast<std::size_t>(n)));
            if (*p == '\0') {
                return bForeign ? PATH_KIND::foreignName : PATH_KIND::safe;
            }
            component = p + 1;
        }
    }
}

// In a dry run: why the folder that is to hold dest cannot be there when the
// move is made (nullptr when it can). On the enabled side no folder is made;
// on the disabled side the missing ones are made, which fails where the
// nearest entry that exists on the way is not a folder.
const char* DestinationFolderProblem(const char* dest, bool bMayMakeFolders) {
    PATHNAME folder;
    if (!PATHNAME_GetParentFolder(dest, folder)) {
        return kProblemTooLong;
    }
    OS_ENTRY_KIND kind = OS_GetEntryKind(folder);
    if (kind == OS_ENTRY_FOLDER) {
        return nullptr;
    }
    if (!bMayMakeFolders) {
        return kind == OS_ENTRY_NONE ? kProblemFolderMissing : kProblemFolderCannotBeMade;
    }
    while (kind == OS_ENTRY_NONE) {
        PATHNAME parent;
        if (!PATHNAME_GetParentFolder(folder, parent) || std::strcmp(parent, folder) == 0) {
            return kProblemFolderCannotBeMade;
        }
        PATHNAME_Copy(folder, parent);
        kind = OS_GetEntryKind(folder);
    }
    return kind == OS_ENTRY_FOLDER ? nullptr : kProblemFolderCannotBeMade;
}

} // namespace

BOOL CVantroDoc::IsSafeRelativePath(const char* relativePath) {
    return KindOfRelativePath(relativePath) == PATH_KIND::safe ? TRUE : FALSE;
}

void CVantroDoc::SwitchPlugIns(STRINGLIST* pEnabled) {
    SwitchPlugIns(pEnabled, SWITCH_OPTIONS());
}

std::vector<SWITCH_MOVE> CVantroDoc::SwitchPlugIns(STRINGLIST* pEnabled,
                                                   const SWITCH_OPTIONS& options) {
    std::vector<SWITCH_MOVE> moves;
    if (m_pHost == nullptr && CHostApp::Current == nullptr) {
        ZKL_VERIFY(CHostApp::Current != nullptr);
        return moves;
    }
    const CHostApp& host = Host();
    PATHNAME enabledFolder;
    PATHNAME disabledFolder;
    if (!PATHNAME_Join(enabledFolder, host.AppRoot, host.PlugInsFolder) ||
        !PATHNAME_Join(disabledFolder, host.AppRoot, host.DisabledFolder)) {
        ZKL_VERIFY(FALSE);
        return moves;
    }

    // Membership ignoring case, as STRINGLIST_Contains answers it, built once.
    const CNoCaseIndex enabled(pEnabled);
    CContainment contained;

    const std::size_t total = static_cast<std::size_t>(m_MasterList.GetCount());
    std::size_t done = 0;
    for (const auto& [key, pObject] : m_MasterList) {
        (void)key;
        if (options.onProgress && done % kProgressStep == 0) {
            options.onProgress(done, total);
        }
        ++done;
        const auto* pPlugIn = static_cast<const CPlugInAP*>(pObject);
        if (pPlugIn == nullptr) {
            continue;
        }
        // The record's path as the file operations take it (up to a NUL).
        const char* relative = pPlugIn->m_RelativePath.c_str();
        // A damaged or edited master file may hold a path that leads out of
        // the folders: such a record is never moved, nor looked at.
        const PATH_KIND pathKind = KindOfRelativePath(relative);
        if (pathKind == PATH_KIND::leadsOut) {
            ZKL_VERIFY_TEXT(
                FALSE, ("IsSafeRelativePath(m_RelativePath) " + std::string(relative)).c_str());
            continue;
        }

        PATHNAME EnabledPlugIn;
        PATHNAME DisabledPlugIn;
        if (!PATHNAME_Join(EnabledPlugIn, enabledFolder, relative) ||
            !PATHNAME_Join(DisabledPlugIn, disabledFolder, relative)) {
            // A path too long for one of the folders: the file cannot be
            // moved, and the caller hears of it as a failed move.
            SWITCH_MOVE failed;
            failed.relativePath = relative;
            failed.enable = enabled.Contains(relative);
            failed.ok = ZKL_VERIFY(FALSE) != 0;
            failed.problem = kProblemTooLong;
            if (options.onMove) {
                options.onMove(failed);
            }
            moves.push_back(std::move(failed));
            continue;
        }

        // Most files are where the set wants them: they are looked at and
        // left, and make no record of a move.
        const bool bEnable = enabled.Contains(relative);
        if (bEnable ? PATHNAME_FileExists(EnabledPlugIn) || !PATHNAME_FileExists(DisabledPlugIn)
                    : PATHNAME_FileExists(DisabledPlugIn) || !PATHNAME_FileExists(EnabledPlugIn)) {
            continue;
        }
        SWITCH_MOVE move;
        move.relativePath = relative;
        move.enable = bEnable;
        if (pathKind == PATH_KIND::foreignName) {
            // A record of a name no Windows name can hold (taken up before
            // such names were passed over) is never moved: the file stays
            // where the set does not want it, and the caller hears of it.
            move.from = bEnable ? DisabledPlugIn : EnabledPlugIn;
            move.to = bEnable ? EnabledPlugIn : DisabledPlugIn;
            move.ok = ZKL_VERIFY_TEXT(
                FALSE, ("IsSafeRelativePath(m_RelativePath) " + move.relativePath).c_str());
            move.problem = kProblemForeignName;
        } else if (move.enable) {
            move.from = DisabledPlugIn;
            move.to = EnabledPlugIn;
            if (!contained.Inside(DisabledPlugIn, disabledFolder) ||
                !contained.Inside(EnabledPlugIn, enabledFolder)) {
                move.ok = ZKL_VERIFY_TEXT(FALSE, "IsInFolder(DisabledPlugIn,EnabledPlugIn)");
                move.problem = kProblemOutside;
            } else if (options.dryRun) {
                move.problem = DestinationFolderProblem(EnabledPlugIn, false);
                move.ok = move.problem == nullptr;
            } else {
                // No folder is made on this side: when the sub-folder has gone,
                // the move fails and the file stays disabled.
                move.ok = ZKL_VERIFY_TEXT(
                    OS_MoveFileEx(DisabledPlugIn, EnabledPlugIn, OS_MOVE_SOURCE_IS_FILE),
                    "MoveFile(DisabledPlugIn,EnabledPlugIn)");
            }
        } else {
            move.from = EnabledPlugIn;
            move.to = DisabledPlugIn;
            if (!contained.Inside(EnabledPlugIn, enabledFolder) ||
                !contained.Inside(DisabledPlugIn, disabledFolder)) {
                move.ok = ZKL_VERIFY_TEXT(FALSE, "IsInFolder(EnabledPlugIn,DisabledPlugIn)");
                move.problem = kProblemOutside;
            } else if (options.dryRun) {
                move.problem = DestinationFolderProblem(DisabledPlugIn, true);
                move.ok = move.problem == nullptr;
            } else {
                // Every missing folder on the way is made first (none is
                // missing when the walk has seen the folder already).
                if (!contained.FolderIsThere(DisabledPlugIn, disabledFolder)) {
                    ZKL_VERIFY_TEXT(PATHNAME_CreateAllFoldersForFile(DisabledPlugIn),
                                    "PATHNAME_CreateAllFoldersForFile(DisabledPlugIn)");
                    contained.SetRootThere(OS_FolderExists(disabledFolder) != 0);
                }
                // The folders just made are looked at before the move.
                move.ok = contained.Inside(DisabledPlugIn, disabledFolder)
                              ? ZKL_VERIFY_TEXT(OS_MoveFileEx(EnabledPlugIn, DisabledPlugIn,
                                                              OS_MOVE_SOURCE_IS_FILE),
                                                "MoveFile(EnabledPlugIn,DisabledPlugIn)")
                              : ZKL_VERIFY_TEXT(FALSE, "IsInFolder(EnabledPlugIn,DisabledPlugIn)");
            }
        }
        if (options.onMove) {
            options.onMove(move);
        }
        moves.push_back(std::move(move));
    }
    if (options.onProgress) {
        options.onProgress(done, total);
    }
    return moves;
}
