// The parts of Files.h that are the same on every platform: the packed
// MS-DOS time of a moment and of a file, the size of a file at a path, whole
// small files read over the handle functions, the moves over the platform's
// rename and copy, the two identity questions over the platform's
// comparison, the two opens over the platform's open of a regular file, the
// copy of a file's bytes over the platform's read, and paths copied out to a
// buffer.
#include "lib/os/Files.h"

#include "lib/os/FilesHalves.h"
#include "lib/os/Paths.h"

#include <cerrno>
#include <cstring>

namespace {

// Days since 1970-01-01 -> year, month (1-12), day (1-31) of the proleptic
// Gregorian calendar (H. Hinnant's civil_from_days).
void CivilFromDays(long long z, long long& y, unsigned& m, unsigned& d) {
    z += 719468;
    const long long era = (z >= 0 ? z : z - 146096) / 146097;
    const unsigned doe = static_cast<unsigned>(z - era * 146097);
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    y = static_cast<long long>(yoe) + era * 400;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    d = doy - (153 * mp + 2) / 5 + 1;
    m = mp < 10 ? mp + 3 : mp - 9;
    if (m <= 2) {
        ++y;
    }
}

} // namespace

BOOL OS_UnixTimeToDosTime(long long seconds, DWORD* out) {
    if (out == nullptr) {
        return FALSE;
    }
    // Far outside the range a packed date holds: refused before any arithmetic.
    constexpr long long kLimit = 1ll << 40;
    if (seconds < -kLimit || seconds > kLimit) {
        errno = EINVAL;
        return FALSE;
    }
    long long days = seconds / 86400;
    long long rest = seconds % 86400;
    if (rest < 0) {
        rest += 86400;
        --days;
    }
    long long year = 0;
    unsigned month = 0;
    unsigned day = 0;
    CivilFromDays(days, year, month, day);
    if (year < 1980 || year > 2107) {
        errno = EINVAL;
        return FALSE;
    }
    const unsigned hour = static_cast<unsigned>(rest / 3600);
    const unsigned minute = static_cast<unsigned>(rest / 60 % 60);
    const unsigned second = static_cast<unsigned>(rest % 60);
    const DWORD date = static_cast<DWORD>(((year - 1980) << 9) | (month << 5) | day);
    const DWORD time = static_cast<DWORD>((hour << 11) | (minute << 5) | (second / 2));
    *out = (date << 16) | time;
    return TRUE;
}

BOOL OS_GetFileDosTime(const char* path, DWORD* out) {
    OS_FILE_INFO info;
    if (out == nullptr || !OS_GetFileInfo(path, &info)) {
        return FALSE;
    }
    return OS_UnixTimeToDosTime(info.modified, out);
}

long long OS_GetFileSizeAt(const char* path) {
    OS_FILE_INFO info;
    return OS_GetFileInfo(path, &info) ? info.size : -1;
}

BOOL OS_ReadWholeFile(const char* path, std::string& out, unsigned long long maxBytes) {
    out.clear();
    OS_HFILE h = OS_Open(path, OS_OPEN_READ);
    if (h == OS_HFILE_ERROR) {
        return FALSE;
    }
    const auto tooBig = [&] {
        OS_Close(h);
        out.clear();
        errno = EFBIG;
        return FALSE;
    };
    // The file is read straight into a text of its size (the master file of
    // 50,000 plug-ins is 9 MB: a text grown as it is read is copied over and
    // over and, for a moment, held twice). A file that grows meanwhile is
    // read on to its end; a size beyond any master file is left to grow.
    const long long size = OS_GetFileSize(h);
    if (maxBytes != 0 && size > 0 && static_cast<unsigned long long>(size) > maxBytes) {
        return tooBig();
    }
    std::size_t done = 0;
    if (size > 0 && size <= (1ll << 30)) {
        out.resize(static_cast<std::size_t>(size));
    }
    char more[65536];
    for (;;) {
        const bool bInPlace = done < out.size();
        long n = bInPlace ? OS_Read(h, out.data() + done, out.size() - done)
                          : OS_Read(h, more, sizeof more);
        if (n < 0) {
            int err = errno;
            OS_Close(h);
            out.clear();
            errno = err;
            return FALSE;
        }
        if (n == 0) {
            break;
        }
        if (!bInPlace) {
            if (maxBytes != 0 && done + static_cast<std::size_t>(n) > maxBytes) {
                return tooBig(); // it grew past the bound while being read
            }
            out.append(more, static_cast<std::size_t>(n));
        }
        done += static_cast<std::size_t>(n);
    }
    out.resize(done);
    OS_Close(h);
    return TRUE;
}

BOOL OS_MoveFile(const char* from, const char* to) {
    return OS_MoveFileEx(from, to, 0);
}

BOOL OS_MoveFileEx(const char* from, const char* to, DWORD flags) {
    if (OS_NoPath(from) || OS_NoPath(to)) {
        return FALSE;
    }
    const std::string src = OS_ToNativePath(from);
    const std::string dst = OS_ToNativePath(to);
    if ((flags & OS_MOVE_SOURCE_IS_FILE) == 0) {
        const OS_ENTRY_KIND kind = OS_GetNativeEntryKind(src);
        if (kind == OS_ENTRY_NONE) {
            return FALSE;
        }
        if (kind == OS_ENTRY_FOLDER) {
            errno = EISDIR; // only files are moved
            return FALSE;
        }
    }
    if (OS_RenameNoReplace(src, dst)) {
        return TRUE;
    }
    if (errno != EXDEV) {
        return FALSE;
    }
    return OS_MoveAcrossVolumes(src, dst, to);
}

BOOL OS_AreDifferentFiles(const char* a, const char* b) {
    return OS_CompareFileIdentity(a, b) == 0 ? TRUE : FALSE;
}

BOOL OS_IsSameFile(const char* a, const char* b) {
    return OS_CompareFileIdentity(a, b) == 1 ? TRUE : FALSE;
}

OS_HFILE OS_Open(const char* path, int mode) {
    return OS_OpenRegularFile(path, mode, nullptr);
}

OS_HFILE OS_OpenRead(const char* path, OS_FILE_INFO* info) {
    return OS_OpenRegularFile(path, OS_OPEN_READ, info);
}

BOOL OS_CopyContent(OS_HFILE in, OS_HFILE out) {
    static constexpr unsigned long kChunk = 1 << 16;
    std::string buf(kChunk, '\0');
    for (;;) {
        const long n = OS_ReadPiece(in, buf.data(), kChunk);
        if (n < 0) {
            return FALSE;
        }
        if (n == 0) {
            return TRUE;
        }
        if (OS_Write(out, buf.data(), static_cast<unsigned long>(n)) != n) {
            return FALSE;
        }
    }
}

DWORD OS_CopyPathOut(const std::string& path, char* out, DWORD size) {
    if (out == nullptr || size == 0) {
        return 0;
    }
    if (path.size() + 1 > size) {
        out[0] = '\0';
        errno = ENAMETOOLONG;
        return 0;
    }
    std::memcpy(out, path.c_str(), path.size() + 1);
    return static_cast<DWORD>(path.size());
}
