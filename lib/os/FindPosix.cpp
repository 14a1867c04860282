// Directory enumeration with the Windows wildcard rules.
//
// "." and ".." come first (when the wildcard matches them), then the folder's
// other entries in the order the platform gives them. Entries are looked at
// with lstat: a symbolic link is never reported as a folder, so a walk never
// descends through one (no loops); a link to a file reports the file's size
// and time, any other link (to a folder, or dangling) is a plain entry with
// the link's own data.
#include "lib/os/Find.h"

#include "lib/os/Files.h"
#include "lib/os/Paths.h"
#include "lib/os/SysPosix.h"
#include "lib/os/Text.h"

#include "lib/os/Debug.h"

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <vector>

struct OS_FIND {
    DIR* dir = nullptr;
    std::string folder; // platform form, for reports
    std::string wildcard;
    int dots = 0;    // how many of ".", ".." have been considered
    DWORD flags = 0; // OS_FIND_* bits
};

namespace {

void Fill(OS_FIND_DATA* data, const char* name, const struct stat& st) {
    std::memset(data, 0, sizeof *data);
    DWORD attr = 0;
    if (S_ISDIR(st.st_mode)) {
        attr |= OS_ATTR_DIRECTORY;
    }
    if ((st.st_mode & S_IWUSR) == 0) {
        attr |= OS_ATTR_READONLY;
    }
    data->attributes = attr != 0 ? attr : OS_ATTR_NORMAL;
    DWORD dos = 0;
    if (!OS_UnixTimeToDosTime(static_cast<long long>(st.st_mtime), &dos)) {
        dos = 0;
    }
    data->dosTime = dos;
    data->size = S_ISDIR(st.st_mode) ? 0 : static_cast<unsigned long long>(st.st_size);
    data->stamp = static_cast<unsigned long long>(st.st_mtim.tv_sec) * 1000000000ull +
                  static_cast<unsigned long long>(st.st_mtim.tv_nsec);
    data->modified = static_cast<long long>(st.st_mtime);
    std::size_t n = std::strlen(name);
    if (n > sizeof data->name - 1) {
        n = sizeof data->name - 1;
    }
    std::memcpy(data->name, name, n);
    data->name[n] = '\0';
}

// The name and the folder bit alone, for a walk that needs nothing else.
void FillBasic(OS_FIND_DATA* data, const char* name, bool folder) {
    data->attributes = folder ? OS_ATTR_DIRECTORY : OS_ATTR_NORMAL;
    data->dosTime = 0;
    data->size = 0;
    data->stamp = 0;
    data->modified = 0;
    std::size_t n = std::strlen(name);
    std::memcpy(data->name, name, n);
    data->name[n] = '\0';
}

} // namespace

bool OS_FindAdvance(OS_FIND* h, OS_FIND_DATA* data) {
    int dfd = ::dirfd(h->dir);
    const bool basic = (h->flags & OS_FIND_BASIC) != 0;
    while (const char* name = OS_FindNextDot(h->dots, h->wildcard)) {
        if (basic) {
            FillBasic(data, name, true);
            return true;
        }
        struct stat st;
        if (ossys::Fstatat(dfd, name, &st, 0) == 0) {
            Fill(data, name, st);
            return true;
        }
    }
    for (;;) {
        struct dirent* e = ossys::ReadDir(h->dir);
        if (e == nullptr) {
            return false;
        }
        const char* name = e->d_name;
        if (!OS_FindListedNameWanted(h->folder, h->wildcard, name)) {
            continue;
        }
        // The entry's type from the folder itself, where the file system
        // gives it: a symbolic link is never a folder.
        if (basic && e->d_type != DT_UNKNOWN) {
            FillBasic(data, name, e->d_type == DT_DIR);
            return true;
        }
        struct stat st;
        if (ossys::Fstatat(dfd, name, &st, AT_SYMLINK_NOFOLLOW) != 0) {
            continue; // gone since it was listed
        }
        if (basic) {
            FillBasic(data, name, S_ISDIR(st.st_mode));
            return true;
        }
        if (S_ISLNK(st.st_mode)) {
            struct stat target;
            if (::fstatat(dfd, name, &target, 0) == 0 && !S_ISDIR(target.st_mode)) {
                st = target;
            }
        }
        Fill(data, name, st);
        return true;
    }
}

OS_HFIND OS_FindFirstEx(const char* pattern, OS_FIND_DATA* data, DWORD flags) {
    std::string folder;
    std::string wildcard;
    if (!OS_FindSplitPattern(pattern, data, folder, wildcard)) {
        return nullptr;
    }
    // No current folder per drive here: "X:*" lists the drive's root.
    if (folder.empty()) {
        folder = ".";
    } else if (folder.back() == ':') {
        folder += '\\';
    }
    std::string native = OS_ToNativePath(folder.c_str());
    DIR* dir = ossys::OpenDir(native.c_str());
    if (dir == nullptr) {
        return nullptr;
    }
    OS_FIND* h = new OS_FIND;
    h->dir = dir;
    h->folder = native;
    h->wildcard = wildcard;
    h->flags = flags;
    return OS_FindFirstEntry(h, data);
}

BOOL OS_FindClose(OS_HFIND h) {
    if (h == nullptr) {
        return FALSE;
    }
    bool ok = h->dir == nullptr || ossys::CloseDir(h->dir) == 0;
    delete h;
    return ok ? TRUE : FALSE;
}
