// What the platform halves of Files.h (FilesPosix.cpp, FilesWin32.cpp) and
// its shared part (Files.cpp) give each other; nothing outside lib/os uses it.
#pragma once

#include "lib/os/Files.h"

#include <string>

// Each platform half: opens an existing regular file (mode: OS_OPEN_*) and,
// when info is given, fills it from the open handle. OS_HFILE_ERROR with
// errno when the path names no regular file or it cannot be opened so.
OS_HFILE OS_OpenRegularFile(const char* path, int mode, OS_FILE_INFO* info);

// Each half: true when path is missing or empty, with errno ENOENT (and the
// platform's own error where it has one).
bool OS_NoPath(const char* path);

// Each half: what native (the platform's form) names, without following a
// symbolic link at its end: OS_ENTRY_NONE with errno when it cannot be looked
// at. A folder is one by its attribute (also a link or junction to one on
// Windows).
OS_ENTRY_KIND OS_GetNativeEntryKind(const std::string& native);

// Each half, for OS_MoveFileEx (paths in the platform's form): renames src
// to dst, never replacing an existing dst; FALSE with errno, EXDEV when they
// lie on two volumes.
BOOL OS_RenameNoReplace(const std::string& src, const std::string& dst);
// Each half: the move of src to dst (to: the same in Windows form) across
// volumes: copied beside dst, flushed, put in place without replacing, and
// only then src removed; any failure leaves src whole and no partial dst.
BOOL OS_MoveAcrossVolumes(const std::string& src, const std::string& dst, const char* to);

// Each half: whether a and b are the same file (1), different ones (0), or
// either cannot be looked at (-1).
int OS_CompareFileIdentity(const char* a, const char* b);

// Each half: one read of up to n bytes from h, as the platform's read call
// gives it (a short count is not the end); the number read, 0 at the end of
// the file, -1 with errno on error.
long OS_ReadPiece(OS_HFILE h, void* buf, unsigned long n);

// The shared part: copies what is left of in to out, 64 KiB at a time. FALSE
// with errno when a read or a write fails.
BOOL OS_CopyContent(OS_HFILE in, OS_HFILE out);

// The shared part: a path copied into a caller's buffer of size bytes, with
// its terminator; its length, or 0 with errno ENAMETOOLONG (and an empty
// text) when it does not fit, 0 when there is no buffer.
DWORD OS_CopyPathOut(const std::string& path, char* out, DWORD size);
