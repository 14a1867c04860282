// Files and folders. Every path is in the program's Windows form (Paths.h)
// and every function returns nonzero for success unless it says otherwise.
// Every system call goes through the table of Sys.h.
#pragma once

#include "lib/os/Types.h"

#include <string>

// ---- Existence and folders -------------------------------------------------

// Any entry of that name (file or folder).
BOOL OS_Exists(const char* path);
// A file (not a folder) of that name: also a symbolic link that points at
// nothing, which is a name to be moved like any file.
BOOL OS_FileExists(const char* path);
// A folder of that name.
BOOL OS_FolderExists(const char* path);
// Creates one folder (its parent must exist).
BOOL OS_CreateFolder(const char* path);
// Removes an empty folder.
BOOL OS_RemoveFolder(const char* path);
// Deletes a file.
BOOL OS_DeleteFile(const char* path);

// The current folder in Windows form, no trailing separator, into out of
// size bytes (terminator included). Returns the length, 0 on failure or when
// it does not fit.
DWORD OS_GetCurrentFolder(char* out, DWORD size);
BOOL OS_SetCurrentFolder(const char* path);

// The program's own executable in Windows form. Returns the length, 0 on failure.
DWORD OS_GetModuleFileName(char* out, DWORD size);

// The short (8.3) form of a path. POSIX has none: always fails (0).
DWORD OS_GetShortPathName(const char* path, char* out, DWORD size);

// ---- Moves -----------------------------------------------------------------

// Moves a file. Never replaces an existing file: a move onto an existing name
// fails and changes nothing. All-or-nothing for one file: across file systems
// the file is copied beside its destination, flushed, put in place without
// replacing, and only then is the source removed; any failure leaves the
// source whole and no partial destination.
BOOL OS_MoveFile(const char* from, const char* to);

// The same; with OS_MOVE_SOURCE_IS_FILE the caller has just seen that from
// is a file (not a folder), and the move does not ask again.
constexpr DWORD OS_MOVE_SOURCE_IS_FILE = 0x1;
BOOL OS_MoveFileEx(const char* from, const char* to, DWORD flags);

// What a path names, without following a symbolic link at its end: nothing,
// a real folder, or something else (a file, a link, a device).
enum OS_ENTRY_KIND : int { OS_ENTRY_NONE = 0, OS_ENTRY_FOLDER = 1, OS_ENTRY_OTHER = 2 };
OS_ENTRY_KIND OS_GetEntryKind(const char* path);

// Whether a and b name two different files, not one file under two names
// (a folder reached through a link or a junction, a hard link, a link to a
// file). FALSE also when either cannot be looked at: a caller that deletes
// one of two copies deletes only when this says TRUE.
BOOL OS_AreDifferentFiles(const char* a, const char* b);
// Whether a and b name one file or folder, however each is spelt (other
// letter case, an 8.3 short name, through a link or a junction, a hard
// link): TRUE only when both can be looked at and are the same. A caller
// that needs "not another place" asks this, never the path texts.
BOOL OS_IsSameFile(const char* a, const char* b);

// ---- Times -----------------------------------------------------------------

// The last-write time of a file as a packed MS-DOS date (high word) and time
// (low word), from its UTC time. 0 on failure (no file, or a year outside
// 1980..2107).
BOOL OS_GetFileDosTime(const char* path, DWORD* out);
// The size in bytes of the file at path; -1 when it cannot be learnt (no
// such file, a folder, a failed status).
long long OS_GetFileSizeAt(const char* path);

// The same conversion, for tests: seconds since 1970 (UTC) -> packed word pair.
BOOL OS_UnixTimeToDosTime(long long seconds, DWORD* out);

// ---- Handles ---------------------------------------------------------------

enum OS_OpenMode : int {
    OS_OPEN_READ = 0,      // existing file, reading
    OS_OPEN_WRITE = 1,     // existing file, writing
    OS_OPEN_READWRITE = 2, // existing file, both
};

// Opens an existing file; OS_HFILE_ERROR on failure.
OS_HFILE OS_Open(const char* path, int mode);
// What the opening of a file for reading learns of it.
struct OS_FILE_INFO {
    long long size = 0;     // bytes
    long long modified = 0; // last write, seconds since 1970 (UTC)
};
// OS_Open(path, OS_OPEN_READ), with the file's size and time from the same
// status query (a scan of thousands of files asks nothing twice).
OS_HFILE OS_OpenRead(const char* path, OS_FILE_INFO* info);
// Creates (or truncates) a file for writing; OS_HFILE_ERROR on failure.
OS_HFILE OS_Create(const char* path);
// Reads up to n bytes; the number read, or -1 on error.
long OS_Read(OS_HFILE h, void* buf, unsigned long n);
// Reads up to n bytes at an offset without moving the file position; the number
// read (short at the end of the file), or -1 on error.
long OS_ReadAt(OS_HFILE h, unsigned long long offset, void* buf, unsigned long n);
// Writes n bytes; the number written, or -1 on error.
long OS_Write(OS_HFILE h, const void* buf, unsigned long n);

enum OS_SeekOrigin : int { OS_SEEK_SET = 0, OS_SEEK_CUR = 1, OS_SEEK_END = 2 };
// Moves the file position; the new position, or -1 on error.
long OS_Seek(OS_HFILE h, long offset, int origin);
// The file's size in bytes, or -1.
long long OS_GetFileSize(OS_HFILE h);
// Flushes the file's data to the disk.
BOOL OS_Flush(OS_HFILE h);
// Flushes a folder's entries to the disk (a file just put in place, or
// removed, stays so after a power loss).
BOOL OS_FlushFolder(const char* path);
BOOL OS_Close(OS_HFILE h);

// A whole small file (master file, set files, tests). With maxBytes (not 0),
// a file bigger than that is not read: FALSE with errno EFBIG, out empty.
// Whole files are written through FileWriter.h (OS_WriteFileReplacing).
BOOL OS_ReadWholeFile(const char* path, std::string& out, unsigned long long maxBytes = 0);

// ---- Console ---------------------------------------------------------------

// Whether the program's standard error goes to a terminal (someone watching)
// rather than to a file or a pipe.
BOOL OS_StandardErrorIsTerminal();
