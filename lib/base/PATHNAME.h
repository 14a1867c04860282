// Path names in a fixed 261-byte buffer: built, split and tested here.
//
// Every output is a PATHNAME supplied by the caller; the module never
// allocates. Splitting accepts backslash, slash and colon as separators;
// a separator that is added is always a backslash. Forward scans step by
// whole characters (OS_CharNext), backward scans by bytes.
//
// No operation writes past the buffer: a composed path that would not fit
// in 260 characters is refused (an output of its own is left empty, a path
// edited in place is left as it was) with a pre-condition report and 0.
// A null pointer argument gives a pre-condition report naming "PATHNAME"
// and 0, except for the thin platform wrappers, which give 0 silently.
#pragma once

#include "lib/os/Types.h"

constexpr int PATHNAME_MAX = 260;  // characters
constexpr int PATHNAME_SIZE = 261; // bytes of the buffer
using PATHNAME = char[PATHNAME_SIZE];

// ---- Composition and editing ----------------------------------------------

// folder + separator (unless folder ends in \ or /) + name (one leading \ or /
// of name skipped). Empty out and 0 for an empty folder or a result longer
// than 260 characters.
BOOL PATHNAME_Join(char* out, const char* folder, const char* name);
// Copies at most 260 characters, whole characters only, always terminated.
BOOL PATHNAME_Copy(char* out, const char* text);
// Appends "\" to a non-empty path whose last character is neither \ nor /.
// A path of 260 characters or more: pre-condition report, 0, unchanged.
BOOL PATHNAME_AddTrailingSeparator(char* path);
// Removes one trailing backslash from a path longer than three characters.
BOOL PATHNAME_RemoveTrailingSeparator(char* path);
// Cuts the extension with its dot; 0 when a separator comes before any dot.
BOOL PATHNAME_RemoveExtension(char* path);
// Replaces an existing extension ("HLP" or ".HLP"); 0 and unchanged when the
// path has none or the result would not fit.
BOOL PATHNAME_ChangeExtension(char* path, const char* ext);
// Removes prefix from the start of path when present (case-sensitive); 1.
BOOL PATHNAME_RemovePrefix(char* path, const char* prefix);
// Replaces the path by its short (8.3) form; 0 and unchanged where the
// platform has none.
BOOL PATHNAME_MakeShort(char* path);

// ---- Splitting and testing ---------------------------------------------------

// The path cut just after its last separator. Without a separator: out holds
// the whole path and the result is 0.
BOOL PATHNAME_GetFolder(const char* path, char* out);
// PATHNAME_GetFolder without the trailing backslash (kept for a root C:\).
BOOL PATHNAME_GetParentFolder(const char* path, char* out);
// The text after the last separator (the whole path without one); 1.
BOOL PATHNAME_GetFileName(const char* path, char* out);
// The text after the last dot that follows the last separator; 0 and out
// empty when there is none.
BOOL PATHNAME_GetExtension(const char* path, char* out);
// The extension equals ext ignoring case (a leading dot of ext skipped).
BOOL PATHNAME_HasExtension(const char* path, const char* ext);
// The path holds a colon, backslash or slash.
BOOL PATHNAME_HasSeparator(const char* path);
// No separator at all, or no colon and no leading backslash.
BOOL PATHNAME_IsRelative(const char* path);
// Drive-rooted paths only: the number of \ and / after the root.
int PATHNAME_CountFolderLevels(const char* path);
// Drive-rooted paths only: the prefix up to the level-th separator after the
// root (the root itself for level 0 or a level beyond the end). 1 when out
// is non-empty.
BOOL PATHNAME_GetFolderAtLevel(const char* path, char* out, int level);

// ---- File system -------------------------------------------------------------

BOOL PATHNAME_Exists(const char* path);
// A file (not a folder) that can be opened.
BOOL PATHNAME_FileExists(const char* path);
BOOL PATHNAME_ExistsInFolder(const char* folder, const char* name);
BOOL PATHNAME_CreateFolder(const char* path);
// Creates a drive-rooted folder and every missing folder above it; whether
// it exists afterwards.
BOOL PATHNAME_CreateAllFolders(const char* folder);
// Creates the folders above a file; 0 without a report for a bare name.
BOOL PATHNAME_CreateAllFoldersForFile(const char* file);
BOOL PATHNAME_Remove(const char* path);
BOOL PATHNAME_RemoveFolder(const char* path);
// The current folder with a trailing separator; 0 and out empty on failure.
BOOL PATHNAME_GetCurrentFolder(char* out);
// Makes the path (one trailing backslash removed) the current folder.
BOOL PATHNAME_SetCurrentFolder(const char* path);
// The folder of a module's file, trailing backslash included. hModule null
// is the program's own executable (the only module there is here).
BOOL PATHNAME_GetModuleFolder(char* out, const void* hModule);
// The file's last-write time (UTC) as MS-DOS date (high word) and time.
BOOL PATHNAME_GetFileDosTime(const char* path, DWORD* out);
