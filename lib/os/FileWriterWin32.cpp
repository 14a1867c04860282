// Files written whole and put in place only when complete, on Windows: a
// temporary file beside the target (CREATE_NEW, never an existing name),
// flushed, closed, then moved onto the target (MOVEFILE_REPLACE_EXISTING
// and MOVEFILE_WRITE_THROUGH), or put in place without replacing (no flags).
#include "lib/os/FileWriter.h"

#include "lib/os/FileWriterHalves.h"
#include "lib/os/Files.h"
#include "lib/os/Paths.h"
#include "lib/os/SysWin32.h"

#include <cerrno>

OS_HFILE OS_CreateNewNativeFile(const std::string& native) {
    HANDLE h = ossys::Create(native.c_str(), GENERIC_WRITE, FILE_SHARE_READ, CREATE_NEW);
    return h == INVALID_HANDLE_VALUE ? OS_HFILE_ERROR
                                     : static_cast<OS_HFILE>(reinterpret_cast<intptr_t>(h));
}

BOOL OS_DeleteNativeFile(const std::string& native) {
    return ossys::Delete(native.c_str()) ? TRUE : FALSE;
}

BOOL OS_PutNewFileInPlace(const OS_NEW_FILE& file) {
    const DWORD how = (file.flags & OS_NEWFILE_NO_REPLACE) != 0
                          ? 0
                          : MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH;
    return ossys::Move(file.temp.c_str(), file.target.c_str(), how) ? TRUE : FALSE;
}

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
    file->h = OS_CreateTempFile(file->target, flags, file->temp);
    return file->h != OS_HFILE_ERROR ? TRUE : FALSE;
}
