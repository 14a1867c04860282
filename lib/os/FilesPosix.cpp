// Files and folders on POSIX. Every path comes in the Windows form and is
// mapped with OS_ToNativePath; every system call goes through SysPosix.h.
#include "lib/os/Files.h"

#include "lib/os/FileWriter.h"
#include "lib/os/FilesHalves.h"
#include "lib/os/Paths.h"
#include "lib/os/SysPosix.h"

#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace {

// A path in the platform's form, for one call: in a buffer of its own for
// the usual lengths (every file operation of a switch of thousands of
// plug-ins makes one), on the heap beyond.
class Native {
public:
    explicit Native(const char* path) {
        if (OS_ToNativePathInto(path, m_Buffer, sizeof m_Buffer)) {
            m_pText = m_Buffer;
        } else {
            m_Long = OS_ToNativePath(path);
            m_pText = m_Long.c_str();
        }
    }
    Native(const Native&) = delete;
    Native& operator=(const Native&) = delete;
    const char* c_str() const { return m_pText; }

private:
    char m_Buffer[1024];
    std::string m_Long;
    const char* m_pText;
};

bool Bad(const char* path) {
    if (path == nullptr || *path == '\0') {
        errno = ENOENT;
        return true;
    }
    return false;
}

// The status of what path (Windows form) names; with follow false, of a
// symbolic link at its end itself. false with errno when there is none.
bool StatOf(const char* path, struct stat* st, bool follow = true) {
    if (Bad(path)) {
        return false;
    }
    const Native n(path);
    return (follow ? ossys::Stat(n.c_str(), st) : ossys::Lstat(n.c_str(), st)) == 0;
}

} // namespace

// ---- Existence and folders -------------------------------------------------

BOOL OS_Exists(const char* path) {
    struct stat st;
    return StatOf(path, &st) ? TRUE : FALSE;
}

BOOL OS_FileExists(const char* path) {
    if (Bad(path)) {
        return FALSE;
    }
    const Native n(path);
    struct stat st;
    if (ossys::Stat(n.c_str(), &st) != 0) {
        // A symbolic link that points at nothing (a relative link moved to
        // the other folder, its target not made yet) is still a name that
        // is there, to be moved back as it went.
        const int err = errno;
        if (ossys::Lstat(n.c_str(), &st) == 0 && S_ISLNK(st.st_mode)) {
            return TRUE;
        }
        errno = err;
        return FALSE;
    }
    if (S_ISDIR(st.st_mode)) {
        errno = EISDIR;
        return FALSE;
    }
    // A file is there; whether this user may read it does not matter to
    // moving it (and the switch asks this of every plug-in).
    return TRUE;
}

BOOL OS_FolderExists(const char* path) {
    struct stat st;
    return StatOf(path, &st) && S_ISDIR(st.st_mode) ? TRUE : FALSE;
}

BOOL OS_CreateFolder(const char* path) {
    if (Bad(path)) {
        return FALSE;
    }
    return ossys::Mkdir(Native(path).c_str(), 0777) == 0 ? TRUE : FALSE;
}

BOOL OS_RemoveFolder(const char* path) {
    if (Bad(path)) {
        return FALSE;
    }
    return ossys::Rmdir(Native(path).c_str()) == 0 ? TRUE : FALSE;
}

BOOL OS_DeleteFile(const char* path) {
    if (Bad(path)) {
        return FALSE;
    }
    const Native n(path);
    struct stat st;
    // DeleteFile never removes a folder (unlink would fail anyway; say why).
    if (ossys::Lstat(n.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) {
        errno = EISDIR;
        return FALSE;
    }
    return ossys::Unlink(n.c_str()) == 0 ? TRUE : FALSE;
}

DWORD OS_GetCurrentFolder(char* out, DWORD size) {
    if (out != nullptr && size > 0) {
        out[0] = '\0';
    }
    std::string cwd;
    if (!ossys::Getcwd(cwd)) {
        return 0;
    }
    return OS_CopyPathOut(OS_FromNativePath(cwd.c_str()), out, size);
}

BOOL OS_SetCurrentFolder(const char* path) {
    if (Bad(path)) {
        return FALSE;
    }
    return ossys::Chdir(Native(path).c_str()) == 0 ? TRUE : FALSE;
}

DWORD OS_GetModuleFileName(char* out, DWORD size) {
    if (out != nullptr && size > 0) {
        out[0] = '\0';
    }
    std::string exe;
    if (!ossys::Readlink("/proc/self/exe", exe)) {
        return 0;
    }
    return OS_CopyPathOut(OS_FromNativePath(exe.c_str()), out, size);
}

DWORD OS_GetShortPathName(const char* path, char* out, DWORD size) {
    (void)path;
    if (out != nullptr && size > 0) {
        out[0] = '\0';
    }
    errno = ENOTSUP;
    return 0;
}

BOOL OS_GetLongPathName(const char* path, std::string& out) {
    out.clear();
    if (Bad(path)) {
        return FALSE;
    }
    out = path;
    return TRUE;
}

// ---- Moves -----------------------------------------------------------------

namespace {

// Copies the bytes, mode and times of src to a new file beside to (Windows
// form), flushes it, puts it in place without replacing, and only then
// removes src. Any failure removes the new file (and the copy in place, when
// the source cannot be removed) and leaves the source whole.
bool MoveByCopy(const std::string& src, const char* to, const struct stat& srcSt) {
    if (!ossys::CopyBegins()) {
        return false;
    }
    int in = ossys::Open(src.c_str(), O_RDONLY);
    if (in < 0) {
        return false;
    }
    OS_NEW_FILE out;
    if (!OS_BeginNewFile(to, OS_NEWFILE_NO_REPLACE, &out)) {
        ossys::SaveErrno keep;
        ossys::Close(in);
        return false;
    }
    bool ok = OS_CopyContent(in, out.h) != FALSE;
    if (ok) {
        ok = ossys::Fchmod(out.h, srcSt.st_mode & 07777) == 0;
    }
    if (ok) {
        struct timespec times[2] = {srcSt.st_atim, srcSt.st_mtim};
        ok = ossys::Futimens(out.h, times) == 0;
    }
    {
        ossys::SaveErrno keep;
        ossys::Close(in);
    }
    if (!ok) {
        OS_AbandonNewFile(&out);
        return false;
    }
    const std::string dst = out.target;
    if (!OS_CommitNewFile(&out)) {
        return false;
    }
    // The copy is in place and on the disk; now the source may go.
    if (ossys::Unlink(src.c_str()) != 0) {
        ossys::SaveErrno keep;
        ossys::Unlink(dst.c_str()); // one file, at its old place
        return false;
    }
    return true;
}

} // namespace

bool OS_NoPath(const char* path) {
    return Bad(path);
}

OS_ENTRY_KIND OS_GetNativeEntryKind(const std::string& native) {
    struct stat st;
    if (ossys::Lstat(native.c_str(), &st) != 0) {
        return OS_ENTRY_NONE;
    }
    return S_ISDIR(st.st_mode) ? OS_ENTRY_FOLDER : OS_ENTRY_OTHER;
}

BOOL OS_RenameNoReplace(const std::string& src, const std::string& dst) {
    return ossys::PutInPlaceNoReplace(src.c_str(), dst.c_str()) == 0 ? TRUE : FALSE;
}

BOOL OS_MoveAcrossVolumes(const std::string& src, const std::string& dst, const char* to) {
    (void)dst; // the copy is made through the file writer, by the Windows form
    struct stat st;
    if (ossys::Lstat(src.c_str(), &st) != 0) {
        return FALSE;
    }
    if (!S_ISREG(st.st_mode)) {
        errno = EXDEV; // a link or device is not copied across file systems
        return FALSE;
    }
    return MoveByCopy(src, to, st) ? TRUE : FALSE;
}

OS_ENTRY_KIND OS_GetEntryKind(const char* path) {
    struct stat st;
    if (!StatOf(path, &st, false)) {
        return OS_ENTRY_NONE;
    }
    return S_ISDIR(st.st_mode) ? OS_ENTRY_FOLDER : OS_ENTRY_OTHER;
}

int OS_CompareFileIdentity(const char* a, const char* b) {
    if (Bad(a) || Bad(b)) {
        return -1;
    }
    struct stat sa;
    struct stat sb;
    if (!StatOf(a, &sa) || !StatOf(b, &sb)) {
        return -1;
    }
    return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino ? 1 : 0;
}

// ---- Handles ---------------------------------------------------------------

namespace {

unsigned long long Stamp(const struct stat& st) {
    return static_cast<unsigned long long>(st.st_mtim.tv_sec) * 1000000000ull +
           static_cast<unsigned long long>(st.st_mtim.tv_nsec);
}

// Fills n bytes as far as the file goes (a short read is the end): read(done)
// reads what follows the done bytes read so far. The count read; when a read
// fails, the count before it, or -1 when there was none.
template <class READ> long Fill(unsigned long n, READ read) {
    unsigned long done = 0;
    while (done < n) {
        const long r = read(done);
        if (r < 0) {
            return done > 0 ? static_cast<long>(done) : -1;
        }
        if (r == 0) {
            break;
        }
        done += static_cast<unsigned long>(r);
    }
    return static_cast<long>(done);
}

} // namespace

OS_HFILE OS_OpenRegularFile(const char* path, int mode, OS_FILE_INFO* info) {
    if (Bad(path)) {
        return OS_HFILE_ERROR;
    }
    int flags;
    switch (mode) {
    case OS_OPEN_READ:
        flags = O_RDONLY;
        break;
    case OS_OPEN_WRITE:
        flags = O_WRONLY;
        break;
    case OS_OPEN_READWRITE:
        flags = O_RDWR;
        break;
    default:
        errno = EINVAL;
        return OS_HFILE_ERROR;
    }
    const Native n(path);
    // Opened without blocking, so that a FIFO or a device named like a
    // plug-in cannot hang the program; only regular files are opened.
    int fd = ossys::Open(n.c_str(), flags | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) {
        return OS_HFILE_ERROR;
    }
    struct stat st {};
    if (ossys::Fstat(fd, &st) != 0) {
        const int error = errno;
        ossys::Close(fd);
        errno = error;
        return OS_HFILE_ERROR;
    }
    if (!S_ISREG(st.st_mode)) {
        const bool folder = S_ISDIR(st.st_mode);
        ossys::Close(fd); // a folder, FIFO or device is not a file to read
        errno = folder ? EISDIR : EINVAL;
        return OS_HFILE_ERROR;
    }
    // O_NONBLOCK stays: it changes nothing for a regular file, whose reads
    // and writes wait for the disk as they always do.
    if (info != nullptr) {
        info->size = static_cast<long long>(st.st_size);
        info->modified = static_cast<long long>(st.st_mtime);
        info->stamp = Stamp(st);
    }
    return fd;
}

OS_HFILE OS_OpenListedFile(const char* path) {
    // The status query that tells a regular file comes with the opening.
    return OS_OpenRegularFile(path, OS_OPEN_READ, nullptr);
}

BOOL OS_GetFileInfo(const char* path, OS_FILE_INFO* info) {
    struct stat st {};
    if (Bad(path) || info == nullptr || !StatOf(path, &st)) {
        return FALSE;
    }
    if (S_ISDIR(st.st_mode)) {
        errno = EISDIR;
        return FALSE;
    }
    info->size = static_cast<long long>(st.st_size);
    info->modified = static_cast<long long>(st.st_mtime);
    info->stamp = Stamp(st);
    return TRUE;
}

OS_HFILE OS_Create(const char* path) {
    if (Bad(path)) {
        return OS_HFILE_ERROR;
    }
    int fd = ossys::Open(Native(path).c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666);
    return fd < 0 ? OS_HFILE_ERROR : fd;
}

long OS_Read(OS_HFILE h, void* buf, unsigned long n) {
    if (h < 0 || (buf == nullptr && n > 0)) {
        errno = EBADF;
        return -1;
    }
    char* p = static_cast<char*>(buf);
    return Fill(n, [&](unsigned long done) { return ossys::Read(h, p + done, n - done); });
}

long OS_ReadPiece(OS_HFILE h, void* buf, unsigned long n) {
    return ossys::Read(h, buf, n);
}

long OS_ReadAt(OS_HFILE h, unsigned long long offset, void* buf, unsigned long n) {
    if (h < 0 || (buf == nullptr && n > 0)) {
        errno = EBADF;
        return -1;
    }
    if (offset > static_cast<unsigned long long>(INT64_MAX)) {
        errno = EINVAL;
        return -1;
    }
    char* p = static_cast<char*>(buf);
    return Fill(n, [&](unsigned long done) {
        return ossys::PRead(h, p + done, n - done, static_cast<off_t>(offset + done));
    });
}

long OS_Write(OS_HFILE h, const void* buf, unsigned long n) {
    if (h < 0 || (buf == nullptr && n > 0)) {
        errno = EBADF;
        return -1;
    }
    if (n == 0) {
        return 0;
    }
    return ossys::WriteAll(h, buf, n);
}

long OS_Seek(OS_HFILE h, long offset, int origin) {
    int whence;
    switch (origin) {
    case OS_SEEK_SET:
        whence = SEEK_SET;
        break;
    case OS_SEEK_CUR:
        whence = SEEK_CUR;
        break;
    case OS_SEEK_END:
        whence = SEEK_END;
        break;
    default:
        errno = EINVAL;
        return -1;
    }
    return ossys::Seek(h, static_cast<off_t>(offset), whence);
}

long long OS_GetFileSize(OS_HFILE h) {
    struct stat st;
    if (h < 0 || ossys::Fstat(h, &st) != 0) {
        return -1;
    }
    return static_cast<long long>(st.st_size);
}

BOOL OS_Flush(OS_HFILE h) {
    return h >= 0 && ossys::Fsync(h) == 0 ? TRUE : FALSE;
}

BOOL OS_FlushFolder(const char* path) {
    if (Bad(path)) {
        return FALSE;
    }
    int fd = ossys::Open(Native(path).c_str(), O_RDONLY | O_DIRECTORY);
    if (fd < 0) {
        return FALSE;
    }
    const bool ok = ossys::Fsync(fd) == 0;
    ossys::SaveErrno keep;
    ossys::Close(fd);
    return ok ? TRUE : FALSE;
}

BOOL OS_Close(OS_HFILE h) {
    return h >= 0 && ossys::Close(h) == 0 ? TRUE : FALSE;
}

BOOL OS_StandardErrorIsTerminal() {
    return ::isatty(STDERR_FILENO) != 0 ? TRUE : FALSE;
}
