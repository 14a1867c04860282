// Files written beside their target and put in place when complete, on Windows.
#include "lib/os/FileWriter.h"

#include "lib/os/Files.h"
#include "lib/os/Paths.h"
#include "lib/os/SysWin32.h"

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <random>

namespace {

constexpr const char* kTempSuffix = ".vhxtmp";

// How often a fresh random name is tried before giving up.
constexpr int kTempAttempts = 16;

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

HANDLE ToHandle(OS_HFILE h) {
    return reinterpret_cast<HANDLE>(static_cast<intptr_t>(h));
}

OS_HFILE FromHandle(HANDLE h) {
    return static_cast<OS_HFILE>(reinterpret_cast<intptr_t>(h));
}

HANDLE CreateExclusive(const std::string& native) {
    return ossys::Create(native.c_str(), GENERIC_WRITE, 0, CREATE_NEW);
}

// Makes the temporary file of target: the fixed name (after removing what a
// killed writer left there), or a fresh random one.
HANDLE CreateTemp(const std::string& target, DWORD flags, std::string& temp) {
    if ((flags & OS_NEWFILE_FIXED_TEMP) != 0) {
        temp = target + kTempSuffix;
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
    static std::mt19937_64 rng(std::random_device{}() ^
                               static_cast<unsigned long long>(::GetCurrentProcessId()));
    for (int attempt = 0; attempt < kTempAttempts; ++attempt) {
        char suffix[32];
        std::snprintf(suffix, sizeof suffix, "-%012llx",
                      static_cast<unsigned long long>(rng() & 0xFFFFFFFFFFFFull));
        temp = target + kTempSuffix + suffix;
        HANDLE h = CreateExclusive(temp);
        if (h != INVALID_HANDLE_VALUE || errno != EEXIST) {
            return h;
        }
    }
    return INVALID_HANDLE_VALUE;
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
    if (file->target.empty() || file->target.back() == '\\') {
        errno = EINVAL;
        return FALSE;
    }
    WIN32_FILE_ATTRIBUTE_DATA old;
    if ((flags & OS_NEWFILE_NO_REPLACE) == 0 && ossys::Attributes(file->target.c_str(), &old)) {
        if ((old.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
            errno = EISDIR;
            return FALSE;
        }
        if ((old.dwFileAttributes & FILE_ATTRIBUTE_READONLY) != 0) {
            errno = EACCES; // a read-only target is not replaced behind its back
            return FALSE;
        }
    }
    HANDLE h = CreateTemp(file->target, flags, file->temp);
    if (h == INVALID_HANDLE_VALUE) {
        file->temp.clear();
        return FALSE;
    }
    file->h = FromHandle(h);
    return TRUE;
}

BOOL OS_CommitNewFile(OS_NEW_FILE* file) {
    if (file == nullptr || file->temp.empty()) {
        errno = EINVAL;
        return FALSE;
    }
    bool ok = true;
    if (file->h != OS_HFILE_ERROR) {
        ok = ossys::Flush(ToHandle(file->h));
        const bool closed = ossys::Close(ToHandle(file->h));
        file->h = OS_HFILE_ERROR;
        ok = ok && closed;
    }
    if (ok) {
        const DWORD how = (file->flags & OS_NEWFILE_NO_REPLACE) != 0
                              ? MOVEFILE_WRITE_THROUGH
                              : MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH;
        ok = ossys::Move(file->temp.c_str(), file->target.c_str(), how);
    }
    if (!ok) {
        SaveErrno keep;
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
    SaveErrno keep;
    if (file->h != OS_HFILE_ERROR) {
        ossys::Close(ToHandle(file->h));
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
    if (!bytes.empty() && ossys::WriteAll(ToHandle(file.h), bytes.data(), bytes.size()) !=
                              static_cast<long>(bytes.size())) {
        if (errno == 0) {
            errno = EIO;
        }
        OS_AbandonNewFile(&file);
        return FALSE;
    }
    return OS_CommitNewFile(&file);
}
