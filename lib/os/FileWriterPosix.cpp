// Files written beside their target and put in place when complete, on POSIX.
#include "lib/os/FileWriter.h"

#include "lib/os/Files.h"
#include "lib/os/Paths.h"
#include "lib/os/SysPosix.h"

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace {

// How often a fresh random name is tried before giving up.
constexpr int kTempAttempts = 16;

int CreateExclusive(const std::string& native, mode_t mode) {
    return ossys::Open(native.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_NOCTTY, mode);
}

// Makes the temporary file of target: the fixed name (after removing what a
// killed writer left there), or a fresh random one.
int CreateTemp(const std::string& target, DWORD flags, std::string& temp) {
    if ((flags & OS_NEWFILE_FIXED_TEMP) != 0) {
        temp = target + OS_TEMP_SUFFIX;
        struct stat st;
        if (ossys::Lstat(temp.c_str(), &st) == 0) {
            if (S_ISDIR(st.st_mode)) {
                errno = EEXIST; // not ours: a folder is never left by a writer
                return -1;
            }
            if (ossys::Unlink(temp.c_str()) != 0) {
                return -1;
            }
        }
        return CreateExclusive(temp, 0666);
    }
    for (int attempt = 0; attempt < kTempAttempts; ++attempt) {
        temp = OS_TempName(target);
        const int fd = CreateExclusive(temp, 0666);
        if (fd >= 0 || errno != EEXIST) {
            return fd;
        }
    }
    return -1;
}

} // namespace

BOOL OS_BeginNewFile(const char* path, DWORD flags, OS_NEW_FILE* file) {
    if (file == nullptr || path == nullptr || *path == '\0') {
        errno = EINVAL;
        return FALSE;
    }
    *file = OS_NEW_FILE{};
    file->flags = flags;
    file->target = OS_ToNativePath(path);
    if (file->target.empty() || file->target.back() == '/') {
        errno = EINVAL;
        return FALSE;
    }
    bool bKeepMode = false;
    struct stat old;
    if ((flags & OS_NEWFILE_NO_REPLACE) == 0 && ossys::Stat(file->target.c_str(), &old) == 0) {
        if (S_ISDIR(old.st_mode)) {
            errno = EISDIR;
            return FALSE;
        }
        if (S_ISREG(old.st_mode)) {
            const int fd = ossys::Open(file->target.c_str(), O_WRONLY | O_NONBLOCK | O_NOCTTY);
            if (fd < 0) {
                return FALSE;
            }
            ossys::Close(fd);
            bKeepMode = true;
        }
    }
    const int fd = CreateTemp(file->target, flags, file->temp);
    if (fd < 0) {
        file->temp.clear();
        return FALSE;
    }
    file->h = fd;
    if (bKeepMode && ossys::Fchmod(fd, old.st_mode & 07777) != 0) {
        ossys::SaveErrno keep;
        OS_AbandonNewFile(file);
        return FALSE;
    }
    return TRUE;
}

BOOL OS_CommitNewFile(OS_NEW_FILE* file) {
    if (file == nullptr || file->temp.empty()) {
        errno = EINVAL;
        return FALSE;
    }
    bool ok = true;
    if (file->h != OS_HFILE_ERROR) {
        ok = (file->flags & OS_NEWFILE_NO_FLUSH) != 0 || ossys::Fsync(file->h) == 0;
        const int closed = ossys::Close(file->h);
        file->h = OS_HFILE_ERROR;
        ok = ok && closed == 0;
    }
    if (ok) {
        ok = (file->flags & OS_NEWFILE_NO_REPLACE) != 0
                 ? ossys::PutInPlaceNoReplace(file->temp.c_str(), file->target.c_str()) == 0
                 : ossys::Rename(file->temp.c_str(), file->target.c_str()) == 0;
    }
    if (!ok) {
        ossys::SaveErrno keep;
        OS_AbandonNewFile(file);
        return FALSE;
    }
    file->temp.clear();
    return TRUE;
}

void OS_AbandonNewFile(OS_NEW_FILE* file) {
    if (file == nullptr) {
        return;
    }
    ossys::SaveErrno keep;
    if (file->h != OS_HFILE_ERROR) {
        ossys::Close(file->h);
        file->h = OS_HFILE_ERROR;
    }
    if (!file->temp.empty()) {
        ossys::Unlink(file->temp.c_str());
        file->temp.clear();
    }
}

BOOL OS_WriteFileReplacing(const char* path, const std::string& bytes, DWORD flags) {
    OS_NEW_FILE file;
    if (!OS_BeginNewFile(path, flags, &file)) {
        return FALSE;
    }
    if (!bytes.empty() &&
        ossys::WriteAll(file.h, bytes.data(), bytes.size()) != static_cast<long>(bytes.size())) {
        if (errno == 0) {
            errno = EIO;
        }
        OS_AbandonNewFile(&file);
        return FALSE;
    }
    return OS_CommitNewFile(&file);
}
