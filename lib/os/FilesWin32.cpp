// Files and folders on Windows. Paths come in the program's Windows form,
// which is the platform's own (OS_ToNativePath only unifies separators);
// every system call goes through SysWin32.h, which calls the wide functions.
#include "lib/os/Files.h"

#include "lib/os/FileWriter.h"
#include "lib/os/FilesHalves.h"
#include "lib/os/Paths.h"
#include "lib/os/SysWin32.h"

#include <cerrno>
#include <cstring>
#include <cwchar>
#include <string>

namespace {

bool Bad(const char* path) {
    if (path == nullptr || *path == '\0') {
        errno = ENOENT;
        ::SetLastError(ERROR_FILE_NOT_FOUND);
        return true;
    }
    return false;
}

HANDLE ToHandle(OS_HFILE h) {
    // Kernel handles fit in 32 bits (the platform keeps them so for 32-bit
    // processes); the sign extension gives back the same value.
    return reinterpret_cast<HANDLE>(static_cast<intptr_t>(h));
}

OS_HFILE FromHandle(HANDLE h) {
    return static_cast<OS_HFILE>(reinterpret_cast<intptr_t>(h));
}

bool IsFolder(DWORD attributes) {
    return (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

long long UnixFromFileTime(const FILETIME& ft) {
    const unsigned long long t =
        (static_cast<unsigned long long>(ft.dwHighDateTime) << 32) | ft.dwLowDateTime;
    // 100 ns units since 1601; 11644473600 s lie between 1601 and 1970.
    return static_cast<long long>(t / 10000000ull) - 11644473600ll;
}

constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

} // namespace

// ---- Existence and folders -------------------------------------------------

namespace {

// The attributes of what path (Windows form) names; false with errno when
// there is nothing.
bool AttributesOf(const char* path, WIN32_FILE_ATTRIBUTE_DATA* d) {
    return !Bad(path) && ossys::Attributes(OS_ToNativePath(path).c_str(), d);
}

} // namespace

BOOL OS_Exists(const char* path) {
    WIN32_FILE_ATTRIBUTE_DATA d;
    return AttributesOf(path, &d) ? TRUE : FALSE;
}

namespace {

// The attributes of the file (not a folder: EISDIR) at path.
bool FileAttributes(const char* path, WIN32_FILE_ATTRIBUTE_DATA* d) {
    if (!AttributesOf(path, d)) {
        return false;
    }
    if (IsFolder(d->dwFileAttributes)) {
        errno = EISDIR;
        return false;
    }
    return true;
}

} // namespace

BOOL OS_FileExists(const char* path) {
    WIN32_FILE_ATTRIBUTE_DATA d;
    return FileAttributes(path, &d) ? TRUE : FALSE;
}

BOOL OS_FolderExists(const char* path) {
    WIN32_FILE_ATTRIBUTE_DATA d;
    return AttributesOf(path, &d) && IsFolder(d.dwFileAttributes) ? TRUE : FALSE;
}

BOOL OS_CreateFolder(const char* path) {
    if (Bad(path)) {
        return FALSE;
    }
    return ossys::MakeDir(OS_ToNativePath(path).c_str()) ? TRUE : FALSE;
}

BOOL OS_RemoveFolder(const char* path) {
    if (Bad(path)) {
        return FALSE;
    }
    return ossys::RemoveDir(OS_ToNativePath(path).c_str()) ? TRUE : FALSE;
}

BOOL OS_DeleteFile(const char* path) {
    if (Bad(path)) {
        return FALSE;
    }
    const std::string n = OS_ToNativePath(path);
    WIN32_FILE_ATTRIBUTE_DATA d;
    if (ossys::Attributes(n.c_str(), &d) && IsFolder(d.dwFileAttributes)) {
        errno = EISDIR;
        return FALSE;
    }
    return ossys::Delete(n.c_str()) ? TRUE : FALSE;
}

DWORD OS_GetCurrentFolder(char* out, DWORD size) {
    if (out != nullptr && size > 0) {
        out[0] = '\0';
    }
    if (OS_FaultCheck(OsOp::Stat)) {
        return 0;
    }
    const DWORD n = ::GetCurrentDirectoryW(0, nullptr);
    if (n == 0) {
        ossys::Fail();
        return 0;
    }
    std::wstring w(n, L'\0');
    const DWORD got = ::GetCurrentDirectoryW(n, w.data());
    if (got == 0 || got >= n) {
        ossys::Fail();
        return 0;
    }
    w.resize(got);
    return OS_CopyPathOut(ossys::Utf8(w), out, size);
}

BOOL OS_SetCurrentFolder(const char* path) {
    if (Bad(path) || OS_FaultCheck(OsOp::Stat)) {
        return FALSE;
    }
    if (!::SetCurrentDirectoryW(ossys::Wide(OS_ToNativePath(path).c_str()).c_str())) {
        ossys::Fail();
        return FALSE;
    }
    return TRUE;
}

DWORD OS_GetModuleFileName(char* out, DWORD size) {
    if (out != nullptr && size > 0) {
        out[0] = '\0';
    }
    std::wstring w(MAX_PATH, L'\0');
    for (;;) {
        const DWORD got = ::GetModuleFileNameW(nullptr, w.data(), static_cast<DWORD>(w.size()));
        if (got == 0) {
            ossys::Fail();
            return 0;
        }
        if (got < w.size()) {
            w.resize(got);
            break;
        }
        if (w.size() > 32768) {
            errno = ENAMETOOLONG;
            return 0;
        }
        w.resize(w.size() * 2);
    }
    return OS_CopyPathOut(ossys::Utf8(w), out, size);
}

DWORD OS_GetShortPathName(const char* path, char* out, DWORD size) {
    if (out != nullptr && size > 0) {
        out[0] = '\0';
    }
    if (Bad(path) || OS_FaultCheck(OsOp::Stat)) {
        return 0;
    }
    const std::wstring w = ossys::Wide(OS_ToNativePath(path).c_str());
    const DWORD n = ::GetShortPathNameW(w.c_str(), nullptr, 0);
    if (n == 0) {
        ossys::Fail();
        return 0;
    }
    std::wstring s(n, L'\0');
    const DWORD got = ::GetShortPathNameW(w.c_str(), s.data(), n);
    if (got == 0 || got >= n) {
        ossys::Fail();
        return 0;
    }
    s.resize(got);
    return OS_CopyPathOut(ossys::Utf8(s), out, size);
}

namespace {

// What GetFullPathNameW or GetLongPathNameW (call: input, buffer, its size)
// makes of a path, in a buffer as large as the call asks for. Empty when it
// fails.
template <class CALL> std::wstring PathCall(const std::wstring& in, CALL call) {
    DWORD n = call(in.c_str(), nullptr, 0);
    for (int attempt = 0; n != 0 && attempt < 4; ++attempt) {
        std::wstring w(n, L'\0');
        const DWORD got = call(in.c_str(), w.data(), n);
        if (got != 0 && got < n) {
            w.resize(got);
            return w;
        }
        n = got; // it grew meanwhile
    }
    ossys::Fail();
    return std::wstring();
}

bool EndsWithNoCase(const std::wstring& s, const wchar_t* end) {
    const std::size_t n = std::wcslen(end);
    return s.size() >= n && ::_wcsicmp(s.c_str() + s.size() - n, end) == 0;
}

} // namespace

BOOL OS_GetLongPathName(const char* path, std::string& out) {
    out.clear();
    if (Bad(path) || OS_FaultCheck(OsOp::Stat)) {
        return FALSE;
    }
    const auto full = [](const wchar_t* in, wchar_t* buf, DWORD n) {
        return ::GetFullPathNameW(in, n, buf, nullptr);
    };
    std::wstring w = PathCall(ossys::Wide(OS_ToNativePath(path).c_str()), full);
    // The system drops a name's trailing dots and blanks, and "name::$DATA"
    // is the file itself.
    for (bool changed = true; changed && !w.empty();) {
        changed = false;
        while (!w.empty() && (w.back() == L'.' || w.back() == L' ') && w.size() > 1 &&
               w[w.size() - 2] != L'\\') {
            w.pop_back();
            changed = true;
        }
        if (EndsWithNoCase(w, L"::$DATA")) {
            w.resize(w.size() - 7);
            changed = true;
        }
    }
    if (w.empty()) {
        return FALSE;
    }
    const std::size_t sep = w.find_last_of(L'\\');
    if (sep == std::wstring::npos || sep + 1 == w.size()) {
        out = ossys::Utf8(w); // a drive's root
        return TRUE;
    }
    if (w.find(L':', sep) != std::wstring::npos) {
        errno = EINVAL; // a stream of a file
        return FALSE;
    }
    const auto longer = [](const wchar_t* in, wchar_t* buf, DWORD n) {
        return ::GetLongPathNameW(in, buf, n);
    };
    // The long form of the file; of its folder when it does not exist yet.
    std::wstring l = PathCall(w, longer);
    if (l.empty()) {
        const std::wstring folder = PathCall(w.substr(0, sep + 1), longer);
        l = folder.empty() ? w
                           : folder + (folder.back() == L'\\' ? L"" : L"\\") + w.substr(sep + 1);
    }
    out = ossys::Utf8(l);
    return TRUE;
}

// ---- Moves -----------------------------------------------------------------

namespace {

// Deletes a file even when it is read-only (a temporary copy or a copy
// being taken back carries the source's attributes).
void DeleteCopy(const char* path) {
    ossys::SaveErrno keep;
    if (!ossys::Delete(path) && ::GetLastError() == ERROR_ACCESS_DENIED) {
        ossys::SetAttributes(path, FILE_ATTRIBUTE_NORMAL);
        ossys::Delete(path);
    }
}

// Deletes the source of a finished copy. A read-only source loses that
// attribute first (its copy keeps it); when it still cannot go, it gets the
// attribute back.
bool DeleteSource(const char* path, DWORD attributes) {
    if (ossys::Delete(path)) {
        return true;
    }
    if ((attributes & FILE_ATTRIBUTE_READONLY) == 0 || ::GetLastError() != ERROR_ACCESS_DENIED) {
        return false;
    }
    if (!ossys::SetAttributes(path, attributes & ~static_cast<DWORD>(FILE_ATTRIBUTE_READONLY))) {
        return false;
    }
    if (ossys::Delete(path)) {
        return true;
    }
    ossys::SaveErrno keep;
    ossys::SetAttributes(path, attributes);
    return false;
}

// Opens a fresh temporary file beside dest (same folder, so the same
// volume), named as the file writer names its new files (OS_TempName).
HANDLE CreateTempBeside(const std::string& dest, std::string& tmp) {
    for (int attempt = 0; attempt < 16; ++attempt) {
        tmp = OS_TempName(dest);
        HANDLE h = ossys::Create(tmp.c_str(), GENERIC_WRITE, 0, CREATE_NEW);
        if (h != INVALID_HANDLE_VALUE || ::GetLastError() != ERROR_FILE_EXISTS) {
            return h;
        }
    }
    return INVALID_HANDLE_VALUE;
}

// Copies the bytes, times and attributes of src to a temporary file beside
// dst, flushes it, puts it in place without replacing, and only then removes
// src. Any failure removes the temporary file (and the new copy, when the
// source cannot be removed) and leaves the source whole.
bool MoveByCopy(const std::string& src, const std::string& dst) {
    if (!ossys::CopyBegins()) {
        return false;
    }
    HANDLE in = ossys::Create(src.c_str(), GENERIC_READ, FILE_SHARE_READ, OPEN_EXISTING);
    if (in == INVALID_HANDLE_VALUE) {
        return false;
    }
    BY_HANDLE_FILE_INFORMATION info;
    if (!ossys::FileInfo(in, &info)) {
        ossys::SaveErrno keep;
        ossys::Close(in);
        return false;
    }
    std::string tmp;
    HANDLE out = CreateTempBeside(dst, tmp);
    if (out == INVALID_HANDLE_VALUE) {
        ossys::SaveErrno keep;
        ossys::Close(in);
        return false;
    }
    bool ok = OS_CopyContent(FromHandle(in), FromHandle(out)) != FALSE;
    if (ok) {
        ok = ossys::SetTimes(out, &info.ftCreationTime, &info.ftLastAccessTime,
                             &info.ftLastWriteTime);
    }
    if (ok) {
        ok = ossys::Flush(out);
    }
    {
        ossys::SaveErrno keep;
        ossys::Close(in);
    }
    if (!ossys::Close(out) && ok) {
        ok = false;
    }
    if (ok) {
        ok = ossys::Move(tmp.c_str(), dst.c_str(), 0);
    }
    const DWORD attributes =
        info.dwFileAttributes & (FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN |
                                 FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_ARCHIVE);
    if (!ok) {
        DeleteCopy(tmp.c_str());
        return false;
    }
    if (attributes != 0 && attributes != FILE_ATTRIBUTE_ARCHIVE &&
        !ossys::SetAttributes(dst.c_str(), attributes)) {
        DeleteCopy(dst.c_str());
        return false;
    }
    // The copy is in place and on the disk; now the source may go.
    if (!DeleteSource(src.c_str(), info.dwFileAttributes)) {
        DeleteCopy(dst.c_str()); // one file, at its old place
        return false;
    }
    return true;
}

} // namespace

bool OS_NoPath(const char* path) {
    return Bad(path);
}

OS_ENTRY_KIND OS_GetNativeEntryKind(const std::string& native) {
    WIN32_FILE_ATTRIBUTE_DATA d;
    if (!ossys::Attributes(native.c_str(), &d)) {
        return OS_ENTRY_NONE;
    }
    return IsFolder(d.dwFileAttributes) ? OS_ENTRY_FOLDER : OS_ENTRY_OTHER;
}

BOOL OS_RenameNoReplace(const std::string& src, const std::string& dst) {
    // Without MOVEFILE_REPLACE_EXISTING an existing destination is never
    // replaced, and without MOVEFILE_COPY_ALLOWED a move to another volume
    // fails (ERROR_NOT_SAME_DEVICE) instead of copying in an unsafe order.
    return ossys::Move(src.c_str(), dst.c_str(), 0) ? TRUE : FALSE;
}

BOOL OS_MoveAcrossVolumes(const std::string& src, const std::string& dst, const char* to) {
    (void)to; // the platform's form is the Windows form
    return MoveByCopy(src, dst) ? TRUE : FALSE;
}

OS_ENTRY_KIND OS_GetEntryKind(const char* path) {
    WIN32_FILE_ATTRIBUTE_DATA d;
    if (!AttributesOf(path, &d)) {
        return OS_ENTRY_NONE;
    }
    // A junction or a symbolic link to a folder is not a real folder.
    if (IsFolder(d.dwFileAttributes) && (d.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) == 0) {
        return OS_ENTRY_FOLDER;
    }
    return OS_ENTRY_OTHER;
}

namespace {

// The volume and file index of the file at path (native form), through
// links and junctions.
bool FileIdentity(const std::string& path, BY_HANDLE_FILE_INFORMATION* info) {
    HANDLE h = ossys::Create(path.c_str(), 0, kShareAll, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS);
    if (h == INVALID_HANDLE_VALUE) {
        return false;
    }
    const bool ok = ossys::FileInfo(h, info);
    ossys::SaveErrno keep;
    ossys::Close(h);
    return ok;
}

} // namespace

int OS_CompareFileIdentity(const char* a, const char* b) {
    if (Bad(a) || Bad(b)) {
        return -1;
    }
    BY_HANDLE_FILE_INFORMATION ia;
    BY_HANDLE_FILE_INFORMATION ib;
    if (!FileIdentity(OS_ToNativePath(a), &ia) || !FileIdentity(OS_ToNativePath(b), &ib)) {
        return -1;
    }
    return ia.dwVolumeSerialNumber == ib.dwVolumeSerialNumber &&
                   ia.nFileIndexHigh == ib.nFileIndexHigh && ia.nFileIndexLow == ib.nFileIndexLow
               ? 1
               : 0;
}

// ---- Handles ---------------------------------------------------------------

namespace {

unsigned long long StampOf(const FILETIME& ft) {
    return (static_cast<unsigned long long>(ft.dwHighDateTime) << 32) | ft.dwLowDateTime;
}

// Whether the name (before its first dot) is one Windows takes for a device
// (CON, PRN, AUX, NUL, COM1-9, LPT1-9) on some of its versions.
bool IsDeviceName(const std::string& native) {
    const std::size_t start = native.find_last_of('\\') + 1;
    std::size_t end = native.find('.', start);
    if (end == std::string::npos) {
        end = native.size();
    }
    while (end > start && native[end - 1] == ' ') {
        --end;
    }
    std::string base = native.substr(start, end - start);
    for (char& c : base) {
        c = static_cast<char>(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
    }
    if (base == "CON" || base == "PRN" || base == "AUX" || base == "NUL") {
        return true;
    }
    return base.size() == 4 && (base.compare(0, 3, "COM") == 0 || base.compare(0, 3, "LPT") == 0) &&
           base[3] >= '1' && base[3] <= '9';
}

} // namespace

OS_HFILE OS_OpenRegularFile(const char* path, int mode, OS_FILE_INFO* info) {
    if (Bad(path)) {
        return OS_HFILE_ERROR;
    }
    DWORD access;
    switch (mode) {
    case OS_OPEN_READ:
        access = GENERIC_READ;
        break;
    case OS_OPEN_WRITE:
        access = GENERIC_WRITE;
        break;
    case OS_OPEN_READWRITE:
        access = GENERIC_READ | GENERIC_WRITE;
        break;
    default:
        errno = EINVAL;
        return OS_HFILE_ERROR;
    }
    const std::string n = OS_ToNativePath(path);
    HANDLE h = ossys::Create(n.c_str(), access, kShareAll, OPEN_EXISTING);
    if (h == INVALID_HANDLE_VALUE) {
        // A folder cannot be opened as a file; say so as POSIX does.
        if (::GetLastError() == ERROR_ACCESS_DENIED) {
            WIN32_FILE_ATTRIBUTE_DATA d;
            if (::GetFileAttributesExW(ossys::Wide(n.c_str()).c_str(), GetFileExInfoStandard, &d) &&
                IsFolder(d.dwFileAttributes)) {
                errno = EISDIR;
            }
            ::SetLastError(ERROR_ACCESS_DENIED);
        }
        return OS_HFILE_ERROR;
    }
    // A device or a pipe named like a file (CON, NUL, \\.\pipe\...) is not a
    // file to read.
    if (::GetFileType(h) != FILE_TYPE_DISK) {
        ossys::Close(h);
        errno = EINVAL;
        return OS_HFILE_ERROR;
    }
    if (info != nullptr) {
        BY_HANDLE_FILE_INFORMATION fi;
        if (!ossys::FileInfo(h, &fi)) {
            ossys::SaveErrno keep;
            ossys::Close(h);
            return OS_HFILE_ERROR;
        }
        info->size = static_cast<long long>(
            (static_cast<unsigned long long>(fi.nFileSizeHigh) << 32) | fi.nFileSizeLow);
        info->modified = UnixFromFileTime(fi.ftLastWriteTime);
        info->stamp = StampOf(fi.ftLastWriteTime);
    }
    return FromHandle(h);
}

OS_HFILE OS_OpenListedFile(const char* path) {
    if (Bad(path)) {
        return OS_HFILE_ERROR;
    }
    const std::string n = OS_ToNativePath(path);
    // A name a device answers to is checked as any opening checks it.
    if (IsDeviceName(n)) {
        return OS_OpenRegularFile(path, OS_OPEN_READ, nullptr);
    }
    // The listing said it is a file, its size and its time: the one call
    // that opens it is all.
    HANDLE h = ossys::Create(n.c_str(), GENERIC_READ, kShareAll, OPEN_EXISTING);
    return h == INVALID_HANDLE_VALUE ? OS_HFILE_ERROR : FromHandle(h);
}

BOOL OS_GetFileInfo(const char* path, OS_FILE_INFO* info) {
    WIN32_FILE_ATTRIBUTE_DATA d;
    if (info == nullptr || !FileAttributes(path, &d)) {
        return FALSE;
    }
    info->size = static_cast<long long>((static_cast<unsigned long long>(d.nFileSizeHigh) << 32) |
                                        d.nFileSizeLow);
    info->modified = UnixFromFileTime(d.ftLastWriteTime);
    info->stamp = StampOf(d.ftLastWriteTime);
    return TRUE;
}

OS_HFILE OS_Create(const char* path) {
    if (Bad(path)) {
        return OS_HFILE_ERROR;
    }
    HANDLE h = ossys::Create(OS_ToNativePath(path).c_str(), GENERIC_WRITE,
                             FILE_SHARE_READ | FILE_SHARE_DELETE, CREATE_ALWAYS);
    return h == INVALID_HANDLE_VALUE ? OS_HFILE_ERROR : FromHandle(h);
}

long OS_Read(OS_HFILE h, void* buf, unsigned long n) {
    if (h == OS_HFILE_ERROR || (buf == nullptr && n > 0)) {
        errno = EBADF;
        return -1;
    }
    return ossys::Read(ToHandle(h), buf, n);
}

long OS_ReadPiece(OS_HFILE h, void* buf, unsigned long n) {
    return ossys::Read(ToHandle(h), buf, n);
}

long OS_ReadAt(OS_HFILE h, unsigned long long offset, void* buf, unsigned long n) {
    if (h == OS_HFILE_ERROR || (buf == nullptr && n > 0)) {
        errno = EBADF;
        return -1;
    }
    if (offset > static_cast<unsigned long long>(INT64_MAX)) {
        errno = EINVAL;
        return -1;
    }
    return ossys::ReadAt(ToHandle(h), buf, n, offset);
}

long OS_Write(OS_HFILE h, const void* buf, unsigned long n) {
    if (h == OS_HFILE_ERROR || (buf == nullptr && n > 0)) {
        errno = EBADF;
        return -1;
    }
    if (n == 0) {
        return 0;
    }
    return ossys::WriteAll(ToHandle(h), buf, n);
}

long OS_Seek(OS_HFILE h, long offset, int origin) {
    DWORD method;
    switch (origin) {
    case OS_SEEK_SET:
        method = FILE_BEGIN;
        break;
    case OS_SEEK_CUR:
        method = FILE_CURRENT;
        break;
    case OS_SEEK_END:
        method = FILE_END;
        break;
    default:
        errno = EINVAL;
        return -1;
    }
    LARGE_INTEGER to;
    to.QuadPart = offset;
    LARGE_INTEGER now;
    if (h == OS_HFILE_ERROR || !::SetFilePointerEx(ToHandle(h), to, &now, method)) {
        ossys::Fail();
        return -1;
    }
    if (now.QuadPart > LONG_MAX) {
        errno = EOVERFLOW;
        return -1;
    }
    return static_cast<long>(now.QuadPart);
}

long long OS_GetFileSize(OS_HFILE h) {
    BY_HANDLE_FILE_INFORMATION fi;
    if (h == OS_HFILE_ERROR || !ossys::FileInfo(ToHandle(h), &fi)) {
        return -1;
    }
    return static_cast<long long>((static_cast<unsigned long long>(fi.nFileSizeHigh) << 32) |
                                  fi.nFileSizeLow);
}

BOOL OS_Flush(OS_HFILE h) {
    return h != OS_HFILE_ERROR && ossys::Flush(ToHandle(h)) ? TRUE : FALSE;
}

BOOL OS_Close(OS_HFILE h) {
    return h != OS_HFILE_ERROR && ossys::Close(ToHandle(h)) ? TRUE : FALSE;
}

BOOL OS_StandardErrorIsTerminal() {
    DWORD mode = 0;
    HANDLE err = ::GetStdHandle(STD_ERROR_HANDLE);
    return err != nullptr && err != INVALID_HANDLE_VALUE && ::GetConsoleMode(err, &mode) ? TRUE
                                                                                         : FALSE;
}

BOOL OS_FlushFolder(const char* path) {
    if (Bad(path)) {
        return FALSE;
    }
    HANDLE h = ossys::Create(OS_ToNativePath(path).c_str(), GENERIC_READ | GENERIC_WRITE, kShareAll,
                             OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS);
    if (h == INVALID_HANDLE_VALUE) {
        return FALSE;
    }
    bool ok = !OS_FaultCheck(OsOp::Flush);
    // Where the file system does not flush a folder by its handle, its
    // entries are already kept by its journal.
    if (ok && !::FlushFileBuffers(h)) {
        const DWORD err = ::GetLastError();
        ok = err == ERROR_ACCESS_DENIED || err == ERROR_INVALID_FUNCTION ||
             err == ERROR_INVALID_PARAMETER;
        if (!ok) {
            ossys::Fail();
        }
    }
    ossys::SaveErrno keep;
    ossys::Close(h);
    return ok ? TRUE : FALSE;
}
