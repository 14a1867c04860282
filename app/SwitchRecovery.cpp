#include "app/SwitchRecovery.h"

#include "app/HostApp.h"
#include "app/SwitchMove.h"
#include "lib/base/PATHNAME.h"
#include "lib/os/FileWriter.h"
#include "lib/os/Files.h"
#include "lib/os/Find.h"
#include "lib/os/Text.h"
#include "lib/zkl/ZKLDBG.h"

#include <cstring>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace {

// A move across file systems copies the file beside its destination first,
// to a temporary name of the file writer's (OS_TempName): "<name>" and this,
// then the random digits.
const std::string kSuffix = std::string(OS_TEMP_SUFFIX) + "-";

// The plug-in's name that a copy of that name is of, or nullptr when name
// is not such a copy.
std::string_view CopyOf(std::string_view name) {
    constexpr std::size_t kDigits = OS_TEMP_DIGITS;
    if (name.size() <= kSuffix.size() + kDigits) {
        return {};
    }
    const std::size_t at = name.size() - kDigits - kSuffix.size();
    if (name.substr(at, kSuffix.size()) != kSuffix) {
        return {};
    }
    for (const char c : name.substr(name.size() - kDigits)) {
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) {
            return {};
        }
    }
    return name.substr(0, at);
}

// The temporary copies in one folder of the plug-ins the journal plans to
// move (names: their file names there).
void FindLeftovers(const std::string& folder, const std::set<std::string>& names,
                   std::vector<std::string>& out) {
    PATHNAME pattern;
    if (!PATHNAME_Join(pattern, folder.c_str(), ("*" + kSuffix + "*").c_str())) {
        return;
    }
    OS_FIND_DATA data;
    OS_HFIND h = OS_FindFirstEx(pattern, &data, OS_FIND_BASIC);
    if (h == nullptr) {
        return;
    }
    do {
        const std::string_view of = CopyOf(data.name);
        PATHNAME path;
        if ((data.attributes & OS_ATTR_DIRECTORY) == 0 && !of.empty() &&
            names.count(std::string(of)) != 0 && PATHNAME_Join(path, folder.c_str(), data.name)) {
            out.emplace_back(path);
        }
    } while (OS_FindNext(h, &data));
    OS_FindClose(h);
}

// Whether the folder a journal names is the host's folder: the same text,
// or the same folder however it is spelt. A folder that is not there (a
// disabled folder not made yet, or removed) is the host's when its parent
// is the same folder and its name the same.
bool SameFolder(const std::string& planned, const char* folder) {
    if (planned == folder || OS_IsSameFile(planned.c_str(), folder)) {
        return true;
    }
    if (OS_GetEntryKind(planned.c_str()) != OS_ENTRY_NONE ||
        OS_GetEntryKind(folder) != OS_ENTRY_NONE) {
        return false;
    }
    PATHNAME plannedParent;
    PATHNAME parent;
    PATHNAME plannedName;
    PATHNAME name;
    return PATHNAME_GetParentFolder(planned.c_str(), plannedParent) &&
           PATHNAME_GetParentFolder(folder, parent) &&
           PATHNAME_GetFileName(planned.c_str(), plannedName) &&
           PATHNAME_GetFileName(folder, name) && OS_EqualNoCase(plannedName, name) &&
           OS_IsSameFile(plannedParent, parent);
}

void Count(RECOVERY_EXAMINATION& exam, RECOVERY_STATE state) {
    switch (state) {
    case RECOVERY_STATE::NotDone:
        ++exam.notDone;
        break;
    case RECOVERY_STATE::Done:
        ++exam.done;
        break;
    case RECOVERY_STATE::Interrupted:
        ++exam.interrupted;
        break;
    case RECOVERY_STATE::Differ:
        ++exam.differ;
        break;
    case RECOVERY_STATE::OneFile:
        ++exam.oneFile;
        break;
    case RECOVERY_STATE::Missing:
        ++exam.missing;
        break;
    case RECOVERY_STATE::Refused:
        ++exam.refused;
        break;
    }
}

// One mover for each pair of the host's folders (its own, then the shared
// ones), in the order of CHostApp::GetPlugInFolders.
using MOVERS = std::vector<std::unique_ptr<CSwitchMover>>;
MOVERS MakeMovers(const CHostApp& host) {
    MOVERS movers;
    for (const HOST_FOLDERS& folders : host.GetPlugInFolders()) {
        movers.push_back(
            std::make_unique<CSwitchMover>(folders.enabled.c_str(), folders.disabled.c_str()));
    }
    return movers;
}

// Removes the leftovers and the journal: the end of a recovery.
void EndRecovery(const CHostApp& host, const RECOVERY_EXAMINATION& exam, const MOVERS& movers,
                 RECOVERY_RESULT& result) {
    for (const std::string& leftover : exam.leftovers) {
        // A temporary copy is never the only copy of a file: the move puts
        // the copy in place before it removes the source.
        bool inside = false;
        for (const auto& pMover : movers) {
            inside = inside || pMover->Inside(leftover.c_str(), true) ||
                     pMover->Inside(leftover.c_str(), false);
        }
        if (inside && ZKL_VERIFY_TEXT(OS_DeleteFile(leftover.c_str()), "OS_DeleteFile(leftover)")) {
            ++result.leftoversRemoved;
        }
    }
    const std::string journal = JOURNAL_Path(host);
    result.done = ZKL_VERIFY_TEXT(JOURNAL_Remove(journal.c_str()), "JOURNAL_Remove(journal)") != 0;
}

// Removes path, the second copy of an interrupted move whose whole copy is
// at kept, when it lies inside its folder and is another file than kept:
// two names of one file (a link, a hard link) are never two copies.
// side: the folder that holds path (true: the plug-ins folder).
bool RemoveCopy(CSwitchMover& mover, const std::string& path, const std::string& kept, bool side) {
    return mover.Inside(path.c_str(), side) && OS_AreDifferentFiles(path.c_str(), kept.c_str()) &&
           ZKL_VERIFY_TEXT(OS_DeleteFile(path.c_str()), "OS_DeleteFile(copy)") != 0;
}

} // namespace

const char* RECOVERY_StateName(RECOVERY_STATE state) {
    switch (state) {
    case RECOVERY_STATE::NotDone:
        return "not done";
    case RECOVERY_STATE::Done:
        return "done";
    case RECOVERY_STATE::Interrupted:
        return "interrupted";
    case RECOVERY_STATE::Differ:
        return "in both folders, different";
    case RECOVERY_STATE::OneFile:
        return "in both folders, two names of one file";
    case RECOVERY_STATE::Missing:
        return "missing";
    case RECOVERY_STATE::Refused:
        return "refused";
    }
    return "?";
}

BOOL RECOVERY_SameBytes(const char* a, const char* b) {
    OS_HFILE ha = OS_Open(a, OS_OPEN_READ);
    if (ha == OS_HFILE_ERROR) {
        return FALSE;
    }
    OS_HFILE hb = OS_Open(b, OS_OPEN_READ);
    if (hb == OS_HFILE_ERROR) {
        OS_Close(ha);
        return FALSE;
    }
    bool same = OS_GetFileSize(ha) == OS_GetFileSize(hb) && OS_GetFileSize(ha) >= 0;
    static constexpr unsigned long kChunk = 1 << 16;
    std::string bufA(kChunk, '\0');
    std::string bufB(kChunk, '\0');
    while (same) {
        const long na = OS_Read(ha, bufA.data(), kChunk);
        const long nb = OS_Read(hb, bufB.data(), kChunk);
        if (na < 0 || nb < 0 || na != nb ||
            std::memcmp(bufA.data(), bufB.data(), static_cast<std::size_t>(na)) != 0) {
            same = false;
        } else if (na == 0) {
            break;
        }
    }
    OS_Close(ha);
    OS_Close(hb);
    return same ? TRUE : FALSE;
}

std::string RECOVERY_EXAMINATION::Target() const {
    if (plan.uninstall) {
        return "an uninstall";
    }
    return plan.setName.empty() ? "a switch" : "a switch to \"" + plan.setName + "\"";
}

std::string RECOVERY_EXAMINATION::Summary() const {
    if (!present) {
        return "no switch was interrupted";
    }
    if (!readable) {
        return std::string(kJournalFileName) +
               ", the journal of an interrupted switch, cannot be used: " + why +
               ". Nothing is moved by it";
    }
    std::string text = Target() + " was interrupted: " + std::to_string(done) + " of " +
                       std::to_string(moves.size()) + " moves made";
    if (interrupted != 0) {
        text += ", " + std::to_string(interrupted) + " cut off in the middle";
    }
    if (differ != 0) {
        text += ", " + std::to_string(differ) + " in both folders with different bytes";
    }
    if (oneFile != 0) {
        text += ", " + std::to_string(oneFile) + " in both folders as two names of one file";
    }
    if (missing != 0) {
        text += ", " + std::to_string(missing) + " in neither folder";
    }
    return text;
}

RECOVERY_EXAMINATION RECOVERY_Examine(const CHostApp& host) {
    RECOVERY_EXAMINATION exam;
    const std::string journal = JOURNAL_Path(host);
    if (journal.empty() || OS_GetEntryKind(journal.c_str()) == OS_ENTRY_NONE) {
        return exam;
    }
    exam.present = true;
    const std::vector<HOST_FOLDERS>& hostFolders = host.GetPlugInFolders();
    if (hostFolders.empty() || hostFolders[0].enabled.empty() || hostFolders[0].disabled.empty()) {
        exam.why = "the host's folders cannot be named";
        return exam;
    }
    const char* enabledFolder = hostFolders[0].enabled.c_str();
    const char* disabledFolder = hostFolders[0].disabled.c_str();
    // Its size is looked at before it is read: a damaged or planted file of
    // gigabytes is refused, not read into memory.
    std::string bytes;
    OS_FILE_INFO info;
    OS_HFILE h = OS_GetEntryKind(journal.c_str()) == OS_ENTRY_OTHER
                     ? OS_OpenRead(journal.c_str(), &info)
                     : OS_HFILE_ERROR;
    if (h == OS_HFILE_ERROR) {
        exam.why = "it cannot be read";
        return exam;
    }
    OS_Close(h);
    if (info.size > static_cast<long long>(kJournalMaxBytes)) {
        exam.why = "it is far larger than any journal this program writes";
        return exam;
    }
    if (!OS_ReadWholeFile(journal.c_str(), bytes)) {
        exam.why = "it cannot be read";
        return exam;
    }
    std::string why;
    if (!JOURNAL_Parse(bytes, exam.plan, why)) {
        exam.why = why;
        return exam;
    }
    // Only the two folders of this host are ever touched. The journal names
    // them as the switch was given them (through a link to the host, in
    // other letter case, by 8.3 names): the folders themselves are compared,
    // and from here on they are named as this host names them.
    if (!SameFolder(exam.plan.enabledFolder, enabledFolder) ||
        !SameFolder(exam.plan.disabledFolder, disabledFolder)) {
        exam.why = "it was written for other folders (" + exam.plan.enabledFolder + ")";
        exam.plan = JOURNAL_PLAN();
        return exam;
    }
    // So are the shared folders it names: each must be one this host loads.
    for (JOURNAL_SHARED& shared : exam.plan.shared) {
        const HOST_FOLDERS* pFolders = host.SharedFoldersOf(shared.prefix);
        if (pFolders == nullptr || !SameFolder(shared.enabledFolder, pFolders->enabled.c_str()) ||
            !SameFolder(shared.disabledFolder, pFolders->disabled.c_str())) {
            exam.why = "it was written for other folders (" + shared.enabledFolder + ")";
            exam.plan = JOURNAL_PLAN();
            return exam;
        }
        shared.enabledFolder = pFolders->enabled;
        shared.disabledFolder = pFolders->disabled;
    }
    exam.plan.enabledFolder = enabledFolder;
    exam.plan.disabledFolder = disabledFolder;
    exam.readable = true;

    const MOVERS movers = MakeMovers(host);
    // Folder -> the file names the plan moves into or out of it.
    std::map<std::string, std::set<std::string>> folders;
    exam.moves.reserve(exam.plan.moves.size());
    for (const JOURNAL_MOVE& planned : exam.plan.moves) {
        RECOVERY_MOVE move;
        move.relativePath = planned.relativePath;
        move.enable = planned.enable;
        // The pair of folders of the move: a key with a shared folder's
        // prefix (the journal named it, and it is this host's) lies there.
        std::string_view below;
        const HOST_FOLDERS* pFolders = host.FoldersOf(planned.relativePath, &below);
        const std::string belowText(below);
        PATHNAME enabledPath;
        PATHNAME disabledPath;
        if (pFolders == nullptr ||
            !PATHNAME_Join(enabledPath, pFolders->enabled.c_str(), belowText.c_str()) ||
            !PATHNAME_Join(disabledPath, pFolders->disabled.c_str(), belowText.c_str())) {
            move.state = RECOVERY_STATE::Refused;
        } else {
            move.folders = static_cast<std::size_t>(pFolders - hostFolders.data());
            CSwitchMover& mover = *movers[move.folders];
            move.from = planned.enable ? disabledPath : enabledPath;
            move.to = planned.enable ? enabledPath : disabledPath;
            if (!mover.Inside(enabledPath, true) || !mover.Inside(disabledPath, false)) {
                move.state = RECOVERY_STATE::Refused;
            } else {
                const bool atFrom = PATHNAME_FileExists(move.from.c_str()) != 0;
                const bool atTo = PATHNAME_FileExists(move.to.c_str()) != 0;
                if (atFrom && atTo) {
                    // A link in one folder to the file in the other has its
                    // bytes, and is no copy of it: removing either name
                    // could lose the file.
                    move.state = !RECOVERY_SameBytes(move.from.c_str(), move.to.c_str())
                                     ? RECOVERY_STATE::Differ
                                 : OS_AreDifferentFiles(move.from.c_str(), move.to.c_str())
                                     ? RECOVERY_STATE::Interrupted
                                     : RECOVERY_STATE::OneFile;
                } else {
                    move.state = atTo     ? RECOVERY_STATE::Done
                                 : atFrom ? RECOVERY_STATE::NotDone
                                          : RECOVERY_STATE::Missing;
                }
                for (const char* path : {enabledPath, disabledPath}) {
                    PATHNAME folder;
                    PATHNAME name;
                    if (PATHNAME_GetParentFolder(path, folder) &&
                        PATHNAME_GetFileName(path, name)) {
                        folders[folder].insert(name);
                    }
                }
            }
        }
        Count(exam, move.state);
        exam.moves.push_back(std::move(move));
    }
    for (const auto& [folder, names] : folders) {
        FindLeftovers(folder, names, exam.leftovers);
    }
    return exam;
}

namespace {

// Finishing and undoing are one walk in two directions. Finishing makes
// the moves not yet done and, for a copy that is whole at its new place,
// removes the source; undoing takes back the moves done and, for such a
// copy, removes the new copy (the source is still whole at its old place).
RECOVERY_RESULT Resolve(const CHostApp& host, const RECOVERY_EXAMINATION& exam, bool undo) {
    RECOVERY_RESULT result;
    if (!exam.present || !exam.readable) {
        return result;
    }
    // The examination named every folder as this host names them.
    const MOVERS movers = MakeMovers(host);
    // Undoing puts a file back into the folder it came from, which was there
    // before the switch: when it has gone since, it is made again (inside
    // only). An uninstall makes the plug-ins folder's sub-folders as it goes.
    for (const auto& pMover : movers) {
        pMover->SetMakeEnabledFolders(undo || exam.plan.uninstall);
    }
    const RECOVERY_STATE pending = undo ? RECOVERY_STATE::Done : RECOVERY_STATE::NotDone;
    for (const RECOVERY_MOVE& move : exam.moves) {
        if (move.folders >= movers.size()) {
            result.failed.push_back(move.relativePath);
            continue;
        }
        CSwitchMover& mover = *movers[move.folders];
        const std::string& from = undo ? move.to : move.from;
        const std::string& to = undo ? move.from : move.to;
        const bool enable = undo ? !move.enable : move.enable;
        if (move.state == pending) {
            if (mover.Move(from.c_str(), to.c_str(), enable)) {
                ++result.moved;
            } else {
                result.failed.push_back(move.relativePath);
            }
            continue;
        }
        switch (move.state) {
        case RECOVERY_STATE::Interrupted:
            // The copy at `to` is whole: the one at `from` goes.
            if (RemoveCopy(mover, from, to, !enable)) {
                ++result.copiesRemoved;
            } else {
                result.failed.push_back(move.relativePath);
            }
            break;
        case RECOVERY_STATE::Differ:
            result.differ.push_back(move.relativePath);
            break;
        case RECOVERY_STATE::OneFile:
            result.oneFile.push_back(move.relativePath);
            break;
        case RECOVERY_STATE::Missing:
            result.missing.push_back(move.relativePath);
            break;
        case RECOVERY_STATE::Refused:
            result.failed.push_back(move.relativePath);
            break;
        case RECOVERY_STATE::Done:
        case RECOVERY_STATE::NotDone:
            break;
        }
    }
    EndRecovery(host, exam, movers, result);
    return result;
}

} // namespace

RECOVERY_RESULT RECOVERY_Finish(const CHostApp& host, const RECOVERY_EXAMINATION& exam) {
    return Resolve(host, exam, false);
}

RECOVERY_RESULT RECOVERY_Undo(const CHostApp& host, const RECOVERY_EXAMINATION& exam) {
    return Resolve(host, exam, true);
}

BOOL RECOVERY_Discard(const CHostApp& host) {
    const std::string journal = JOURNAL_Path(host);
    return !journal.empty() && JOURNAL_Remove(journal.c_str());
}
