// The Windows half's one table of system calls (internal to lib/os).
//
// Every call that touches a file goes through these wrappers, and every
// wrapper asks OS_FaultCheck (Sys.h) first, so a test can make the N-th
// operation fail. Paths here are native Windows paths in UTF-8; the wrappers
// convert them to UTF-16 (WideText.h, the one conversion) and call the wide
// (...W) functions. A failing wrapper leaves the error in errno
// (mapped from GetLastError) as well as in GetLastError.
#pragma once

#include "lib/os/Sys.h"
#include "lib/os/Win32.h"

#include <cerrno>
#include <cstddef>
#include <string>

namespace ossys {

// UTF-8 <-> UTF-16 (bytes that are not UTF-8 become U+FFFD).
std::wstring Wide(const char* utf8);
std::string Utf8(const wchar_t* wide, std::size_t n);
std::string Utf8(const std::wstring& wide);

// errno for a Win32 error code (EIO when there is no closer one).
int ErrnoFor(DWORD err);
// Sets errno from GetLastError() and returns false, for "return Fail();".
bool Fail();

// CreateFileW; INVALID_HANDLE_VALUE on failure.
HANDLE Create(const char* path, DWORD access, DWORD share, DWORD disposition,
              DWORD flags = FILE_ATTRIBUTE_NORMAL);
bool Close(HANDLE h);
// ReadFile until n bytes or the end; the number read, or -1.
long Read(HANDLE h, void* buf, std::size_t n);
// The same at an offset (the file position is not used).
long ReadAt(HANDLE h, void* buf, std::size_t n, unsigned long long offset);
// Writes all n bytes; n, or -1.
long WriteAll(HANDLE h, const void* buf, std::size_t n);
bool Flush(HANDLE h);
bool SetTimes(HANDLE h, const FILETIME* created, const FILETIME* accessed, const FILETIME* written);

// MoveFileExW with exactly these flags (the program never passes
// MOVEFILE_REPLACE_EXISTING for a plug-in's move).
bool Move(const char* from, const char* to, DWORD flags);
bool Delete(const char* path);
bool MakeDir(const char* path);
bool RemoveDir(const char* path);
bool SetAttributes(const char* path, DWORD attributes);

bool Attributes(const char* path, WIN32_FILE_ATTRIBUTE_DATA* data);
bool FileInfo(HANDLE h, BY_HANDLE_FILE_INFORMATION* info);

// FindFirstFileExW with FindExInfoBasic and a large fetch.
HANDLE FindFirst(const char* pattern, WIN32_FIND_DATAW* data);
bool FindNext(HANDLE h, WIN32_FIND_DATAW* data);
bool FindEnd(HANDLE h);

// One copy of a file's content is about to start (the Copy operation).
bool CopyBegins();

// Keeps errno and the platform's last error across clean-up calls.
class SaveErrno {
public:
    SaveErrno() : m_Err(errno), m_Last(::GetLastError()) {}
    ~SaveErrno() {
        errno = m_Err;
        ::SetLastError(m_Last);
    }
    SaveErrno(const SaveErrno&) = delete;
    SaveErrno& operator=(const SaveErrno&) = delete;

private:
    int m_Err;
    DWORD m_Last;
};

} // namespace ossys
