// Depth-first directory walk.
#include "lib/base/PATHFIND.h"

#include "lib/base/DIAG.h"
#include "lib/os/Text.h"

#include <cstdlib>
#include <cstring>

namespace {

const char kModule[] = "PATHFIND";

#define PATHFIND_PRE() DIAG_PreCondition(nullptr, kModule, __LINE__)
#define PATHFIND_ASSERT() DIAG_Assert(nullptr, kModule, __LINE__)

bool IsDotName(const char* name) {
    return name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0'));
}

// szCurrent = the level's folder joined with the entry's name, as
// PATHNAME_Join makes it: the folder part is made once per level, then each
// entry puts its name after it. Anything unusual (the first entry, a name
// that begins with a separator, a path too long) goes through PATHNAME_Join
// itself, with its reports.
BOOL JoinEntry(PATHFIND_LEVEL* level) {
    const char* name = level->entry.name;
    const bool bPlainName = name[0] != '\\' && name[0] != '/';
    if (level->nPrefix != 0 && bPlainName) {
        const std::size_t nName = std::strlen(name);
        if (level->nPrefix + nName <= static_cast<std::size_t>(PATHNAME_MAX)) {
            std::memcpy(level->szCurrent + level->nPrefix, name, nName + 1);
            return 1;
        }
    }
    const BOOL bJoined = PATHNAME_Join(level->szCurrent, level->szFolder, name);
    level->nPrefix = 0;
    if (bJoined && bPlainName) {
        level->nPrefix = std::strlen(level->szCurrent) - std::strlen(name);
    }
    return bJoined;
}

// A zero-filled level on pattern (an empty pattern leaves a level that finds
// nothing), or null.
PATHFIND_LEVEL* NewLevel(const char* pattern, PATHFIND_LEVEL* enclosing) {
    auto* level = static_cast<PATHFIND_LEVEL*>(std::calloc(1, sizeof(PATHFIND_LEVEL)));
    if (level == nullptr)
        return nullptr;
    PATHNAME_Copy(level->szPattern, pattern);
    if (pattern[0] != '\0')
        PATHNAME_GetFolder(pattern, level->szFolder);
    level->pEnclosing = enclosing;
    level->hFind = nullptr;
    return level;
}

// Closes the level's search handle and frees it; 0 when the close failed.
BOOL FreeLevel(PATHFIND_LEVEL* level) {
    BOOL bResult = 1;
    if (level->hFind != nullptr)
        bResult = OS_FindClose(level->hFind);
    std::free(level);
    return bResult;
}

// Takes the entry just found: its path and flags. The join's result.
BOOL TakeEntry(PATHFIND_LEVEL* level) {
    BOOL bJoined = JoinEntry(level);
    if (!bJoined)
        PATHFIND_ASSERT();
    level->dwFlags = 0;
    if (level->entry.attributes & OS_ATTR_DIRECTORY)
        level->dwFlags |= PATHFIND_IS_FOLDER;
    if (IsDotName(level->entry.name))
        level->dwFlags |= PATHFIND_IS_DOT;
    if (bJoined && (level->dwFlags & PATHFIND_IS_FOLDER) && !(level->dwFlags & PATHFIND_IS_DOT))
        level->dwFlags |= PATHFIND_CAN_DESCEND;
    return bJoined;
}

// Finds the level's first entry and takes it; 0 when there is none.
BOOL FindFirst(PATHFIND_LEVEL* level) {
    if (level->szPattern[0] == '\0')
        return 0;
    // The walk uses only the names and the folder bit of the entries.
    level->hFind = OS_FindFirstEx(level->szPattern, &level->entry, OS_FIND_BASIC);
    if (level->hFind == nullptr)
        return 0;
    return TakeEntry(level);
}

bool HasLevel(PATHFIND* search) {
    return search != nullptr && *search != nullptr;
}

} // namespace

BOOL PATHFIND_Construct(PATHFIND* search, const char* pattern) {
    if (search == nullptr) {
        PATHFIND_PRE();
        return 0;
    }
    *search = nullptr;
    if (pattern == nullptr || pattern[0] == '\0' ||
        std::strlen(pattern) > static_cast<std::size_t>(PATHNAME_MAX)) {
        PATHFIND_PRE();
        return 0;
    }
    DIAG_Trace("PATHFIND_Construct ", "FindPath", pattern);
    PATHFIND_LEVEL* level = NewLevel(pattern, nullptr);
    if (level == nullptr) {
        PATHFIND_PRE();
        return 0;
    }
    FindFirst(level);
    if (level->hFind == nullptr) {
        PATHFIND_ASSERT();
        FreeLevel(level);
        return 0;
    }
    *search = level;
    return 1;
}

BOOL PATHFIND_IsFolder(PATHFIND* search) {
    if (!HasLevel(search)) {
        PATHFIND_PRE();
        return 0;
    }
    return ((*search)->dwFlags & PATHFIND_IS_FOLDER) ? 1 : 0;
}

BOOL PATHFIND_IsDotFolder(PATHFIND* search) {
    if (!HasLevel(search)) {
        PATHFIND_PRE();
        return 0;
    }
    DWORD dw = (*search)->dwFlags;
    return ((dw & PATHFIND_IS_FOLDER) && (dw & PATHFIND_IS_DOT)) ? 1 : 0;
}

BOOL PATHFIND_Descend(PATHFIND* search) {
    if (!HasLevel(search)) {
        PATHFIND_PRE();
        return 0;
    }
    PATHFIND_LEVEL* outer = *search;
    if (!(outer->dwFlags & PATHFIND_IS_FOLDER) || !(outer->dwFlags & PATHFIND_CAN_DESCEND))
        return 0;

    // The wildcard of the enclosing pattern, inside the folder. A pattern that
    // would not fit makes a level that lists nothing.
    PATHNAME szWildcard;
    PATHNAME szPattern;
    PATHNAME_GetFileName(outer->szPattern, szWildcard);
    if (!PATHNAME_Join(szPattern, outer->szCurrent, szWildcard))
        szPattern[0] = '\0';

    BOOL bResult = 0;
    PATHFIND_LEVEL* level = NewLevel(szPattern, outer);
    if (level == nullptr) {
        PATHFIND_PRE();
    } else {
        *search = level;
        bResult = FindFirst(level);
        if (!bResult)
            PATHFIND_ASSERT();
        if (level->hFind == nullptr)
            level->szCurrent[0] = '\0';
    }
    outer->dwFlags &= ~PATHFIND_CAN_DESCEND;
    if (!bResult)
        PATHFIND_ASSERT();
    return bResult;
}

BOOL PATHFIND_GetPathName(PATHFIND* search, char* out) {
    if (!HasLevel(search) || out == nullptr) {
        PATHFIND_PRE();
        return 0;
    }
    PATHNAME_Copy(out, (*search)->szCurrent);
    return 1;
}

const char* PATHFIND_PeekPathName(PATHFIND* search) {
    if (!HasLevel(search)) {
        PATHFIND_PRE();
        return "";
    }
    return (*search)->szCurrent;
}

BOOL PATHFIND_Next(PATHFIND* search) {
    if (!HasLevel(search)) {
        PATHFIND_PRE();
        return 0;
    }
    for (;;) {
        PATHFIND_LEVEL* level = *search;
        if (level->hFind != nullptr && OS_FindNext(level->hFind, &level->entry)) {
            TakeEntry(level);
            return 1;
        }
        PATHFIND_LEVEL* enclosing = level->pEnclosing;
        if (enclosing == nullptr) {
            FreeLevel(level);
            *search = nullptr;
            return 0;
        }
        if (!FreeLevel(level))
            PATHFIND_ASSERT();
        *search = enclosing;
    }
}

BOOL PATHFIND_Close(PATHFIND* search) {
    if (search == nullptr) {
        PATHFIND_PRE();
        return 0;
    }
    while (*search != nullptr) {
        PATHFIND_LEVEL* enclosing = (*search)->pEnclosing;
        FreeLevel(*search);
        *search = enclosing;
    }
    return 1;
}
