// Files written beside their target and put in place when complete, on
// POSIX: the temporary file made with O_CREAT|O_EXCL|O_NOFOLLOW, renamed onto
// the target, or put in place without replacing (renameat2's
// RENAME_NOREPLACE, or link-then-unlink).
#include "lib/os/FileWriter.h"

#include "lib/os/FileWriterHalves.h"
#include "lib/os/Files.h"
#include "lib/os/Paths.h"
#include "lib/os/SysPosix.h"

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

OS_HFILE OS_CreateNewNativeFile(const std::string& native) {
    return ossys::Open(native.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_NOCTTY, 0666);
}

BOOL OS_DeleteNativeFile(const std::string& native) {
    return ossys::Unlink(native.c_str()) == 0 ? TRUE : FALSE;
}

BOOL OS_PutNewFileInPlace(const OS_NEW_FILE& file) {
    const int r = (file.flags & OS_NEWFILE_NO_REPLACE) != 0
                      ? ossys::PutInPlaceNoReplace(file.temp.c_str(), file.target.c_str())
                      : ossys::Rename(file.temp.c_str(), file.target.c_str());
    return r == 0 ? TRUE : FALSE;
}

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
    const int fd = OS_CreateTempFile(file->target, flags, file->temp);
    if (fd < 0) {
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
