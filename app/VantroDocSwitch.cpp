// The switching engine: brings every plug-in of the master list into the
// plug-ins folder or the disabled folder, as the enabled list says.
#include "app/HostApp.h"
#include "app/Membership.h"
#include "app/PlugInAP.h"
#include "app/SwitchJournal.h"
#include "app/SwitchMove.h"
#include "app/VantroDoc.h"
#include "lib/base/PATHNAME.h"
#include "lib/fw/MessageBox.h"
#include "lib/os/Files.h"
#include "lib/os/Text.h"
#include "lib/zkl/ZKLDBG.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace {

// How often the progress callback hears how far the switch has got.
constexpr std::size_t kProgressStep = 64;

bool IsSeparator(char c) {
    return c == '\\' || c == '/';
}

// Why a move cannot succeed, when that is known before it is tried.
constexpr const char* kProblemTooLong = "the path is too long";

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

} // namespace

BOOL CVantroDoc::IsSafeRelativePath(const char* relativePath) {
    return KindOfRelativePath(relativePath) == PATH_KIND::safe ? TRUE : FALSE;
}

void CVantroDoc::SwitchPlugIns(STRINGLIST* pEnabled) {
    SwitchPlugIns(pEnabled, SWITCH_OPTIONS());
}

namespace {

// One file the walk found in the wrong folder, with the record it belongs to.
struct PLANNED {
    SWITCH_MOVE move;
    std::size_t record = 0;  // records walked up to and with this one
    bool possible = true;    // false: the move cannot be made (reported as failed)
    std::size_t folders = 0; // the host's pair of folders it moves in (0: its own)
};

// Decides for one record whether its file must move. Only a move that is
// needed can fail for a path too long: a plug-in that lies where the set
// wants it is left, whatever its other-side path would be.
// found: where the switch's walk saw the file (CVantroDoc::kFound* bits);
// a file it saw in neither folder is looked for by name (a path the walk
// cannot list: through a link, in other letter case on Windows, or gone).
// below: the record's path below its folders (its key without the prefix of
// a shared folder); folders: which of the host's pairs of folders they are.
void PlanMove(const CPlugInAP& plugIn, const char* below, const char* enabledFolder,
              const char* disabledFolder, std::size_t folders, const CNoCaseIndex& enabled,
              std::uint8_t found, std::size_t record, std::vector<PLANNED>& planned) {
    // The record's path below its folders as the file operations take it
    // (up to a NUL).
    const char* relative = below;
    // A damaged or edited master file may hold a path that leads out of the
    // folders: such a record is never moved, nor looked at.
    const PATH_KIND pathKind = KindOfRelativePath(relative);
    if (pathKind == PATH_KIND::leadsOut) {
        ZKL_VERIFY_TEXT(FALSE,
                        ("IsSafeRelativePath(m_RelativePath) " + std::string(relative)).c_str());
        return;
    }
    PATHNAME EnabledPlugIn;
    PATHNAME DisabledPlugIn;
    const bool bEnabledJoined = PATHNAME_Join(EnabledPlugIn, enabledFolder, relative) != 0;
    const bool bDisabledJoined = PATHNAME_Join(DisabledPlugIn, disabledFolder, relative) != 0;
    // The key as the file operations take it too (up to a NUL: a damaged
    // record with one names the file of the key before it, and is enabled
    // as that key is, never pulling the file the other way).
    const std::string_view key(plugIn.m_RelativePath.c_str());
    const bool bEnable = enabled.Contains(key);
    const bool bTargetJoined = bEnable ? bEnabledJoined : bDisabledJoined;
    const bool bSourceJoined = bEnable ? bDisabledJoined : bEnabledJoined;
    const char* target = bEnable ? EnabledPlugIn : DisabledPlugIn;
    const char* source = bEnable ? DisabledPlugIn : EnabledPlugIn;
    if (pathKind == PATH_KIND::foreignName) {
        // A record of a name no Windows name can hold (taken up by an
        // earlier version, or read from a damaged master file) is never
        // moved, nor looked at: on Windows such a path names another file
        // (a ':' names a stream of the file before it, a '*' is a
        // wildcard), so where its file lies cannot be known. Its file is
        // one the walk passes over and counts, as it does every such name;
        // no switch waits for it, nor reports it as a move.
        return;
    }
    const std::uint8_t targetBit = bEnable ? CVantroDoc::kFoundEnabled : CVantroDoc::kFoundDisabled;
    const bool bTargetThere =
        found != 0 ? (found & targetBit) != 0 : bTargetJoined && PATHNAME_FileExists(target);
    if (bTargetJoined && bTargetThere) {
        return; // where the set wants it
    }
    const bool bSourceThere =
        found != 0 ? (found & ~targetBit) != 0 : bSourceJoined && PATHNAME_FileExists(source);
    if (!bSourceJoined || !bSourceThere) {
        return; // in neither folder
    }
    PLANNED p;
    p.move.relativePath = key;
    p.move.enable = bEnable;
    p.move.from = source;
    p.record = record;
    p.folders = folders;
    if (!bTargetJoined) {
        // A path too long for the other folder: the file cannot be moved,
        // and the caller hears of it as a failed move.
        p.possible = false;
        p.move.ok = ZKL_VERIFY_TEXT(FALSE, bEnable ? "PATHNAME_Join(EnabledPlugIn)"
                                                   : "PATHNAME_Join(DisabledPlugIn)") != 0;
        p.move.problem = kProblemTooLong;
    } else {
        p.move.to = target;
    }
    planned.push_back(std::move(p));
}

// The sub-folders of the disabled folder that the switch's moves back into
// the plug-ins folder have left empty are removed, and then their parents
// that this leaves empty, up to the disabled folder itself (which stays).
// Only empty folders are ever removed (a folder that holds anything, even
// an empty folder the switch did not empty, is not), and only on the
// disabled side: the plug-ins folder's own folders are the host's.
void RemoveEmptiedFolders(const std::vector<SWITCH_MOVE>& moves, const char* disabledFolder) {
    const std::size_t rootLength = std::strlen(disabledFolder);
    std::vector<std::string> folders;
    for (const SWITCH_MOVE& move : moves) {
        if (!move.ok || !move.enable) {
            continue;
        }
        const std::size_t at = move.from.find_last_of('\\');
        if (at == std::string::npos || at <= rootLength ||
            move.from.compare(0, rootLength, disabledFolder) != 0 ||
            move.from[rootLength] != '\\') {
            continue; // directly in the disabled folder
        }
        if (folders.empty() || folders.back().size() != at ||
            move.from.compare(0, at, folders.back()) != 0) {
            folders.push_back(move.from.substr(0, at));
        }
    }
    // Deepest first, so that a parent is tried after its children.
    std::sort(folders.begin(), folders.end(), [](const std::string& a, const std::string& b) {
        return a.size() != b.size() ? a.size() > b.size() : a < b;
    });
    folders.erase(std::unique(folders.begin(), folders.end()), folders.end());
    for (std::string folder : folders) {
        while (folder.size() > rootLength && OS_RemoveFolder(folder.c_str())) {
            folder.resize(folder.find_last_of('\\'));
        }
    }
}

// Every move of the plan, reported as failed: the switch did not start.
std::vector<SWITCH_MOVE> RefuseAll(std::vector<PLANNED>& planned, const SWITCH_OPTIONS& options) {
    std::vector<SWITCH_MOVE> moves;
    moves.reserve(planned.size());
    for (PLANNED& p : planned) {
        p.move.ok = false;
        if (options.onMove) {
            options.onMove(p.move);
        }
        moves.push_back(std::move(p.move));
    }
    return moves;
}

} // namespace

std::vector<SWITCH_MOVE> CVantroDoc::SwitchPlugIns(STRINGLIST* pEnabled,
                                                   const SWITCH_OPTIONS& options) {
    std::vector<SWITCH_MOVE> moves;
    if (m_pHost == nullptr && CHostApp::Current == nullptr) {
        ZKL_VERIFY(CHostApp::Current != nullptr);
        return moves;
    }
    const CHostApp& host = Host();
    // The host's own folders, and the shared ones it loads: a record's key
    // says which of them it lies in.
    const std::vector<HOST_FOLDERS>& folders = host.GetPlugInFolders();
    if (folders.empty() || folders[0].enabled.empty() || folders[0].disabled.empty()) {
        ZKL_VERIFY(FALSE);
        return moves;
    }

    // Membership ignoring case, as STRINGLIST_Contains answers it, built once.
    const CNoCaseIndex enabled(pEnabled);

    // The walk: which files lie in the wrong folder. Most are where the set
    // wants them: they are looked at and left, and make no record of a move.
    // Which file lies where comes from one walk of both folders (the load's,
    // when the caller has held the lock since), not from a look per record.
    std::vector<std::uint8_t> found = TakeLoadWalk();
    if (!options.useLoadWalk || found.empty()) {
        found = FindRecordsOnDisk();
    }
    std::vector<PLANNED> planned;
    const std::size_t total = static_cast<std::size_t>(m_MasterList.GetCount());
    std::size_t walked = 0;
    for (std::uint32_t n = 0; n < m_MasterList.GetEntryLimit(); ++n) {
        if (!m_MasterList.HasEntry(n)) {
            continue;
        }
        ++walked;
        const auto* pPlugIn = static_cast<const CPlugInAP*>(m_MasterList.GetEntry(n).value);
        if (pPlugIn == nullptr) {
            continue;
        }
        // A key whose prefix names no shared folder of this host (a master
        // file of another host's, or a damaged one) is never moved, nor
        // looked at, as a name no Windows name can hold is not.
        std::string_view below;
        const HOST_FOLDERS* pFolders = host.FoldersOf(pPlugIn->m_RelativePath.view(), &below);
        if (pFolders == nullptr || pFolders->enabled.empty() || pFolders->disabled.empty()) {
            continue;
        }
        PlanMove(*pPlugIn, below.data(), pFolders->enabled.c_str(), pFolders->disabled.c_str(),
                 static_cast<std::size_t>(pFolders - folders.data()), enabled,
                 n < found.size() ? found[n] : 0, walked, planned);
    }
    found = std::vector<std::uint8_t>();

    // The journal holds the plan before the first move, so that a switch
    // that is interrupted can be finished or undone.
    const std::string journal = JOURNAL_Path(host);
    bool journalled = false;
    if (!options.dryRun && options.journal && !planned.empty()) {
        JOURNAL_PLAN plan;
        plan.uninstall = options.uninstall;
        plan.setName = options.setName;
        plan.enabledFolder = folders[0].enabled;
        plan.disabledFolder = folders[0].disabled;
        std::vector<bool> named(folders.size(), false);
        for (const PLANNED& p : planned) {
            if (p.possible) {
                plan.moves.push_back({p.move.relativePath, p.move.enable});
                // The shared folders the moves are in are named too.
                if (p.folders != 0 && !named[p.folders]) {
                    named[p.folders] = true;
                    plan.shared.push_back({folders[p.folders].prefix, folders[p.folders].enabled,
                                           folders[p.folders].disabled});
                }
            }
        }
        if (!plan.moves.empty()) {
            if (!journal.empty() && OS_Exists(journal.c_str())) {
                AfxMessageBox("An interrupted switch must be finished or undone first: nothing "
                              "was moved.",
                              MB_OK | MB_ICONERROR);
                return RefuseAll(planned, options);
            }
            if (journal.empty() || !JOURNAL_Write(journal.c_str(), plan)) {
                AfxMessageBox("The switch journal " + std::string(kJournalFileName) +
                                  " could not be written: nothing was moved.",
                              MB_OK | MB_ICONERROR);
                return RefuseAll(planned, options);
            }
            journalled = true;
        }
    }

    // The moves, one at a time in master-list order, each by the mover of
    // its pair of folders.
    std::vector<std::unique_ptr<CSwitchMover>> movers;
    for (const HOST_FOLDERS& pair : folders) {
        movers.push_back(
            std::make_unique<CSwitchMover>(pair.enabled.c_str(), pair.disabled.c_str()));
        movers.back()->SetMakeEnabledFolders(options.makeEnabledFolders);
    }
    moves.reserve(planned.size());
    std::size_t done = 0;
    for (PLANNED& p : planned) {
        if (options.onProgress && p.record / kProgressStep != done / kProgressStep) {
            options.onProgress(p.record - 1, total);
        }
        done = p.record;
        SWITCH_MOVE& move = p.move;
        if (p.possible) {
            errno = 0;
            move.ok = movers[p.folders]->Move(move.from.c_str(), move.to.c_str(), move.enable,
                                              options.dryRun, &move.problem);
            if (!move.ok && move.problem == nullptr) {
                move.error = errno;
            }
        }
        if (options.onMove) {
            options.onMove(move);
        }
        moves.push_back(std::move(move));
    }
    // The switch has ended, whatever its failed moves (they were reported).
    if (journalled && !JOURNAL_Remove(journal.c_str())) {
        ZKL_VERIFY_TEXT(JOURNAL_Remove(journal.c_str()), "JOURNAL_Remove(journal)");
    }
    if (!options.dryRun) {
        for (const HOST_FOLDERS& pair : folders) {
            if (!pair.disabled.empty()) {
                RemoveEmptiedFolders(moves, pair.disabled.c_str());
            }
        }
    }
    if (options.onProgress) {
        options.onProgress(total, total);
    }
    return moves;
}
