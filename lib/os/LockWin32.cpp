// Locks between processes on Windows: LockFileEx (exclusive, whole file) on
// a handle that no started program inherits. The lock ends with the handle,
// or with the process however it ends.
#include "lib/os/Lock.h"

#include "lib/os/Paths.h"
#include "lib/os/SysWin32.h"

#include <cerrno>
#include <chrono>
#include <thread>

namespace {

HANDLE ToHandle(std::intptr_t h) {
    return reinterpret_cast<HANDLE>(h);
}

} // namespace

OS_LOCK_RESULT OS_TakeLock(const char* path, DWORD waitMs, OS_LOCK* lock) {
    if (lock == nullptr || path == nullptr || *path == '\0') {
        errno = EINVAL;
        return OS_LOCK_FAILED;
    }
    lock->handle = -1;
    const std::string native = OS_ToNativePath(path);
    WIN32_FILE_ATTRIBUTE_DATA d;
    if (ossys::Attributes(native.c_str(), &d) &&
        (d.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) != 0) {
        errno = EISDIR; // a folder or a link is never the lock file
        return OS_LOCK_FAILED;
    }
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(waitMs);
    for (;;) {
        // Shared for reading, writing and deletion: the lock is the byte
        // range, not the opening, and the file may be removed under it.
        HANDLE h =
            ossys::Create(native.c_str(), GENERIC_READ | GENERIC_WRITE,
                          FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, OPEN_ALWAYS);
        if (h == INVALID_HANDLE_VALUE) {
            return OS_LOCK_FAILED;
        }
        OVERLAPPED whole{};
        if (::LockFileEx(h, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, MAXDWORD,
                         MAXDWORD, &whole)) {
            // Taken; but when the file was removed meanwhile (by a holder
            // cleaning up), the lock is on a file no one else finds.
            if (!ossys::Attributes(native.c_str(), &d)) {
                ::CloseHandle(h);
                continue;
            }
            lock->handle = reinterpret_cast<std::intptr_t>(h);
            return OS_LOCK_TAKEN;
        }
        const DWORD err = ::GetLastError();
        ::CloseHandle(h);
        if (err != ERROR_LOCK_VIOLATION && err != ERROR_IO_PENDING) {
            errno = ossys::ErrnoFor(err);
            return OS_LOCK_FAILED;
        }
        if (std::chrono::steady_clock::now() >= end) {
            return OS_LOCK_BUSY;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

void OS_ReleaseLock(OS_LOCK* lock) {
    if (lock == nullptr || lock->handle == -1) {
        return;
    }
    HANDLE h = ToHandle(lock->handle);
    OVERLAPPED whole{};
    ::UnlockFileEx(h, 0, MAXDWORD, MAXDWORD, &whole);
    ::CloseHandle(h);
    lock->handle = -1;
}

BOOL OS_UnlockAndRemove(const char* path, OS_LOCK* lock) {
    const bool removed = path != nullptr && ossys::Delete(OS_ToNativePath(path).c_str());
    const int err = errno;
    OS_ReleaseLock(lock);
    errno = err;
    return removed ? TRUE : FALSE;
}
