// The Windows half of the table of system calls: the wrappers that consult
// the fault seam (Sys.cpp) before every call, and their texts in the
// platform's UTF-16 (WideText.h).
#include "lib/os/SysWin32.h"

#include "lib/os/WideText.h"

#include <cerrno>
#include <climits>

namespace ossys {

std::wstring Wide(const char* utf8) {
    return utf8 != nullptr ? OS_Wide(utf8) : std::wstring();
}

std::string Utf8(const wchar_t* wide, std::size_t n) {
    return wide != nullptr ? OS_Utf8(std::wstring_view(wide, n)) : std::string();
}

std::string Utf8(const std::wstring& wide) {
    return Utf8(wide.c_str(), wide.size());
}

// Several Win32 errors share one errno: a file in use (sharing violation) and a refused access
// both give EACCES. A caller that must tell them apart has to ask GetLastError.
int ErrnoFor(DWORD err) {
    switch (err) {
    case ERROR_SUCCESS:
        return 0;
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_DRIVE:
    case ERROR_BAD_NETPATH:
    case ERROR_BAD_PATHNAME:
    // As an errno of its own this is ENOENT; FindNext catches the code before it gets here, since
    // there it is the normal end.
    case ERROR_NO_MORE_FILES:
        return ENOENT;
    case ERROR_ACCESS_DENIED:
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
    case ERROR_WRITE_PROTECT:
    case ERROR_CURRENT_DIRECTORY:
        return EACCES;
    case ERROR_FILE_EXISTS:
    case ERROR_ALREADY_EXISTS:
        return EEXIST;
    case ERROR_NOT_SAME_DEVICE:
        return EXDEV;
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
        return ENOSPC;
    case ERROR_DIR_NOT_EMPTY:
        return ENOTEMPTY;
    case ERROR_FILENAME_EXCED_RANGE:
        return ENAMETOOLONG;
    case ERROR_DIRECTORY:
        return ENOTDIR;
    case ERROR_INVALID_HANDLE:
        return EBADF;
    case ERROR_INVALID_PARAMETER:
    case ERROR_INVALID_NAME:
        return EINVAL;
    case ERROR_NOT_ENOUGH_MEMORY:
    case ERROR_OUTOFMEMORY:
        return ENOMEM;
    case ERROR_NOT_SUPPORTED:
        return ENOTSUP;
    default:
        return EIO;
    }
}

// Must come straight after the failed call, before another API call can overwrite the last error.
bool Fail() {
    errno = ErrnoFor(::GetLastError());
    return false;
}

namespace {

// A fault of the seam is also the platform's error, for callers that ask it.
bool Faulted(OsOp op) {
    if (!OS_FaultCheck(op)) {
        return false;
    }
    // The seam's error is in errno; this maps it back to a Win32 code and leaves errno as it is.
    // The way back is not exact: EROFS becomes ERROR_ACCESS_DENIED, which ErrnoFor would turn into
    // EACCES.
    switch (errno) {
    case ENOENT:
        ::SetLastError(ERROR_FILE_NOT_FOUND);
        break;
    case EACCES:
    case EROFS:
        ::SetLastError(ERROR_ACCESS_DENIED);
        break;
    case ENOSPC:
        ::SetLastError(ERROR_DISK_FULL);
        break;
    case EXDEV:
        ::SetLastError(ERROR_NOT_SAME_DEVICE);
        break;
    case EEXIST:
        ::SetLastError(ERROR_ALREADY_EXISTS);
        break;
    default:
        ::SetLastError(ERROR_GEN_FAILURE);
        break;
    }
    return true;
}

// Runs piece over n bytes, at most 1 GiB (what one ReadFile or WriteFile
// takes) at a time: piece(done, want, &got) handles the bytes from done on
// and says how many it handled (0: the end). The count handled, short at the
// end; when a piece fails (it has set the error), the count before it, or -1
// when there was none.
template <class PIECE> long InPieces(std::size_t n, PIECE piece) {
    constexpr std::size_t kMaxPiece = 1u << 30;
    std::size_t done = 0;
    while (done < n) {
        const std::size_t want = n - done > kMaxPiece ? kMaxPiece : n - done;
        DWORD got = 0;
        if (!piece(done, static_cast<DWORD>(want), &got)) {
            return done > 0 ? static_cast<long>(done) : -1;
        }
        if (got == 0) {
            break;
        }
        done += got;
    }
    return static_cast<long>(done);
}

} // namespace

// The null security attributes mean that child processes do not inherit the handle. On failure
// both errno and the last error are set, whether the fault is real or from the seam.
HANDLE Create(const char* path, DWORD access, DWORD share, DWORD disposition, DWORD flags) {
    if (Faulted(OsOp::Open)) {
        return INVALID_HANDLE_VALUE;
    }
    HANDLE h =
        ::CreateFileW(Wide(path).c_str(), access, share, nullptr, disposition, flags, nullptr);
    if (h == INVALID_HANDLE_VALUE) {
        Fail();
    }
    return h;
}

bool Close(HANDLE h) {
    return ::CloseHandle(h) != 0 ? true : Fail();
}

long Read(HANDLE h, void* buf, std::size_t n) {
    if (Faulted(OsOp::Read)) {
        return -1;
    }
    char* p = static_cast<char*>(buf);
    return InPieces(n, [&](std::size_t done, DWORD want, DWORD* got) {
        return ::ReadFile(h, p + done, want, got, nullptr) != 0 ? true : Fail();
    });
}

long ReadAt(HANDLE h, void* buf, std::size_t n, unsigned long long offset) {
    if (Faulted(OsOp::Read)) {
        return -1;
    }
    // A read at an offset moves the position of a handle opened for
    // synchronous use: it is put back afterwards.
    LARGE_INTEGER zero{};
    LARGE_INTEGER position{};
    if (!::SetFilePointerEx(h, zero, &position, FILE_CURRENT)) {
        Fail();
        return -1;
    }
    struct Restore {
        HANDLE h;
        LARGE_INTEGER at;
        ~Restore() { ::SetFilePointerEx(h, at, nullptr, FILE_BEGIN); }
    } restore{h, position};
    char* p = static_cast<char*>(buf);
    return InPieces(n, [&](std::size_t done, DWORD want, DWORD* got) {
        OVERLAPPED at{};
        const unsigned long long where = offset + done;
        at.Offset = static_cast<DWORD>(where & 0xFFFFFFFFull);
        at.OffsetHigh = static_cast<DWORD>(where >> 32);
        if (::ReadFile(h, p + done, want, got, &at) != 0) {
            return true;
        }
        *got = 0; // the end of the file is no error
        return ::GetLastError() == ERROR_HANDLE_EOF ? true : Fail();
    });
}

long WriteAll(HANDLE h, const void* buf, std::size_t n) {
    if (Faulted(OsOp::Write)) {
        return -1;
    }
    const char* p = static_cast<const char*>(buf);
    const long done = InPieces(n, [&](std::size_t at, DWORD want, DWORD* put) {
        if (::WriteFile(h, p + at, want, put, nullptr) == 0) {
            return Fail();
        }
        if (*put == 0) {
            errno = EIO; // nothing written, and no error said
            return false;
        }
        return true;
    });
    // A write that stopped short is a failed write.
    return done >= 0 && static_cast<std::size_t>(done) == n ? done : -1;
}

bool Flush(HANDLE h) {
    if (Faulted(OsOp::Flush)) {
        return false;
    }
    return ::FlushFileBuffers(h) != 0 ? true : Fail();
}

// A null pointer leaves that time as it is. The handle must have been opened with the right to
// write attributes.
bool SetTimes(HANDLE h, const FILETIME* created, const FILETIME* accessed,
              const FILETIME* written) {
    if (Faulted(OsOp::Write)) {
        return false;
    }
    return ::SetFileTime(h, created, accessed, written) != 0 ? true : Fail();
}

bool Move(const char* from, const char* to, DWORD flags) {
    if (Faulted(OsOp::Rename)) {
        return false;
    }
    // Asked only when no fault was due. The last error is then the one a real move between volumes
    // gives.
    if (OS_FaultSplitRefuses(from, to)) {
        ::SetLastError(ERROR_NOT_SAME_DEVICE);
        return false;
    }
    return ::MoveFileExW(Wide(from).c_str(), Wide(to).c_str(), flags) != 0 ? true : Fail();
}

bool Delete(const char* path) {
    if (Faulted(OsOp::Unlink)) {
        return false;
    }
    // Fail() runs inside the same expression, before the temporary wide string is freed, so that
    // clean-up cannot come between the error and its reading. The other path wrappers of this
    // shape rely on the same order.
    return ::DeleteFileW(Wide(path).c_str()) != 0 ? true : Fail();
}

bool MakeDir(const char* path) {
    if (Faulted(OsOp::Mkdir)) {
        return false;
    }
    return ::CreateDirectoryW(Wide(path).c_str(), nullptr) != 0 ? true : Fail();
}

bool RemoveDir(const char* path) {
    if (Faulted(OsOp::Rmdir)) {
        return false;
    }
    return ::RemoveDirectoryW(Wide(path).c_str()) != 0 ? true : Fail();
}

bool SetAttributes(const char* path, DWORD attributes) {
    if (Faulted(OsOp::Write)) {
        return false;
    }
    return ::SetFileAttributesW(Wide(path).c_str(), attributes) != 0 ? true : Fail();
}

bool Attributes(const char* path, WIN32_FILE_ATTRIBUTE_DATA* data) {
    if (Faulted(OsOp::Stat)) {
        return false;
    }
    return ::GetFileAttributesExW(Wide(path).c_str(), GetFileExInfoStandard, data) != 0 ? true
                                                                                        : Fail();
}

bool FileInfo(HANDLE h, BY_HANDLE_FILE_INFORMATION* info) {
    if (Faulted(OsOp::Stat)) {
        return false;
    }
    return ::GetFileInformationByHandle(h, info) != 0 ? true : Fail();
}

// The first entry is already in data on success: use it before calling FindNext. FindExInfoBasic
// leaves out the short 8.3 name. The handle goes to FindEnd, not to Close.
HANDLE FindFirst(const char* pattern, WIN32_FIND_DATAW* data) {
    if (Faulted(OsOp::Readdir)) {
        return INVALID_HANDLE_VALUE;
    }
    HANDLE h = ::FindFirstFileExW(Wide(pattern).c_str(), FindExInfoBasic, data,
                                  FindExSearchNameMatch, nullptr, FIND_FIRST_EX_LARGE_FETCH);
    if (h == INVALID_HANDLE_VALUE) {
        Fail();
    }
    return h;
}

bool FindNext(HANDLE h, WIN32_FIND_DATAW* data) {
    if (Faulted(OsOp::Readdir)) {
        return false;
    }
    if (::FindNextFileW(h, data) != 0) {
        return true;
    }
    // The end of the folder and an error both return false, and errno tells which: 0 at the end.
    // ErrnoFor alone would make the end look like ENOENT.
    const DWORD err = ::GetLastError();
    errno = err == ERROR_NO_MORE_FILES ? 0 : ErrnoFor(err);
    return false;
}

bool FindEnd(HANDLE h) {
    return ::FindClose(h) != 0 ? true : Fail();
}

// Makes no system call; it only gives the seam its chance to refuse, and then errno and the last
// error are both set.
bool CopyBegins() {
    return !Faulted(OsOp::Copy);
}

} // namespace ossys
