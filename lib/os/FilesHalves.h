// What the platform halves of Files.h (FilesPosix.cpp, FilesWin32.cpp) and
// its shared part (Files.cpp) give each other; nothing outside lib/os uses it.
#pragma once

#include "lib/os/Files.h"

#include <string>

// Each platform half: opens an existing regular file (mode: OS_OPEN_*) and,
// when info is given, fills it from the open handle. OS_HFILE_ERROR with
// errno when the path names no regular file or it cannot be opened so.
OS_HFILE OS_OpenRegularFile(const char* path, int mode, OS_FILE_INFO* info);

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
