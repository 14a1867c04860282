// The switch journal, config.VantroHX.journal beside the master file: what
// a switch (or an uninstall) is about to do, written and flushed before its
// first move and removed when it ends. A journal found at the next start
// means the switch was interrupted; SwitchRecovery.h examines it and
// finishes or undoes the switch. The format is in docs/journal.md.
#pragma once

#include "app/HostFiles.h"
#include "lib/os/Types.h"

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

class CHostApp;

// A journal larger than this is not one this program wrote (a million moves
// fit in well under it).
constexpr std::size_t kJournalMaxBytes = 256u << 20;

// One planned move: a plug-in's relative path and its direction.
struct JOURNAL_MOVE {
    std::string relativePath;
    bool enable = false; // towards the plug-ins folder
};

// A shared folder that moves of the plan are in: the key prefix of its
// records, and its folders.
struct JOURNAL_SHARED {
    std::string prefix; // "<MediaCore 7.0>\"
    std::string enabledFolder;
    std::string disabledFolder;
};

struct JOURNAL_PLAN {
    bool uninstall = false; // the uninstall's moves; otherwise a switch to setName
    std::string setName;
    std::string enabledFolder; // full paths, Windows form
    std::string disabledFolder;
    // The shared folders the moves are in, besides the host's own. A plan
    // with any is written in the journal's second form, which an older
    // version refuses as a whole (it knows no shared folder).
    std::vector<JOURNAL_SHARED> shared;
    std::vector<JOURNAL_MOVE> moves; // in the order they are made
};

// The journal's bytes for a plan.
std::string JOURNAL_Format(const JOURNAL_PLAN& plan);

// Reads a journal's bytes. Refuses (FALSE, with why in plain words) anything
// that is not a whole journal as JOURNAL_Format writes it: a cut or damaged
// file, a path that could lead out of the folders (a move of a shared
// folder: below that folder, under a prefix the journal names).
BOOL JOURNAL_Parse(std::string_view bytes, JOURNAL_PLAN& plan, std::string& why);

// The journal's full path for a host (Windows form); empty when too long.
std::string JOURNAL_Path(const CHostApp& host);

// Writes the journal: to a temporary file beside it, flushed, then put in
// place without replacing anything and the folder flushed. FALSE (and no
// journal) when any step fails, or when a journal is already there.
BOOL JOURNAL_Write(const char* path, const JOURNAL_PLAN& plan);

// Removes the journal (and the temporary file of an interrupted write).
BOOL JOURNAL_Remove(const char* path);
