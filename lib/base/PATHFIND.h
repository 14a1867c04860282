// A depth-first walk of a folder tree, driven by the caller one entry at a time.
//
// The caller's loop:
//   PATHFIND find;
//   if (PATHFIND_Construct(&find, pattern)) do {
//       if (PATHFIND_IsFolder(&find)) while (PATHFIND_Descend(&find)) {}
//       PATHFIND_GetPathName(&find, path); ...handle path...
//   } while (PATHFIND_Next(&find));
// hands out every file at every depth and one path per "." and ".." entry, in
// the platform's order; a folder that is entered is never handed out. Every
// level inherits the wildcard of the first pattern, which filters folders
// too. Reports name the module "PATHFIND".
#pragma once

#include "lib/base/PATHNAME.h"
#include "lib/os/Find.h"

#include <cstddef>

constexpr DWORD PATHFIND_CAN_DESCEND = 0x1; // a folder not yet entered, its path built
constexpr DWORD PATHFIND_IS_FOLDER = 0x2;   // the entry has the folder attribute
constexpr DWORD PATHFIND_IS_DOT = 0x4;      // the entry is "." or ".."

struct PATHFIND_LEVEL {
    PATHNAME szFolder;          // folder part of the pattern, separator kept
    PATHNAME szPattern;         // the level's search pattern
    DWORD dwFlags;              // PATHFIND_* bits of the current entry
    PATHNAME szCurrent;         // folder joined with the current entry's name
    PATHFIND_LEVEL* pEnclosing; // null for the first level
    OS_FIND_DATA entry;         // the current entry
    OS_HFIND hFind;             // null until the first find, and when it failed
    // The length of szCurrent's folder part (the folder and its separator)
    // while it holds it, so that each entry puts only its name after it;
    // 0 when not known.
    std::size_t nPrefix;
};

// A search: the innermost open level, null when none.
using PATHFIND = PATHFIND_LEVEL*;

// Opens the first level on pattern and moves to its first entry. 0 when the
// pattern is null, empty or too long (pre-condition report) or matches
// nothing (assertion report; nothing stays allocated).
BOOL PATHFIND_Construct(PATHFIND* search, const char* pattern);
// The current entry is a folder ("." and ".." included).
BOOL PATHFIND_IsFolder(PATHFIND* search);
// The current entry is the folder "." or "..".
BOOL PATHFIND_IsDotFolder(PATHFIND* search);
// Enters the current folder (once) and moves to its first entry. 0 when the
// entry cannot be entered; a folder that cannot be listed leaves a level with
// an empty path, and the walk resumes after it at the next PATHFIND_Next.
BOOL PATHFIND_Descend(PATHFIND* search);
// The current entry's full path.
BOOL PATHFIND_GetPathName(PATHFIND* search, char* out);
// The same path in place, good until the walk moves on; "" when there is no
// current entry (with a pre-condition report for a search that has ended).
const char* PATHFIND_PeekPathName(PATHFIND* search);
// The next entry, leaving exhausted levels; 0 at the end of the walk, when
// nothing of the search remains allocated.
BOOL PATHFIND_Next(PATHFIND* search);
// Releases every level of a walk that is left before its end; 1.
BOOL PATHFIND_Close(PATHFIND* search);
