// Directory enumeration on Windows with FindFirstFileExW (basic information,
// large fetch). The folder is listed whole ("folder\*") and every name is
// matched with the program's own wildcard rule, so both platforms find the
// same files: the platform's own matching would also match a name's 8.3
// short form ("*.8b" finding "LONGNA~1.8B" for "Long name.8bf"). "." and
// ".." come first (when the wildcard matches them), then the other entries
// in the order the platform gives them. A folder that is a reparse point (a
// junction or a symbolic link) is never reported as a folder, so a walk
// never descends through one.
#include "lib/os/Find.h"

#include "lib/os/Files.h"
#include "lib/os/Paths.h"
#include "lib/os/SysWin32.h"
#include "lib/os/Text.h"

#include <cerrno>
#include <cstring>
#include <string>

struct OS_FIND {
    HANDLE find = INVALID_HANDLE_VALUE;
    std::string folder;   // native, ending in a separator
    std::string wildcard; // the name part of the pattern
    int dots = 0;         // how many of ".", ".." have been considered
    bool pending = false; // the first entry of the listing is still to be looked at
    WIN32_FIND_DATAW entry{};
    DWORD flags = 0; // OS_FIND_* bits
};

namespace {

long long UnixFromFileTime(const FILETIME& ft) {
    const unsigned long long t =
        (static_cast<unsigned long long>(ft.dwHighDateTime) << 32) | ft.dwLowDateTime;
    return static_cast<long long>(t / 10000000ull) - 11644473600ll;
}

bool SetName(OS_FIND_DATA* data, const std::string& name) {
    if (name.size() > sizeof data->name - 1) {
        return false;
    }
    std::memcpy(data->name, name.c_str(), name.size() + 1);
    return true;
}

bool IsRealFolder(DWORD attributes) {
    return (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0 &&
           (attributes & FILE_ATTRIBUTE_REPARSE_POINT) == 0;
}

void Fill(OS_FIND_DATA* data, DWORD attributes, const FILETIME& written, unsigned long long size,
          bool basic) {
    const bool folder = IsRealFolder(attributes);
    // The listing gives these with every entry: nobody asks again.
    data->size = folder ? 0 : size;
    data->stamp = folder ? 0
                         : (static_cast<unsigned long long>(written.dwHighDateTime) << 32) |
                               written.dwLowDateTime;
    data->modified = folder ? 0 : UnixFromFileTime(written);
    if (basic) {
        data->attributes = folder ? OS_ATTR_DIRECTORY : OS_ATTR_NORMAL;
        data->dosTime = 0;
        return;
    }
    DWORD attr = 0;
    if (folder) {
        attr |= OS_ATTR_DIRECTORY;
    }
    if ((attributes & FILE_ATTRIBUTE_READONLY) != 0) {
        attr |= OS_ATTR_READONLY;
    }
    data->attributes = attr != 0 ? attr : OS_ATTR_NORMAL;
    DWORD dos = 0;
    if (!OS_UnixTimeToDosTime(UnixFromFileTime(written), &dos)) {
        dos = 0;
    }
    data->dosTime = dos;
}

} // namespace

bool OS_FindAdvance(OS_FIND* h, OS_FIND_DATA* data) {
    const bool basic = (h->flags & OS_FIND_BASIC) != 0;
    while (const char* name = OS_FindNextDot(h->dots, h->wildcard)) {
        std::memset(data, 0, sizeof *data);
        SetName(data, name);
        if (basic) {
            Fill(data, FILE_ATTRIBUTE_DIRECTORY, FILETIME{}, 0, true);
            return true;
        }
        WIN32_FILE_ATTRIBUTE_DATA d;
        const std::string self = h->folder + name;
        if (ossys::Attributes(self.c_str(), &d)) {
            Fill(data, d.dwFileAttributes | FILE_ATTRIBUTE_DIRECTORY, d.ftLastWriteTime, 0, false);
            return true;
        }
    }
    for (;;) {
        if (h->pending) {
            h->pending = false;
        } else if (h->find == INVALID_HANDLE_VALUE || !ossys::FindNext(h->find, &h->entry)) {
            return false;
        }
        const WIN32_FIND_DATAW& e = h->entry;
        const std::string name = ossys::Utf8(e.cFileName, std::wcslen(e.cFileName));
        if (!OS_FindListedNameWanted(h->folder, h->wildcard, name.c_str())) {
            continue;
        }
        std::memset(data, 0, sizeof *data);
        SetName(data, name);
        Fill(data, e.dwFileAttributes, e.ftLastWriteTime,
             (static_cast<unsigned long long>(e.nFileSizeHigh) << 32) | e.nFileSizeLow, basic);
        return true;
    }
}

OS_HFIND OS_FindFirstEx(const char* pattern, OS_FIND_DATA* data, DWORD flags) {
    std::string folder;
    std::string wildcard;
    if (!OS_FindSplitPattern(pattern, data, folder, wildcard)) {
        return nullptr;
    }
    OS_FIND* h = new OS_FIND;
    h->folder = OS_ToNativePath(folder.c_str());
    h->wildcard = wildcard;
    h->flags = flags;
    h->find = ossys::FindFirst((h->folder + "*").c_str(), &h->entry);
    if (h->find == INVALID_HANDLE_VALUE) {
        // An empty folder still lists "." and ".."; a folder that cannot be
        // read lists nothing.
        const int err = errno;
        delete h;
        errno = err;
        return nullptr;
    }
    h->pending = true;
    return OS_FindFirstEntry(h, data);
}

BOOL OS_FindClose(OS_HFIND h) {
    if (h == nullptr) {
        return FALSE;
    }
    const bool ok = h->find == INVALID_HANDLE_VALUE || ossys::FindEnd(h->find);
    delete h;
    return ok ? TRUE : FALSE;
}
