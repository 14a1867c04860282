// What the platform halves of FileWriter.h (FileWriterPosix.cpp,
// FileWriterWin32.cpp) and its shared part (FileWriter.cpp) give each other;
// nothing outside lib/os uses it. Paths here are in the platform's form.
#pragma once

#include "lib/os/FileWriter.h"
#include "lib/os/Files.h"
#include "lib/os/FilesHalves.h"

#include <string>

// Each platform half: creates native as a new file for writing, never
// through or over an existing name (EEXIST when the name is taken).
// OS_HFILE_ERROR with errno on failure.
OS_HFILE OS_CreateNewNativeFile(const std::string& native);
// Each platform half: deletes the file native.
BOOL OS_DeleteNativeFile(const std::string& native);
// Each platform half: renames the closed temporary file of file onto its
// target: replacing it, or with OS_NEWFILE_NO_REPLACE never (the rename then
// fails when the target exists).
BOOL OS_PutNewFileInPlace(const OS_NEW_FILE& file);

// The shared part: creates the temporary file of target (platform form):
// "<target>.vhxtmp" with OS_NEWFILE_FIXED_TEMP (what a killed writer left
// there removed first), else a fresh random name (OS_TempName). Its name in
// temp; OS_HFILE_ERROR with errno, and temp empty, when none could be made.
OS_HFILE OS_CreateTempFile(const std::string& target, DWORD flags, std::string& temp);
