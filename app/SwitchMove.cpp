#include "app/SwitchMove.h"

#include "lib/base/PATHNAME.h"
#include "lib/os/Files.h"
#include "lib/os/Text.h"
#include "lib/zkl/ZKLDBG.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string_view>

namespace {

// Why a move cannot succeed, when that is known before it is tried.
constexpr const char* kProblemOutside = "a folder on the way is a link or a file, not a folder";
constexpr const char* kProblemFolderMissing = "the destination folder does not exist";
constexpr const char* kProblemFolderCannotBeMade = "the destination folder cannot be made";
constexpr const char* kProblemForeignName = "the name is one Windows cannot hold";

// Whether every part of path below root (root, a separator, then the
// parts) is a name Windows can hold. On Windows a ':' names a stream of
// another file and a '*' or '?' a pattern: moving such a path would act on
// a file that is not the plug-in. A path not below root passes here; the
// folder check refuses it.
bool PartsAreWindowsNames(const char* path, const std::string& root) {
    const std::size_t n = root.size();
    if (path == nullptr || std::strncmp(path, root.c_str(), n) != 0 || path[n] != '\\') {
        return true;
    }
    const char* part = path + n + 1;
    for (const char* p = part;; ++p) {
        if (*p == '\0' || *p == '\\') {
            if (!OS_IsWindowsName(std::string_view(part, static_cast<std::size_t>(p - part)))) {
                return false;
            }
            if (*p == '\0') {
                return true;
            }
            part = p + 1;
        }
    }
}

// In a dry run: why the folder that is to hold dest cannot be there when the
// move is made (nullptr when it can). Without bMayMakeFolders no folder is
// made; with it the missing ones are, which fails where the nearest entry
// that exists on the way is not a folder.
const char* DestinationFolderProblem(const char* dest, bool bMayMakeFolders) {
    PATHNAME folder;
    if (!PATHNAME_GetParentFolder(dest, folder)) {
        return kProblemFolderCannotBeMade;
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

CSwitchMover::CSwitchMover(const char* enabledFolder, const char* disabledFolder)
    : m_Enabled(enabledFolder != nullptr ? enabledFolder : ""),
      m_Disabled(disabledFolder != nullptr ? disabledFolder : "") {}

int CSwitchMover::RemoveEmptiedFolders(std::vector<std::string> folders) {
    const std::string& root = m_Disabled;
    // Deepest first, so that a parent is tried after its children.
    std::sort(folders.begin(), folders.end(), [](const std::string& a, const std::string& b) {
        return a.size() != b.size() ? a.size() > b.size() : a < b;
    });
    folders.erase(std::unique(folders.begin(), folders.end()), folders.end());
    int removed = 0;
    for (std::string folder : folders) {
        while (!root.empty() && folder.size() > root.size() + 1 &&
               folder.compare(0, root.size(), root) == 0 && folder[root.size()] == '\\' &&
               FolderInside(folder, root) && OS_GetEntryKind(folder.c_str()) == OS_ENTRY_FOLDER &&
               OS_RemoveFolder(folder.c_str())) {
            ++removed;
            m_Known.erase(folder); // a later move makes it again
            for (LAST& last : m_Last) {
                last.root = nullptr;
            }
            folder.resize(folder.find_last_of('\\'));
        }
    }
    return removed;
}

bool CSwitchMover::Inside(const char* path, bool enabled) {
    return InsideRoot(path, enabled ? m_Enabled : m_Disabled);
}

// Tells, once per folder, whether a file's folder is the plug-in folder or a
// real folder below it, with no symbolic link on the way: a sub-folder that
// is a link to somewhere else must not let a move take files out of (or
// into) a folder that is not the host's. A folder that does not exist yet is
// made below a real one, so it passes.
bool CSwitchMover::InsideRoot(const char* path, const std::string& root) {
    if (root.empty()) {
        return false;
    }
    PATHNAME folder;
    if (!PATHNAME_GetParentFolder(path, folder)) {
        return false;
    }
    for (LAST& last : m_Last) {
        if (last.root == &root && last.folder == folder) {
            return last.inside;
        }
    }
    const bool inside = FolderInside(folder, root);
    LAST& slot = m_Last[m_nNextLast];
    m_nNextLast = (m_nNextLast + 1) % kLast;
    slot.root = &root;
    slot.folder = folder;
    slot.inside = inside;
    return inside;
}

bool CSwitchMover::FolderInside(const std::string& folder, const std::string& root) {
    const std::size_t n = root.size();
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

// Whether the folder that holds path is known to be there already (so that
// no folder needs making for a move into it).
bool CSwitchMover::FolderIsThere(const char* path, const std::string& root) {
    PATHNAME folder;
    if (!PATHNAME_GetParentFolder(path, folder)) {
        return false;
    }
    if (root == folder) {
        int& there = &root == &m_Enabled ? m_nEnabledThere : m_nDisabledThere;
        if (there < 0) {
            there = OS_FolderExists(root.c_str()) ? 1 : 0;
        }
        return there == 1;
    }
    auto it = m_Known.find(folder);
    return it != m_Known.end() && it->second;
}

void CSwitchMover::Forget() {
    for (LAST& last : m_Last) {
        last.root = nullptr;
    }
    m_nEnabledThere = -1;
    m_nDisabledThere = -1;
}

bool CSwitchMover::Move(const char* from, const char* to, bool enable, bool dryRun,
                        const char** pProblem) {
    const char* unused = nullptr;
    const char*& problem = pProblem != nullptr ? *pProblem : unused;
    problem = nullptr;
    const std::string& fromRoot = enable ? m_Disabled : m_Enabled;
    const std::string& toRoot = enable ? m_Enabled : m_Disabled;
    const char* condition = enable ? "MoveFile(DisabledPlugIn,EnabledPlugIn)"
                                   : "MoveFile(EnabledPlugIn,DisabledPlugIn)";
    const char* outside = enable ? "IsInFolder(DisabledPlugIn,EnabledPlugIn)"
                                 : "IsInFolder(EnabledPlugIn,DisabledPlugIn)";
    const bool bMayMakeFolders = !enable || m_bMakeEnabledFolders;
    // Decided before anything is looked at: looking would look at another file.
    if (!PartsAreWindowsNames(from, fromRoot) || !PartsAreWindowsNames(to, toRoot)) {
        problem = kProblemForeignName;
        return ZKL_VERIFY_TEXT(FALSE, condition) != 0;
    }
    if (!InsideRoot(from, fromRoot) || !InsideRoot(to, toRoot)) {
        problem = kProblemOutside;
        return ZKL_VERIFY_TEXT(FALSE, outside) != 0;
    }
    if (dryRun) {
        problem = DestinationFolderProblem(to, bMayMakeFolders);
        return problem == nullptr;
    }
    // No folder is made on the enabled side by a switch: when the sub-folder
    // has gone, the move fails and the file stays disabled. On the disabled
    // side every missing folder on the way is made first (none is missing
    // when the walk has seen the folder already).
    if (bMayMakeFolders && !FolderIsThere(to, toRoot)) {
        ZKL_VERIFY_TEXT(PATHNAME_CreateAllFoldersForFile(to),
                        enable ? "PATHNAME_CreateAllFoldersForFile(EnabledPlugIn)"
                               : "PATHNAME_CreateAllFoldersForFile(DisabledPlugIn)");
        Forget();
        // The folders just made are looked at before the move.
        if (!InsideRoot(to, toRoot)) {
            problem = kProblemOutside;
            return ZKL_VERIFY_TEXT(FALSE, outside) != 0;
        }
    }
    if (OS_MoveFileEx(from, to, OS_MOVE_SOURCE_IS_FILE)) {
        return true;
    }
    // Why the system refused, kept across the report for the caller.
    const int error = errno;
    ZKL_VERIFY_TEXT(FALSE, condition);
    errno = error;
    return false;
}
