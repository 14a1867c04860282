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
#include "lib/os/Text.h"

#include "lib/os/Text.h"

#include <algorithm>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <string_view>

namespace {

bool IsLetter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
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

} // namespace

std::string OS_ToNativePath(const char* winPath) {
    if (winPath == nullptr) {
        return std::string();
    }
    // The one rule is OS_ToNativePathInto's; the text is made in one piece
    // (every file operation of a switch of thousands of plug-ins comes by
    // here), with room for a drive's folder and a separator.
    const bool bOtherDrive =
        IsLetter(winPath[0]) && winPath[1] == ':' && OS_FoldAscii(winPath[0]) != 'z';
    std::string out(std::strlen(winPath) + (bOtherDrive ? DosDevices().size() + 2 : 0) + 2, '\0');
    if (!OS_ToNativePathInto(winPath, out.data(), out.size())) {
        return std::string();
    }
    out.resize(std::strlen(out.c_str()));
    return out;
}

bool OS_ToNativePathInto(const char* winPath, char* out, std::size_t size) {
    if (winPath == nullptr || size == 0) {
        return false;
    }
    std::size_t used = 0;
    const char* rest = winPath;
    if (IsLetter(winPath[0]) && winPath[1] == ':') {
        rest = winPath + 2;
        if (OS_FoldAscii(winPath[0]) != 'z') {
            const std::string prefix = DosDevices() + OS_FoldAscii(winPath[0]) + ":";
            if (prefix.size() >= size) {
                return false;
            }
            std::memcpy(out, prefix.data(), prefix.size());
            used = prefix.size();
        }
        if (rest[0] != '\\' && rest[0] != '/') {
            if (used + 1 >= size) {
                return false;
            }
            out[used++] = '/';
        }
    }
    const std::size_t n = std::strlen(rest);
    if (used + n >= size) {
        return false;
    }
    std::memcpy(out + used, rest, n);
    std::replace(out + used, out + used + n, '\\', '/');
    out[used + n] = '\0';
    return true;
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

bool OS_NativePathHasWindowsForm(const char* nativePath) {
    if (nativePath == nullptr) {
        return false;
    }
    std::string_view rest(nativePath);
    while (!rest.empty()) {
        const std::size_t slash = rest.find('/');
        const std::string_view name = rest.substr(0, slash);
        if (!OS_IsWindowsName(name)) {
            return false;
        }
        if (slash == std::string_view::npos) {
            break;
        }
        rest.remove_prefix(slash + 1);
    }
    return true;
}
