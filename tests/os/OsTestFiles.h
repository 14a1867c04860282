// File set-up for the lib/os tests on both platforms.
#pragma once

#include <chrono>
#include <filesystem>

// Sets a file's last-write time (seconds since 1970, UTC).
inline void SetWriteTime(const std::filesystem::path& p, long long unixSeconds) {
    std::filesystem::last_write_time(p, std::chrono::file_clock::from_sys(std::chrono::sys_seconds{
                                            std::chrono::seconds{unixSeconds}}));
}

// Read-only (POSIX: no write permission; Windows: the read-only attribute), and back.
inline void SetReadOnly(const std::filesystem::path& p, bool readOnly) {
    namespace fs = std::filesystem;
    fs::permissions(p, fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                    readOnly ? fs::perm_options::remove : fs::perm_options::add);
}
