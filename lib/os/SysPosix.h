// The POSIX half's one table of system calls (internal to lib/os).
//
// Every call that touches a file goes through these wrappers, and every
// wrapper asks OS_FaultCheck (Sys.h) first, so a test can make the N-th
// operation fail. Paths here are already in the platform's form.
#pragma once

#include "lib/os/Sys.h"

#include <cerrno>
#include <cstddef>
#include <dirent.h>
#include <string>
#include <sys/stat.h>
#include <sys/types.h>

namespace ossys {

int Open(const char* path, int flags, mode_t mode = 0);
int Close(int fd);
long Read(int fd, void* buf, std::size_t n);
long PRead(int fd, void* buf, std::size_t n, off_t offset);
// Writes all n bytes (retrying short writes); n, or -1.
long WriteAll(int fd, const void* buf, std::size_t n);
long Seek(int fd, off_t offset, int whence);
int Fsync(int fd);
int Fchmod(int fd, mode_t mode);
int Futimens(int fd, const struct timespec times[2]);
// flock (retried on EINTR). Not a file operation of the fault table: a lock
// changes nothing on the disk.
int Flock(int fd, int operation);

int Rename(const char* from, const char* to);
// renameat2 with RENAME_NOREPLACE. -1 with EINVAL or ENOSYS where the kernel
// or the file system has no such rename.
int RenameNoReplace(const char* from, const char* to);
// Puts from in place at to without replacing anything: RenameNoReplace, or
// link-then-unlink where that rename is not supported. 0 on success;
// otherwise -1 with errno, and nothing has changed.
int PutInPlaceNoReplace(const char* from, const char* to);
int Link(const char* from, const char* to);
int Unlink(const char* path);
int Mkdir(const char* path, mode_t mode);
int Rmdir(const char* path);

int Stat(const char* path, struct stat* st);
int Lstat(const char* path, struct stat* st);
int Fstat(int fd, struct stat* st);
int Fstatat(int dirfd, const char* name, struct stat* st, int flags);
int Access(const char* path, int mode);
int Chdir(const char* path);
// The current folder; false on failure.
bool Getcwd(std::string& out);
// The target of a symbolic link; false on failure.
bool Readlink(const char* path, std::string& out);

DIR* OpenDir(const char* path);
// The next entry, nullptr at the end or on error (errno tells which: 0 at the end).
struct dirent* ReadDir(DIR* dir);
int CloseDir(DIR* dir);

// One copy of a file's content is about to start (the Copy operation).
bool CopyBegins();

// Keeps errno across clean-up calls.
class SaveErrno {
public:
    SaveErrno() : m_Err(errno) {}
    ~SaveErrno() { errno = m_Err; }
    SaveErrno(const SaveErrno&) = delete;
    SaveErrno& operator=(const SaveErrno&) = delete;

private:
    int m_Err;
};

} // namespace ossys
