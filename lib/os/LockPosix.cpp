// Locks between processes on POSIX: flock on the lock file.
#include "lib/os/Lock.h"

#include "lib/os/Paths.h"
#include "lib/os/SysPosix.h"

#include <atomic>
#include <cerrno>
#include <chrono>
#include <fcntl.h>
#include <sys/file.h>
#include <thread>

namespace {

std::atomic<OS_LOCK_OPENED_HOOK> g_OpenedHook{nullptr};

// How long a waiting taker sleeps between two tries.
constexpr auto kRetryPause = std::chrono::milliseconds(25);

// Whether the open file fd is still the one at path (it was not removed or
// replaced while this process waited for its lock).
bool IsStillAt(int fd, const char* native) {
    struct stat held;
    struct stat named;
    if (ossys::Fstat(fd, &held) != 0 || ossys::Lstat(native, &named) != 0) {
        return false;
    }
    return held.st_dev == named.st_dev && held.st_ino == named.st_ino;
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
        // O_NOFOLLOW: a symbolic link planted under the lock's name is not
        // followed to make or lock a file elsewhere. Read-only: flock needs
        // no more, and another user's lock file can then be locked too.
        // O_NONBLOCK: a FIFO or a device under the name is opened at once
        // (to be refused below), not waited on for ever; nothing is read.
        const int fd = ossys::Open(native.c_str(),
                                   O_RDONLY | O_CREAT | O_NOFOLLOW | O_NOCTTY | O_NONBLOCK, 0666);
        if (fd < 0) {
            return OS_LOCK_FAILED;
        }
        struct stat st;
        if (ossys::Fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
            ossys::Close(fd);
            errno = EINVAL;
            return OS_LOCK_FAILED;
        }
        if (const OS_LOCK_OPENED_HOOK hook = g_OpenedHook.load()) {
            hook(path);
        }
        if (ossys::Flock(fd, LOCK_EX | LOCK_NB) == 0) {
            if (IsStillAt(fd, native.c_str())) {
                lock->handle = fd;
                return OS_LOCK_TAKEN;
            }
            // The holder before removed the file: lock the one at path now.
            ossys::Close(fd);
            continue;
        }
        const int err = errno;
        ossys::Close(fd);
        if (err != EWOULDBLOCK && err != EAGAIN) {
            errno = err;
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
    ossys::Close(static_cast<int>(lock->handle));
    lock->handle = -1;
}

BOOL OS_UnlockAndRemove(const char* path, OS_LOCK* lock) {
    if (lock == nullptr || lock->handle == -1 || path == nullptr) {
        OS_ReleaseLock(lock);
        return FALSE;
    }
    const std::string native = OS_ToNativePath(path);
    // Only the file this lock is held on is removed, never another one put
    // under its name.
    const bool removed = IsStillAt(static_cast<int>(lock->handle), native.c_str()) &&
                         ossys::Unlink(native.c_str()) == 0;
    OS_ReleaseLock(lock);
    return removed ? TRUE : FALSE;
}

void OS_SetLockOpenedHookForTests(OS_LOCK_OPENED_HOOK hook) {
    g_OpenedHook = hook;
}
