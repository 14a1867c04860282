// The recovery of an interrupted switch (or uninstall): the journal it left
// (SwitchJournal.h) examined move by move against the disk, then the switch
// finished or undone. Every front end calls these: the command line on every
// command that loads a host, the window program at start-up. The caller
// holds the host's lock for RECOVERY_Finish, RECOVERY_Undo and
// RECOVERY_Discard.
#pragma once

#include "app/SwitchJournal.h"

#include <cstddef>
#include <string>
#include <vector>

class CHostApp;

// Where one planned move stands on the disk.
enum class RECOVERY_STATE : int {
    NotDone,     // the file is still at its old place
    Done,        // the file is at its new place
    Interrupted, // in both folders with the same bytes: a copying move that was cut off
    Differ,      // in both folders with different bytes: both stay, for the user to settle
    OneFile,     // in both folders as two names of one file (a link): both stay
    Missing,     // in neither folder
    Refused,     // a path that cannot be used (too long, or not inside the folders)
};

const char* RECOVERY_StateName(RECOVERY_STATE state);

struct RECOVERY_MOVE {
    std::string relativePath;
    bool enable = false; // the switch moved it towards the plug-ins folder
    std::string from;    // full paths, Windows form, as the switch moved it
    std::string to;
    RECOVERY_STATE state = RECOVERY_STATE::NotDone;
    // The host's pair of folders it moves in (CHostApp::GetPlugInFolders;
    // 0: the host's own, else a shared folder).
    std::size_t folders = 0;
};

struct RECOVERY_EXAMINATION {
    bool present = false;  // a journal is there
    bool readable = false; // and it is a whole journal of this host's folders
    std::string why;       // when not readable: what is wrong with it, in plain words
    JOURNAL_PLAN plan;
    std::vector<RECOVERY_MOVE> moves;
    std::size_t done = 0, notDone = 0, interrupted = 0, differ = 0, oneFile = 0, missing = 0,
                refused = 0;
    // Temporary copies that moves of the plan left ("<name>.vhxtmp-" and
    // twelve hexadecimal digits, beside either place of a planned file):
    // full paths, Windows form.
    std::vector<std::string> leftovers;

    // "a switch to "Lean"" or "an uninstall".
    std::string Target() const;
    // One sentence for the user: what was interrupted and how far it got.
    std::string Summary() const;
};

// Looks for the host's journal and, when there is one, examines every
// planned move. Moves nothing.
RECOVERY_EXAMINATION RECOVERY_Examine(const CHostApp& host);

struct RECOVERY_RESULT {
    bool done = false;                // the journal was readable and is removed
    int moved = 0;                    // files moved
    int copiesRemoved = 0;            // second copies of interrupted moves removed
    int leftoversRemoved = 0;         // temporary copies removed
    std::vector<std::string> differ;  // relative paths left in both folders
    std::vector<std::string> oneFile; // relative paths left as two names of one file
    std::vector<std::string> missing; // relative paths in neither folder
    std::vector<std::string> failed;  // relative paths that could not be moved
};

// Completes the planned switch: every move not yet made is made, the second
// copy of an interrupted move (the source, when its bytes are the same and it
// is another file, never a second name of the one file) is removed. Then the leftovers and the
// journal are removed.
RECOVERY_RESULT RECOVERY_Finish(const CHostApp& host, const RECOVERY_EXAMINATION& exam);
// Puts every moved file back where it was before the switch; of an
// interrupted move the new copy goes (when its bytes are the same). Then the
// leftovers and the journal are removed.
RECOVERY_RESULT RECOVERY_Undo(const CHostApp& host, const RECOVERY_EXAMINATION& exam);
// Removes a journal that cannot be used, moving nothing.
BOOL RECOVERY_Discard(const CHostApp& host);

// Whether two files hold the same bytes (FALSE when either cannot be read).
BOOL RECOVERY_SameBytes(const char* a, const char* b);
