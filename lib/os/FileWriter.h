// Files written whole and put in place only when complete: every file the
// program writes (the master file, set text files, the profile) and every
// copy a move makes across file systems. The bytes go into a temporary file
// beside the target (same folder, so the same file system), which is flushed
// to the disk, closed, and only then renamed onto the target. A failure at
// any step removes the temporary file and leaves the target as it was: a
// full disk never cuts an existing file short.
//
// The temporary file is always a new file of this process: created with
// O_CREAT|O_EXCL|O_NOFOLLOW, so that nothing planted under its name (a
// symbolic link above all) makes the writer write anywhere else.
#pragma once

#include "lib/os/Types.h"

#include <cstddef>
#include <string>

// Every temporary file the program writes is named after its target with
// this suffix: "<target>.vhxtmp" (OS_NEWFILE_FIXED_TEMP below), else
// "<target>.vhxtmp-" and OS_TEMP_DIGITS random lowercase hexadecimal digits
// (OS_TempName), the name by which the recovery of an interrupted switch
// knows the copy of a killed move.
inline constexpr char OS_TEMP_SUFFIX[] = ".vhxtmp";
inline constexpr std::size_t OS_TEMP_DIGITS = 12;

// A fresh random temporary name for target (either form: Windows or the
// platform's), as above. A caller creates it as a new file and, should the
// name be taken, asks again.
std::string OS_TempName(const std::string& target);

// The temporary name is "<target>.vhxtmp", and whatever is left under that
// name (a temporary file of a writer that was killed) is removed first. Only
// for a caller that holds the lock that keeps every other writer of the
// target out (the master file's): then there is never more than one such
// file, however often a writer is killed.
constexpr DWORD OS_NEWFILE_FIXED_TEMP = 0x1;
// The finished file is put in place without replacing anything: when the
// target exists by then, the commit fails and changes nothing (moves).
// Without it the finished file replaces the target.
constexpr DWORD OS_NEWFILE_NO_REPLACE = 0x2;

// A file being written beside its target.
struct OS_NEW_FILE {
    OS_HFILE h = OS_HFILE_ERROR; // write the bytes through this
    std::string temp;            // the temporary file, in the platform's form
    std::string target;          // the target, in the platform's form
    DWORD flags = 0;
};

// The temporary file is put in place without being flushed to the disk
// first: only for a file that is only ever a help, whose reader checks it
// whole (a checksum) and passes over one that a crash left cut short.
constexpr DWORD OS_NEWFILE_NO_FLUSH = 0x4;

// Starts a new file for path (Windows form). Without OS_NEWFILE_NO_REPLACE:
// a folder at path is refused (EISDIR), and so is an existing file that
// cannot be opened for writing (renaming over a read-only file would succeed
// on POSIX and silently undo its protection); the new file gets the existing
// file's permissions. FALSE with errno when no temporary file could be made.
BOOL OS_BeginNewFile(const char* path, DWORD flags, OS_NEW_FILE* file);

// Flushes the temporary file to the disk and closes it (a caller that has
// closed the handle itself, after flushing it, sets h to OS_HFILE_ERROR
// first), then puts it in place. FALSE with errno on any failure: the
// temporary file is removed and the target is as it was.
BOOL OS_CommitNewFile(OS_NEW_FILE* file);

// Closes and removes the temporary file; the target is untouched.
void OS_AbandonNewFile(OS_NEW_FILE* file);

// Writes bytes as the whole new content of path (Windows form) through a new
// file as above. FALSE with errno on failure, the old file as it was.
BOOL OS_WriteFileReplacing(const char* path, const std::string& bytes, DWORD flags = 0);
