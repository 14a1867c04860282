// Locks between processes on Windows: LockFileEx (exclusive, whole file) on
// a handle that no started program inherits. The lock ends with the handle,
// or with the process however it ends.
#include "lib/os/Lock.h"

#include "lib/os/Paths.h"
#include "lib/os/SysWin32.h"

#include <atomic>
#include <cerrno>
#include <chrono>
#include <thread>

namespace {

std::atomic<OS_LOCK_OPENED_HOOK> g_OpenedHook{nullptr};

HANDLE ToHandle(std::intptr_t h) {
    return reinterpret_cast<HANDLE>(h);
}

// Whether the open file h is still the one at path (it was not removed or
// replaced while this process waited for its lock): the same volume and
// file index, not merely a file of that name.
bool IsStillAt(HANDLE h, const char* native) {
    BY_HANDLE_FILE_INFORMATION held;
    if (!ossys::FileInfo(h, &held)) {
        return false;
    }
    HANDLE named = ossys::Create(native, 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                 OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT);
    if (named == INVALID_HANDLE_VALUE) {
        return false;
    }
    BY_HANDLE_FILE_INFORMATION now;
    const bool ok = ossys::FileInfo(named, &now);
    ::CloseHandle(named);
    return ok && held.dwVolumeSerialNumber == now.dwVolumeSerialNumber &&
           held.nFileIndexHigh == now.nFileIndexHigh && held.nFileIndexLow == now.nFileIndexLow;
}

} // namespace

OS_LOCK_RESULT OS_TakeLock(const char* path, DWORD waitMs, OS_LOCK* lock) {
    if (lock == nullptr || path == nullptr || *path == '\0') {
        errno = EINVAL;
        return OS_LOCK_FAILED;
    }
    lock->handle = -1;
    const std::string native = OS_ToNativePath(path);
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(waitMs);
    for (;;) {
        // Looked at on every try: what is at path may change meanwhile.
        WIN32_FILE_ATTRIBUTE_DATA d;
        if (ossys::Attributes(native.c_str(), &d) &&
            (d.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) != 0) {
            errno = EISDIR; // a folder or a link is never the lock file
            return OS_LOCK_FAILED;
        }
        // Shared for reading, writing and deletion: the lock is the byte
        // range, not the opening, and the file may be removed under it.
        HANDLE h =
            ossys::Create(native.c_str(), GENERIC_READ | GENERIC_WRITE,
                          FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, OPEN_ALWAYS);
        if (h == INVALID_HANDLE_VALUE) {
            return OS_LOCK_FAILED;
        }
        if (const OS_LOCK_OPENED_HOOK hook = g_OpenedHook.load()) {
            hook(path);
        }
        OVERLAPPED whole{};
        if (::LockFileEx(h, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, MAXDWORD,
                         MAXDWORD, &whole)) {
            // Taken; but when the file was removed meanwhile (by a holder
            // cleaning up), the lock is on a file no one else finds, and
            // another may already hold the one now at path.
            if (!IsStillAt(h, native.c_str())) {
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
    // Only the file this lock is held on is removed, never another one put
    // under its name.
    const bool removed = path != nullptr && lock != nullptr && lock->handle != -1 &&
                         IsStillAt(ToHandle(lock->handle), OS_ToNativePath(path).c_str()) &&
                         ossys::Delete(OS_ToNativePath(path).c_str());
    const int err = errno;
    OS_ReleaseLock(lock);
    errno = err;
    return removed ? TRUE : FALSE;
}

void OS_SetLockOpenedHookForTests(OS_LOCK_OPENED_HOOK hook) {
    g_OpenedHook = hook;
}
