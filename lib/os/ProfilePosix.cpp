// The user profile: a small INI file.
//
// Lines are "[section]", "key=value", comments (";" or "#") and anything
// else, which is kept as it is and otherwise ignored, so a damaged file reads
// as far as it makes sense and is never made worse by a write. Sections and
// keys compare without regard to case; blanks around keys and values are
// dropped, and one pair of double quotes around a value is removed.
#include "lib/os/Profile.h"

#include "lib/os/FileWriter.h"
#include "lib/os/Paths.h"
#include "lib/os/SysPosix.h"
#include "lib/os/Text.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <unistd.h>
#include <vector>

namespace {

std::mutex g_Lock;
std::string g_TestPath;

// Files larger than this are not a profile: they read as empty.
constexpr std::size_t kMaxProfile = 1u << 20;

std::string DefaultPath() {
    // A Wine prefix keeps the profile of its Windows programs where Windows
    // keeps it, in the Windows folder of drive C:.
    const char* prefix = std::getenv("WINEPREFIX");
    if (prefix != nullptr && *prefix != '\0') {
        std::string path(prefix);
        while (path.size() > 1 && path.back() == '/') {
            path.pop_back();
        }
        return path + "/drive_c/windows/win.ini";
    }
    const char* xdg = std::getenv("XDG_CONFIG_HOME");
    std::string base;
    if (xdg != nullptr && *xdg == '/') {
        base = xdg;
    } else {
        const char* home = std::getenv("HOME");
        base = std::string(home != nullptr ? home : "") + "/.config";
    }
    return base + "/VantroHX/win.ini";
}

std::string PathLocked() {
    return g_TestPath.empty() ? DefaultPath() : g_TestPath;
}

bool ReadFile(const std::string& path, std::string& out) {
    out.clear();
    int fd = ossys::Open(path.c_str(), O_RDONLY);
    if (fd < 0) {
        return false;
    }
    struct stat st;
    if (ossys::Fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ossys::Close(fd);
        return false;
    }
    char buf[8192];
    for (;;) {
        long n = ossys::Read(fd, buf, sizeof buf);
        if (n < 0) {
            ossys::Close(fd);
            out.clear();
            return false;
        }
        if (n == 0) {
            break;
        }
        out.append(buf, static_cast<std::size_t>(n));
        if (out.size() > kMaxProfile) {
            ossys::Close(fd);
            out.clear();
            return false;
        }
    }
    ossys::Close(fd);
    return true;
}

std::string Trim(const std::string& s) {
    std::size_t b = 0;
    std::size_t e = s.size();
    while (b < e && (s[b] == ' ' || s[b] == '\t' || s[b] == '\r')) {
        ++b;
    }
    while (e > b && (s[e - 1] == ' ' || s[e - 1] == '\t' || s[e - 1] == '\r')) {
        --e;
    }
    return s.substr(b, e - b);
}

std::vector<std::string> SplitLines(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t nl = text.find('\n', start);
        if (nl == std::string::npos) {
            lines.push_back(text.substr(start));
            break;
        }
        lines.push_back(text.substr(start, nl - start));
        start = nl + 1;
    }
    return lines;
}

// "[name]" -> name; false for other lines.
bool SectionOf(const std::string& line, std::string& name) {
    std::string t = Trim(line);
    if (t.size() < 2 || t[0] != '[') {
        return false;
    }
    std::size_t close = t.find(']');
    if (close == std::string::npos) {
        return false;
    }
    name = Trim(t.substr(1, close - 1));
    return true;
}

// "key=value" -> key, value; false for comments and other lines.
bool KeyOf(const std::string& line, std::string& key, std::string& value) {
    std::string t = Trim(line);
    if (t.empty() || t[0] == ';' || t[0] == '#' || t[0] == '[') {
        return false;
    }
    std::size_t eq = t.find('=');
    if (eq == std::string::npos) {
        return false;
    }
    key = Trim(t.substr(0, eq));
    value = Trim(t.substr(eq + 1));
    if (value.size() >= 2 && value.front() == '"' && value.back() == '"') {
        value = value.substr(1, value.size() - 2);
    }
    return !key.empty();
}

bool SameName(const std::string& a, const char* b) {
    return a.find('\0') == std::string::npos && OS_CompareNoCase(a.c_str(), b) == 0;
}

bool HasLineBreak(const char* s) {
    return std::strpbrk(s, "\r\n") != nullptr;
}

// Writes the whole file through a new file beside it, so that a failed
// write leaves the old profile as it was.
bool WriteFileAtomic(const std::string& path, const std::string& text) {
    std::size_t slash = path.find_last_of('/');
    if (slash != std::string::npos && slash > 0) {
        std::string folder = path.substr(0, slash);
        struct stat st;
        if (ossys::Stat(folder.c_str(), &st) != 0) {
            // One level is created ($XDG_CONFIG_HOME/VantroHX); its parent must exist.
            if (ossys::Mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) {
                return false;
            }
        }
    }
    return OS_WriteFileReplacing(OS_FromNativePath(path.c_str()).c_str(), text) != FALSE;
}

} // namespace

DWORD OS_GetProfileString(const char* section, const char* key, const char* def, char* out,
                          DWORD size) {
    if (out == nullptr || size == 0) {
        return 0;
    }
    std::string value = def != nullptr ? def : "";
    if (section != nullptr && key != nullptr) {
        std::string text;
        std::string path;
        {
            std::lock_guard<std::mutex> guard(g_Lock);
            path = PathLocked();
        }
        if (ReadFile(path, text)) {
            bool inSection = false;
            for (const std::string& line : SplitLines(text)) {
                std::string name, k, v;
                if (SectionOf(line, name)) {
                    inSection = SameName(name, section);
                } else if (inSection && KeyOf(line, k, v) && SameName(k, key)) {
                    value = v;
                    break;
                }
            }
        }
    }
    std::size_t n = std::strlen(value.c_str()); // up to a stray NUL in the file
    if (n > size - 1) {
        n = size - 1;
    }
    std::memcpy(out, value.data(), n);
    out[n] = '\0';
    return static_cast<DWORD>(n);
}

BOOL OS_WriteProfileString(const char* section, const char* key, const char* value) {
    if (section == nullptr || key == nullptr || *section == '\0' || *key == '\0' ||
        value == nullptr || HasLineBreak(section) || HasLineBreak(key) || HasLineBreak(value) ||
        std::strchr(key, '=') != nullptr || std::strchr(section, ']') != nullptr) {
        errno = EINVAL;
        return FALSE;
    }
    std::lock_guard<std::mutex> guard(g_Lock);
    std::string path = PathLocked();
    std::string text;
    if (!ReadFile(path, text)) {
        if (errno != ENOENT) {
            struct stat st;
            if (ossys::Stat(path.c_str(), &st) == 0) {
                return FALSE; // there but unreadable (or too big): leave it alone
            }
        }
        text.clear();
    }
    const std::string eol = text.find("\r\n") != std::string::npos ? "\r\n" : "\n";
    std::vector<std::string> lines = SplitLines(text);
    for (std::string& line : lines) {
        if (!line.empty() && line.back() == '\r') {
            line.pop_back();
        }
    }
    const std::string entry = std::string(key) + "=" + value;
    long sectionAt = -1; // the section's header line
    long lastInSection = -1;
    bool done = false;
    bool inSection = false;
    for (std::size_t i = 0; i < lines.size() && !done; ++i) {
        std::string name, k, v;
        if (SectionOf(lines[i], name)) {
            if (inSection) {
                break; // the section ended without the key
            }
            inSection = SameName(name, section);
            if (inSection) {
                sectionAt = static_cast<long>(i);
                lastInSection = sectionAt;
            }
        } else if (inSection) {
            if (!Trim(lines[i]).empty()) {
                lastInSection = static_cast<long>(i);
            }
            if (KeyOf(lines[i], k, v) && SameName(k, key)) {
                lines[i] = entry;
                done = true;
            }
        }
    }
    if (!done) {
        if (sectionAt >= 0) {
            lines.insert(lines.begin() + lastInSection + 1, entry);
        } else {
            lines.push_back(std::string("[") + section + "]");
            lines.push_back(entry);
        }
    }
    std::string outText;
    for (const std::string& line : lines) {
        outText += line;
        outText += eol;
    }
    return WriteFileAtomic(path, outText) ? TRUE : FALSE;
}

std::string OS_GetProfilePath() {
    std::lock_guard<std::mutex> guard(g_Lock);
    return PathLocked();
}

void OS_SetProfilePathForTests(const std::string& nativePath) {
    std::lock_guard<std::mutex> guard(g_Lock);
    g_TestPath = nativePath;
}
