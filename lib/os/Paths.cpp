// Windows-form paths <-> the platform's own.
//
//   Z:\            <->  /
//   Z:\a\b         <->  /a/b
//   a\b            <->  a/b        (relative: separators swapped only)
//   \a\b           ->   /a/b       (rooted without a drive: the root of Z:)
//   C:\x           ->   $WINEPREFIX/dosdevices/c:/x   (~/.wine when unset)
//   Z:a            ->   /a         (a drive-relative path is taken from the root)
// A trailing separator is kept in both directions. On the way back, a path
// below $WINEPREFIX/dosdevices/<x>: becomes <X>:\..., so a drive path makes the
// round trip; every other absolute path gains Z:.
#include "lib/os/Paths.h"

#include <cstdlib>

namespace {

bool IsLetter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

char Lower(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

char Upper(char c) {
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

std::string WinePrefix() {
    const char* prefix = std::getenv("WINEPREFIX");
    if (prefix != nullptr && *prefix != '\0') {
        return prefix;
    }
    const char* home = std::getenv("HOME");
    return std::string(home != nullptr ? home : "") + "/.wine";
}

std::string DosDevices() {
    std::string d = WinePrefix();
    while (d.size() > 1 && d.back() == '/') {
        d.pop_back();
    }
    return d + "/dosdevices/";
}

std::string Slashes(const char* p) {
    std::string s(p);
    for (char& c : s) {
        if (c == '\\') {
            c = '/';
        }
    }
    return s;
}

} // namespace

std::string OS_ToNativePath(const char* winPath) {
    if (winPath == nullptr) {
        return std::string();
    }
    std::string s = Slashes(winPath);
    if (s.size() >= 2 && IsLetter(s[0]) && s[1] == ':') {
        std::string rest = s.substr(2);
        if (rest.empty() || rest[0] != '/') {
            rest.insert(rest.begin(), '/');
        }
        if (Lower(s[0]) == 'z') {
            return rest;
        }
        return DosDevices() + Lower(s[0]) + ":" + rest;
    }
    return s;
}

std::string OS_FromNativePath(const char* nativePath) {
    if (nativePath == nullptr) {
        return std::string();
    }
    std::string s(nativePath);
    std::string drive = "Z:";
    if (!s.empty() && s[0] == '/') {
        std::string dd = DosDevices();
        if (s.size() >= dd.size() + 2 && s.compare(0, dd.size(), dd) == 0 &&
            IsLetter(s[dd.size()]) && s[dd.size() + 1] == ':' &&
            (s.size() == dd.size() + 2 || s[dd.size() + 2] == '/')) {
            drive = std::string(1, Upper(s[dd.size()])) + ":";
            s = s.substr(dd.size() + 2);
            if (s.empty()) {
                s = "/";
            }
        }
    }
    for (char& c : s) {
        if (c == '/') {
            c = '\\';
        }
    }
    if (!s.empty() && s[0] == '\\') {
        return drive + s;
    }
    return s;
}
