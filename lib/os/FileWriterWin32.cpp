// Files written whole and put in place only when complete, on Windows: a
// temporary file beside the target (CREATE_NEW, never an existing name),
// flushed, closed, then moved onto the target (MOVEFILE_REPLACE_EXISTING
// and MOVEFILE_WRITE_THROUGH), or put in place without replacing (no flags).
#include "lib/os/FileWriter.h"

#include "lib/os/Files.h"
#include "lib/os/Paths.h"
#include "lib/os/SysWin32.h"

#include <cerrno>

namespace {

constexpr int kTempAttempts = 16;

OS_HFILE ToHFile(HANDLE h) {
    return h == INVALID_HANDLE_VALUE ? OS_HFILE_ERROR
                                     : static_cast<OS_HFILE>(reinterpret_cast<intptr_t>(h));
}

HANDLE CreateExclusive(const std::string& native) {
    return ossys::Create(native.c_str(), GENERIC_WRITE, FILE_SHARE_READ, CREATE_NEW);
}

HANDLE CreateTemp(const std::string& target, DWORD flags, std::string& temp) {
    if ((flags & OS_NEWFILE_FIXED_TEMP) != 0) {
        temp = target + OS_TEMP_SUFFIX;
        WIN32_FILE_ATTRIBUTE_DATA d;
        if (ossys::Attributes(temp.c_str(), &d)) {
            if ((d.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
                errno = EEXIST; // not ours: a folder is never left by a writer
                return INVALID_HANDLE_VALUE;
            }
            if (!ossys::Delete(temp.c_str())) {
                return INVALID_HANDLE_VALUE;
            }
        }
        return CreateExclusive(temp);
    }
    for (int attempt = 0; attempt < kTempAttempts; ++attempt) {
        temp = OS_TempName(target);
        HANDLE h = CreateExclusive(temp);
        if (h != INVALID_HANDLE_VALUE || errno != EEXIST) {
            return h;
        }
    }
    return INVALID_HANDLE_VALUE;
}

} // namespace

BOOL OS_BeginNewFile(const char* path, DWORD flags, OS_NEW_FILE* file) {
    if (file == nullptr) {
        errno = EINVAL;
        return FALSE;
    }
    *file = OS_NEW_FILE{};
    if (path == nullptr || *path == '\0') {
        errno = ENOENT;
        return FALSE;
    }
    file->target = OS_ToNativePath(path);
    file->flags = flags;
    if ((flags & OS_NEWFILE_NO_REPLACE) == 0) {
        WIN32_FILE_ATTRIBUTE_DATA d;
        if (ossys::Attributes(file->target.c_str(), &d)) {
            if ((d.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
                errno = EISDIR;
                return FALSE;
            }
            // A file that cannot be written (read-only, or held without
            // sharing) is not replaced behind its protection.
            HANDLE old = ossys::Create(file->target.c_str(), GENERIC_WRITE,
                                       FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                       OPEN_EXISTING);
            if (old == INVALID_HANDLE_VALUE) {
                return FALSE;
            }
            ossys::Close(old);
        }
    }
    HANDLE h = CreateTemp(file->target, flags, file->temp);
    if (h == INVALID_HANDLE_VALUE) {
        return FALSE;
    }
    file->h = ToHFile(h);
    return TRUE;
}

BOOL OS_CommitNewFile(OS_NEW_FILE* file) {
    if (file == nullptr || file->temp.empty()) {
        errno = EINVAL;
        return FALSE;
    }
    bool ok = true;
    if (file->h != OS_HFILE_ERROR) {
        ok = OS_Flush(file->h) != FALSE;
        const BOOL closed = OS_Close(file->h);
        file->h = OS_HFILE_ERROR;
        ok = ok && closed;
    }
    if (ok) {
        ok = (file->flags & OS_NEWFILE_NO_REPLACE) != 0
                 ? ossys::Move(file->temp.c_str(), file->target.c_str(), 0)
                 : ossys::Move(file->temp.c_str(), file->target.c_str(),
                               MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH);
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
        OS_Close(file->h);
        file->h = OS_HFILE_ERROR;
    }
    if (!file->temp.empty()) {
        ossys::Delete(file->temp.c_str());
        file->temp.clear();
    }
}

BOOL OS_WriteFileReplacing(const char* path, const std::string& bytes, DWORD flags) {
    OS_NEW_FILE file;
    if (!OS_BeginNewFile(path, flags, &file)) {
        return FALSE;
    }
    if (!bytes.empty() &&
        OS_Write(file.h, bytes.data(), static_cast<unsigned long>(bytes.size())) !=
            static_cast<long>(bytes.size())) {
        OS_AbandonNewFile(&file);
        return FALSE;
    }
    return OS_CommitNewFile(&file);
}
