// The POSIX half of the table of system calls: the wrappers that consult the
// fault seam (Sys.cpp) before every call.
#include "lib/os/SysPosix.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <fcntl.h>
#include <mutex>
#include <string>
#include <sys/file.h>
#include <sys/syscall.h>
#include <unistd.h>
#include <vector>

#ifndef RENAME_NOREPLACE
// Used where the headers have no such name. The bit is the kernel's own flag for renameat2, which
// RenameNoReplace hands to the raw system call.
#define RENAME_NOREPLACE (1 << 0)
#endif

// ---- The wrappers ----------------------------------------------------------

namespace ossys {

// The seam is asked once, outside the loop, so a retry after a signal does not count as a second
// operation. O_CLOEXEC goes on every open here, so a program started by exec does not inherit the
// descriptor.
int Open(const char* path, int flags, mode_t mode) {
    if (OS_FaultCheck(OsOp::Open)) {
        return -1;
    }
    int fd;
    do {
        fd = ::open(path, flags | O_CLOEXEC, mode);
    } while (fd < 0 && errno == EINTR);
    return fd;
}

// Not retried on EINTR, unlike the loops around it: Linux has released the descriptor by then, and
// a second close could hit one that another thread has just been given.
int Close(int fd) {
    return ::close(fd);
}

// One read, not a loop until n: the result may be short, and 0 means the end of the file.
long Read(int fd, void* buf, std::size_t n) {
    if (OS_FaultCheck(OsOp::Read)) {
        return -1;
    }
    ssize_t r;
    do {
        r = ::read(fd, buf, n);
    } while (r < 0 && errno == EINTR);
    return static_cast<long>(r);
}

// Leaves the file position alone. The seam counts it as a Read, like the plain one.
long PRead(int fd, void* buf, std::size_t n, off_t offset) {
    if (OS_FaultCheck(OsOp::Read)) {
        return -1;
    }
    ssize_t r;
    do {
        r = ::pread(fd, buf, n, offset);
    } while (r < 0 && errno == EINTR);
    return static_cast<long>(r);
}

// The seam is asked once for the whole buffer, however many writes it takes. On -1 the bytes of
// earlier rounds are already in the file. With n = 0 nothing is written and the result is 0.
long WriteAll(int fd, const void* buf, std::size_t n) {
    if (OS_FaultCheck(OsOp::Write)) {
        return -1;
    }
    const char* p = static_cast<const char*>(buf);
    std::size_t done = 0;
    while (done < n) {
        ssize_t w = ::write(fd, p + done, n - done);
        if (w < 0) {
            if (errno == EINTR) {
                continue;
            }
            return -1;
        }
        // No progress and no error: without this the loop would never end. write sets no errno
        // here, so one is supplied.
        if (w == 0) {
            errno = EIO;
            return -1;
        }
        // With n = 10 and a first write of 4, the next round asks for 6 bytes from p + 4.
        done += static_cast<std::size_t>(w);
    }
    return static_cast<long>(done);
}

long Seek(int fd, off_t offset, int whence) {
    return static_cast<long>(::lseek(fd, offset, whence));
}

int Fsync(int fd) {
    if (OS_FaultCheck(OsOp::Flush)) {
        return -1;
    }
    int r;
    do {
        r = ::fsync(fd);
    } while (r < 0 && errno == EINTR);
    return r;
}

int Fchmod(int fd, mode_t mode) {
    if (OS_FaultCheck(OsOp::Write)) {
        return -1;
    }
    return ::fchmod(fd, mode);
}

int Futimens(int fd, const struct timespec times[2]) {
    if (OS_FaultCheck(OsOp::Write)) {
        return -1;
    }
    return ::futimens(fd, times);
}

// A signal during a blocking wait starts the wait again. With LOCK_NB a lock held elsewhere comes
// back at once as EWOULDBLOCK, which is not retried.
int Flock(int fd, int operation) {
    int r;
    do {
        r = ::flock(fd, operation);
    } while (r != 0 && errno == EINTR);
    return r;
}

// An existing file at to is replaced without a word; RenameNoReplace is the one that refuses.
int Rename(const char* from, const char* to) {
    if (OS_FaultCheck(OsOp::Rename) || OS_FaultSplitRefuses(from, to)) {
        return -1;
    }
    return ::rename(from, to);
}

int RenameNoReplace(const char* from, const char* to) {
    if (OS_FaultCheck(OsOp::Rename) || OS_FaultSplitRefuses(from, to)) {
        return -1;
    }
#ifdef SYS_renameat2
    // The raw call needs no wrapper in the C library. AT_FDCWD on both sides resolves relative
    // paths against the current folder, as rename does.
    long r = ::syscall(SYS_renameat2, AT_FDCWD, from, AT_FDCWD, to, RENAME_NOREPLACE);
    return r == 0 ? 0 : -1;
#else
    // ENOSYS is one of the errors that send PutInPlaceNoReplace on to its link.
    errno = ENOSYS;
    return -1;
#endif
}

int PutInPlaceNoReplace(const char* from, const char* to) {
    if (RenameNoReplace(from, to) == 0) {
        return 0;
    }
    // Only "no such rename here" goes on to the link. Any other error, such as EEXIST, is the real
    // answer and returns with its errno.
    if (errno != EINVAL && errno != ENOSYS && errno != ENOTSUP) {
        return -1;
    }
    // link fails when to exists, in one step, so nothing can be replaced. Until the Unlink below
    // the file has both names.
    if (Link(from, to) != 0) {
        return -1; // EEXIST, EXDEV, or no hard links here
    }
    if (Unlink(from) != 0) {
        // The clean-up may change errno; the caller must see why the first Unlink failed.
        const int err = errno;
        Unlink(to); // back to one name: to is the link just made
        errno = err;
        return -1;
    }
    return 0;
}

int Link(const char* from, const char* to) {
    if (OS_FaultCheck(OsOp::Link) || OS_FaultSplitRefuses(from, to)) {
        return -1;
    }
    return ::link(from, to);
}

int Unlink(const char* path) {
    if (OS_FaultCheck(OsOp::Unlink)) {
        return -1;
    }
    return ::unlink(path);
}

int Mkdir(const char* path, mode_t mode) {
    if (OS_FaultCheck(OsOp::Mkdir)) {
        return -1;
    }
    return ::mkdir(path, mode);
}

int Rmdir(const char* path) {
    if (OS_FaultCheck(OsOp::Rmdir)) {
        return -1;
    }
    return ::rmdir(path);
}

int Stat(const char* path, struct stat* st) {
    if (OS_FaultCheck(OsOp::Stat)) {
        return -1;
    }
    return ::stat(path, st);
}

int Lstat(const char* path, struct stat* st) {
    if (OS_FaultCheck(OsOp::Stat)) {
        return -1;
    }
    return ::lstat(path, st);
}

int Fstat(int fd, struct stat* st) {
    if (OS_FaultCheck(OsOp::Stat)) {
        return -1;
    }
    return ::fstat(fd, st);
}

int Fstatat(int dirfd, const char* name, struct stat* st, int flags) {
    if (OS_FaultCheck(OsOp::Stat)) {
        return -1;
    }
    return ::fstatat(dirfd, name, st, flags);
}

int Access(const char* path, int mode) {
    if (OS_FaultCheck(OsOp::Stat)) {
        return -1;
    }
    return ::access(path, mode);
}

int Chdir(const char* path) {
    if (OS_FaultCheck(OsOp::Stat)) {
        return -1;
    }
    return ::chdir(path);
}

bool Getcwd(std::string& out) {
    if (OS_FaultCheck(OsOp::Stat)) {
        return false;
    }
    std::vector<char> buf(4096);
    for (;;) {
        if (::getcwd(buf.data(), buf.size()) != nullptr) {
            out = buf.data();
            return true;
        }
        // Only ERANGE means the buffer was too small. The size doubles from 4096 and the last try
        // is made with 2 MiB; out is not touched on failure.
        if (errno != ERANGE || buf.size() > (1u << 20)) {
            return false;
        }
        buf.resize(buf.size() * 2);
    }
}

bool Readlink(const char* path, std::string& out) {
    if (OS_FaultCheck(OsOp::Stat)) {
        return false;
    }
    std::vector<char> buf(4096);
    for (;;) {
        ssize_t n = ::readlink(path, buf.data(), buf.size());
        if (n < 0) {
            return false;
        }
        // readlink cuts a long target silently and adds no terminator, so a full buffer may hold
        // only part of it. A target of exactly 4096 bytes is therefore read again with 8192.
        if (static_cast<std::size_t>(n) < buf.size()) {
            out.assign(buf.data(), static_cast<std::size_t>(n));
            return true;
        }
        if (buf.size() > (1u << 20)) {
            // The last readlink succeeded, so errno has to be set by hand.
            errno = ENAMETOOLONG;
            return false;
        }
        buf.resize(buf.size() * 2);
    }
}

DIR* OpenDir(const char* path) {
    if (OS_FaultCheck(OsOp::Readdir)) {
        return nullptr;
    }
    return ::opendir(path);
}

struct dirent* ReadDir(DIR* dir) {
    if (OS_FaultCheck(OsOp::Readdir)) {
        return nullptr;
    }
    // readdir leaves errno alone at the end of the folder; only a zero set beforehand tells the
    // end from an error.
    errno = 0;
    return ::readdir(dir);
}

int CloseDir(DIR* dir) {
    return ::closedir(dir);
}

bool CopyBegins() {
    return !OS_FaultCheck(OsOp::Copy);
}

} // namespace ossys
