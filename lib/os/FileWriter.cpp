// The parts of FileWriter.h that are the same on every platform: the names
// of temporary files, their creation, and a new file's commit and removal
// over the platform halves' calls (FileWriterHalves.h).
#include "lib/os/FileWriter.h"

#include "lib/os/FileWriterHalves.h"
#include "lib/os/Files.h"

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <mutex>
#include <random>

namespace {

// How often a fresh random name is tried before giving up.
constexpr int kTempAttempts = 16;

OS_HFILE CreateTemp(const std::string& target, DWORD flags, std::string& temp) {
    if ((flags & OS_NEWFILE_FIXED_TEMP) != 0) {
        temp = target + OS_TEMP_SUFFIX;
        const OS_ENTRY_KIND left = OS_GetNativeEntryKind(temp);
        if (left == OS_ENTRY_FOLDER) {
            errno = EEXIST; // not ours: a folder is never left by a writer
            return OS_HFILE_ERROR;
        }
        if (left != OS_ENTRY_NONE && !OS_DeleteNativeFile(temp)) {
            return OS_HFILE_ERROR;
        }
        return OS_CreateNewNativeFile(temp);
    }
    for (int attempt = 0; attempt < kTempAttempts; ++attempt) {
        temp = OS_TempName(target);
        const OS_HFILE h = OS_CreateNewNativeFile(temp);
        if (h != OS_HFILE_ERROR || errno != EEXIST) {
            return h;
        }
    }
    return OS_HFILE_ERROR;
}

} // namespace

std::string OS_TempName(const std::string& target) {
    static std::mutex lock;
    static std::mt19937_64 rng(std::random_device{}() ^
                               static_cast<unsigned long long>(
                                   std::chrono::steady_clock::now().time_since_epoch().count()));
    unsigned long long bits = 0;
    {
        std::lock_guard<std::mutex> guard(lock);
        bits = rng();
    }
    char suffix[32];
    std::snprintf(suffix, sizeof suffix, "-%0*llx", static_cast<int>(OS_TEMP_DIGITS),
                  bits & ((1ull << (4 * OS_TEMP_DIGITS)) - 1));
    return target + OS_TEMP_SUFFIX + suffix;
}

OS_HFILE OS_CreateTempFile(const std::string& target, DWORD flags, std::string& temp) {
    const OS_HFILE h = CreateTemp(target, flags, temp);
    if (h == OS_HFILE_ERROR) {
        temp.clear();
    }
    return h;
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
        ok = OS_PutNewFileInPlace(*file) != FALSE;
    }
    if (!ok) {
        const int err = errno;
        OS_AbandonNewFile(file);
        errno = err;
        return FALSE;
    }
    file->temp.clear();
    return TRUE;
}

void OS_AbandonNewFile(OS_NEW_FILE* file) {
    if (file == nullptr) {
        return;
    }
    const int err = errno;
    if (file->h != OS_HFILE_ERROR) {
        OS_Close(file->h);
        file->h = OS_HFILE_ERROR;
    }
    if (!file->temp.empty()) {
        OS_DeleteNativeFile(file->temp);
        file->temp.clear();
    }
    errno = err;
}

BOOL OS_WriteFileReplacing(const char* path, const std::string& bytes, DWORD flags) {
    OS_NEW_FILE file;
    if (!OS_BeginNewFile(path, flags, &file)) {
        return FALSE;
    }
    if (!bytes.empty() &&
        OS_Write(file.h, bytes.data(), static_cast<unsigned long>(bytes.size())) !=
            static_cast<long>(bytes.size())) {
        if (errno == 0) {
            errno = EIO;
        }
        OS_AbandonNewFile(&file);
        return FALSE;
    }
    return OS_CommitNewFile(&file);
}
