// Locks between processes on Windows: LockFileEx on the lock file, opened
// with a handle that started programs do not inherit.
#include "lib/os/Lock.h"

#include "lib/os/Paths.h"
#include "lib/os/SysWin32.h"

#include <cerrno>
#include <chrono>
#include <thread>

namespace {

// How long a waiting taker sleeps between two tries.
constexpr auto kRetryPause = std::chrono::milliseconds(25);

HANDLE ToHandle(std::intptr_t h) {
    return reinterpret_cast<HANDLE>(h);
}

// Whether the open file is still the one at path (it was not removed or
// replaced while this process waited for its lock).
bool IsStillAt(HANDLE h, const char* native) {
    BY_HANDLE_FILE_INFORMATION held;
    if (!::GetFileInformationByHandle(h, &held)) {
        return false;
    }
    HANDLE other = ::CreateFileW(ossys::Wide(native).c_str(), 0,
                                 FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                 OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (other == INVALID_HANDLE_VALUE) {
        return false;
    }
    BY_HANDLE_FILE_INFORMATION named;
    const bool ok = ::GetFileInformationByHandle(other, &named) != 0;
    ::CloseHandle(other);
    return ok && held.dwVolumeSerialNumber == named.dwVolumeSerialNumber &&
           held.nFileIndexHigh == named.nFileIndexHigh && held.nFileIndexLow == named.nFileIndexLow;
}

} // namespace

OS_LOCK_RESULT OS_TakeLock(const char* path, DWORD waitMs, OS_LOCK* lock) {
    if (lock == nullptr || path == nullptr || *path == '\0') {
        errno = EINVAL;
        return OS_LOCK_FAILED;
    }
    OS_ReleaseLock(lock);
    const std::string native = OS_ToNativePath(path);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(waitMs);
    for (;;) {
        // A reparse point planted under the lock's name is opened itself,
        // never followed, and then refused.
        HANDLE h = ossys::Create(native.c_str(), GENERIC_READ,
                                 FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                 OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT);
        if (h == INVALID_HANDLE_VALUE) {
            return OS_LOCK_FAILED;
        }
        BY_HANDLE_FILE_INFORMATION info;
        if (!::GetFileInformationByHandle(h, &info) ||
            (info.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) !=
                0) {
            ::CloseHandle(h);
            errno = EINVAL;
            return OS_LOCK_FAILED;
        }
        OVERLAPPED at = {};
        if (::LockFileEx(h, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0, &at)) {
            if (IsStillAt(h, native.c_str())) {
                lock->handle = reinterpret_cast<std::intptr_t>(h);
                return OS_LOCK_TAKEN;
            }
            ::CloseHandle(h);
            continue;
        }
        const DWORD err = ::GetLastError();
        ::CloseHandle(h);
        if (err != ERROR_LOCK_VIOLATION && err != ERROR_IO_PENDING) {
            errno = ossys::ErrnoFor(err);
            return OS_LOCK_FAILED;
        }
        if (std::chrono::steady_clock::now() >= deadline) {
            return OS_LOCK_BUSY;
        }
        std::this_thread::sleep_for(kRetryPause);
    }
}

void OS_ReleaseLock(OS_LOCK* lock) {
    if (lock == nullptr || lock->handle == -1) {
        return;
    }
    ::CloseHandle(ToHandle(lock->handle));
    lock->handle = -1;
}

BOOL OS_UnlockAndRemove(const char* path, OS_LOCK* lock) {
    if (lock == nullptr || lock->handle == -1 || path == nullptr) {
        OS_ReleaseLock(lock);
        return FALSE;
    }
    const std::string native = OS_ToNativePath(path);
    // Only the file this lock is held on is removed, never another one put
    // under its name (opened with delete sharing, it goes at once).
    bool removed = false;
    if (IsStillAt(ToHandle(lock->handle), native.c_str())) {
        removed = ossys::Delete(native.c_str());
    }
    OS_ReleaseLock(lock);
    return removed ? TRUE : FALSE;
}
