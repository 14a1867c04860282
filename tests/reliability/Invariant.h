// The invariant of every move the program makes, as the reliability tests
// check it: each plug-in file exists exactly once, in one of the two folders
// (enabled or disabled), at its relative path, with its bytes unchanged; and
// nothing else is there (no temporary file of an interrupted move).
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace reliability {

// Relative path ("sub/x.8bf") -> bytes of every file below a folder; folders
// themselves are not listed.
using FILES = std::map<std::string, std::string>;

inline std::string ReadAll(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

inline FILES Snapshot(const std::filesystem::path& folder) {
    FILES files;
    std::error_code ec;
    if (!std::filesystem::is_directory(folder, ec)) {
        return files;
    }
    for (auto it = std::filesystem::recursive_directory_iterator(folder, ec);
         !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
        if (!it->is_directory()) {
            // Lexically: the walk's paths all start with the folder, and
            // no file needs its real path looked up.
            files[it->path().lexically_relative(folder).generic_string()] = ReadAll(it->path());
        }
    }
    return files;
}

// Both folders of a host, as a pair of snapshots.
struct PLACEMENT {
    FILES enabled;
    FILES disabled;
};

inline PLACEMENT Snapshot(const std::filesystem::path& enabled,
                          const std::filesystem::path& disabled) {
    return PLACEMENT{Snapshot(enabled), Snapshot(disabled)};
}

// The invariant against the files as they were before (both folders
// together). Returns the first fault found, or an empty text.
inline std::string CheckInvariant(const PLACEMENT& before, const PLACEMENT& now) {
    FILES all = before.enabled;
    all.insert(before.disabled.begin(), before.disabled.end());
    for (const FILES* side : {&now.enabled, &now.disabled}) {
        for (const auto& [path, bytes] : *side) {
            (void)bytes;
            if (all.count(path) == 0) {
                return "a file that was not there before: " + path +
                       (side == &now.enabled ? " (enabled side)" : " (disabled side)");
            }
        }
    }
    for (const auto& [path, bytes] : all) {
        const bool e = now.enabled.count(path) != 0;
        const bool d = now.disabled.count(path) != 0;
        if (!e && !d) {
            return "lost: " + path;
        }
        if (e && d) {
            return "in both folders: " + path;
        }
        if ((e ? now.enabled : now.disabled).at(path) != bytes) {
            return "bytes changed: " + path;
        }
    }
    return std::string();
}

// Whether every file of the host lies on the side a set wants: enabled when
// wanted(path) is true.
inline std::string CheckSides(const PLACEMENT& now,
                              const std::function<bool(const std::string&)>& wanted) {
    for (const auto& [path, bytes] : now.enabled) {
        (void)bytes;
        if (!wanted(path)) {
            return "still enabled: " + path;
        }
    }
    for (const auto& [path, bytes] : now.disabled) {
        (void)bytes;
        if (wanted(path)) {
            return "still disabled: " + path;
        }
    }
    return std::string();
}

} // namespace reliability
