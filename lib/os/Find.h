// Directory enumeration with the Windows wildcard rules.
//
// The pattern is a folder and a wildcard ("Z:\host\Plug-ins\*.*"). '*' matches
// any run of characters, '?' any one character, letters match without regard
// to case, and "*.*" matches names without a dot too. The entries "." and ".."
// come first, as Windows gives them, when the wildcard matches them.
#pragma once

#include "lib/os/Types.h"

#include <string>
#include <vector>

constexpr DWORD OS_ATTR_READONLY = 0x01;
constexpr DWORD OS_ATTR_DIRECTORY = 0x10;
constexpr DWORD OS_ATTR_NORMAL = 0x80;

struct OS_FIND_DATA {
    DWORD attributes; // OS_ATTR_* bits
    DWORD dosTime;    // last-write time, packed as OS_GetFileDosTime
    unsigned long long size;
    // The last write as OS_FILE_INFO::stamp has it; 0 when not known.
    unsigned long long stamp;
    long long modified;     // the same in seconds since 1970 (UTC), when stamp is set
    char name[OS_MAX_PATH]; // the entry's name, no folder
};

struct OS_FIND; // opaque
using OS_HFIND = OS_FIND*;

// The first matching entry, or nullptr when nothing matches or the folder
// cannot be read.
OS_HFIND OS_FindFirst(const char* pattern, OS_FIND_DATA* data);
// With OS_FIND_BASIC, the entries carry only their name and the folder bit
// (dosTime is 0): what a walk of the folders needs, without a status query
// per entry where the folder gives the entry's type. Where the listing
// itself tells a file's size and time (Windows), size and stamp are set;
// elsewhere they are 0.
constexpr DWORD OS_FIND_BASIC = 0x1;
OS_HFIND OS_FindFirstEx(const char* pattern, OS_FIND_DATA* data, DWORD flags);
// The next matching entry; 0 at the end.
BOOL OS_FindNext(OS_HFIND h, OS_FIND_DATA* data);
BOOL OS_FindClose(OS_HFIND h);

// The names of the folders that pattern lists ("." and ".." left out), in
// the order of the listing; none when it cannot be read.
std::vector<std::string> OS_FindSubFolders(const char* pattern);

// Entries whose names no Windows name can hold (OS_IsWindowsName) are never
// handed out: each is reported on the debugger output and counted. How many
// were passed over since the process started.
unsigned long long OS_FindPassedOverCount();
// For the platform halves: counts one such name found in folder (native
// form) and reports it.
void OS_FindReportPassedOver(const std::string& folder, const char* name);
// For the platform halves: the next of "." and ".." that wildcard matches,
// counting the ones considered in dots (0 to 2); nullptr when both are done.
const char* OS_FindNextDot(int& dots, const std::string& wildcard);
// For the platform halves: whether a name the folder (native form) lists is
// handed out: not "." or "..", fits the record, is a Windows name (else it
// is reported as passed over) and matches wildcard.
bool OS_FindListedNameWanted(const std::string& folder, const std::string& wildcard,
                             const char* name);
// For the platform halves: the arguments of OS_FindFirstEx checked and the
// pattern split into its folder part (up to and with its last '\' or '/';
// else a drive "X:" alone, or empty) and the wildcard after it. false with
// errno EINVAL for no pattern or no data, ENOENT when no wildcard follows.
bool OS_FindSplitPattern(const char* pattern, const OS_FIND_DATA* data, std::string& folder,
                         std::string& wildcard);
// For the platform halves: the next matching entry of h into data; false at
// the end (errno tells why when it is set).
bool OS_FindAdvance(OS_HFIND h, OS_FIND_DATA* data);
// For the platform halves: a search just opened, with its first matching
// entry in data; when there is none, h is closed and the result is nullptr
// (errno ENOENT unless the listing said why).
OS_HFIND OS_FindFirstEntry(OS_HFIND h, OS_FIND_DATA* data);
// For a walk that must know which names were passed over: while set, on
// the thread that set it, listener hears each one with its folder (native
// form). nullptr: none.
using OS_PASSED_OVER_LISTENER = void (*)(void* context, const std::string& folder,
                                         const char* name);
void OS_FindSetPassedOverListener(OS_PASSED_OVER_LISTENER listener, void* context);

// The wildcard rule on its own: does name match pattern (no folder part)?
BOOL OS_WildcardMatch(const char* pattern, const char* name);
