// std::filesystem paths from and to the program's UTF-8 texts (paths in the
// platform's form). A path made from a narrow string, and a path's string(),
// go through the ANSI code page on Windows, where a name that code page
// cannot hold becomes another name (another file, or none); these go through
// char8_t, which is UTF-8 on every platform. Code that uses std::filesystem
// makes and reads its paths with these only.
#pragma once

#include <filesystem>
#include <string>

inline std::filesystem::path OS_FsPath(const std::string& nativeUtf8) {
    return std::filesystem::path(std::u8string(nativeUtf8.begin(), nativeUtf8.end()));
}

inline std::string OS_FsText(const std::filesystem::path& path) {
    const std::u8string text = path.u8string();
    return std::string(text.begin(), text.end());
}
