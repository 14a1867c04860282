// The parts of Find.h that are the same on every platform: the wildcard
// rule of directory enumeration, the plain search over the one with
// options, the splitting of a pattern and the first entry of a search, the
// sub-folders of a folder, and the names passed over.
#include "lib/os/Find.h"

#include "lib/os/Debug.h"
#include "lib/os/Text.h"

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

namespace {

std::atomic<unsigned long long> g_nPassedOver{0};
thread_local OS_PASSED_OVER_LISTENER t_pListener = nullptr;
thread_local void* t_pListenerContext = nullptr;

} // namespace

void OS_FindSetPassedOverListener(OS_PASSED_OVER_LISTENER listener, void* context) {
    t_pListener = listener;
    t_pListenerContext = context;
}

void OS_FindReportPassedOver(const std::string& folder, const char* name) {
    ++g_nPassedOver;
    if (t_pListener != nullptr) {
        t_pListener(t_pListenerContext, folder, name);
    }
    std::string line = "OS_FindNext: passed over a name that Windows cannot hold: " + folder;
    if (!line.empty() && line.back() != '/' && line.back() != '\\') {
        line += '/';
    }
    for (const char* p = name; *p != '\0'; ++p) {
        const auto b = static_cast<unsigned char>(*p);
        if (b < 0x20 || b == 0x7F) {
            char hex[8];
            std::snprintf(hex, sizeof hex, "\\x%02X", b);
            line += hex;
        } else {
            line += *p;
        }
    }
    line = OS_TextReplaceInvalid(line) + "\n";
    OS_OutputDebugString(line.c_str());
}

unsigned long long OS_FindPassedOverCount() {
    return g_nPassedOver.load();
}

bool OS_FindSplitPattern(const char* pattern, const OS_FIND_DATA* data, std::string& folder,
                         std::string& wildcard) {
    if (pattern == nullptr || *pattern == '\0' || data == nullptr) {
        errno = EINVAL;
        return false;
    }
    const std::string p(pattern);
    const std::size_t sep = p.find_last_of("\\/");
    if (sep != std::string::npos) {
        folder = p.substr(0, sep + 1);
    } else if (p.size() >= 2 && p[1] == ':') {
        folder = p.substr(0, 2);
    } else {
        folder.clear();
    }
    wildcard = p.substr(folder.size());
    if (wildcard.empty()) {
        errno = ENOENT;
        return false;
    }
    return true;
}

std::vector<std::string> OS_FindSubFolders(const char* pattern) {
    std::vector<std::string> names;
    OS_FIND_DATA data;
    OS_HFIND h = OS_FindFirstEx(pattern, &data, OS_FIND_BASIC);
    if (h == nullptr) {
        return names;
    }
    do {
        if ((data.attributes & OS_ATTR_DIRECTORY) != 0 && std::strcmp(data.name, ".") != 0 &&
            std::strcmp(data.name, "..") != 0) {
            names.emplace_back(data.name);
        }
    } while (OS_FindNext(h, &data));
    OS_FindClose(h);
    return names;
}

OS_HFIND OS_FindFirstEntry(OS_HFIND h, OS_FIND_DATA* data) {
    if (!OS_FindAdvance(h, data)) {
        const int err = errno != 0 ? errno : ENOENT;
        OS_FindClose(h);
        errno = err;
        return nullptr;
    }
    return h;
}

BOOL OS_WildcardMatch(const char* pattern, const char* name) {
    if (pattern == nullptr || name == nullptr) {
        return FALSE;
    }
    // "*" and "*.*" match every name (a dot followed only by stars matches
    // the end of a name without a dot); a walk of a folder asks this of
    // every entry.
    if (std::strcmp(pattern, "*") == 0 || std::strcmp(pattern, "*.*") == 0) {
        return TRUE;
    }
    const std::size_t P = std::strlen(pattern);
    const std::size_t N = std::strlen(name);
    const bool nameHasDot = std::strchr(name, '.') != nullptr;
    // next[j]: pattern[i+1..] matches name[j..]; cur[j]: pattern[i..] matches name[j..].
    std::vector<char> next(N + 1, 0);
    std::vector<char> cur(N + 1, 0);
    next[N] = 1;
    // Whether pattern[i..] is all stars, for the end-of-name rule of '.'.
    bool restStars = true;
    for (std::size_t i = P; i-- > 0;) {
        const char c = pattern[i];
        for (std::size_t j = N + 1; j-- > 0;) {
            bool m;
            if (c == '*') {
                m = next[j] != 0 || (j < N && cur[j + 1] != 0);
            } else if (j == N) {
                // A dot followed only by stars matches the end of a name
                // without a dot: "*.*" matches "README", "a.*" matches "a",
                // "*." matches the names without an extension.
                m = c == '.' && restStars && !nameHasDot;
            } else if (c == '?') {
                // One whole character (a UTF-8 sequence is one character).
                m = next[j + OS_CharLen(name + j)] != 0;
            } else {
                m = OS_FoldAscii(c) == OS_FoldAscii(name[j]) && next[j + 1] != 0;
            }
            cur[j] = m ? 1 : 0;
        }
        restStars = restStars && c == '*';
        cur.swap(next);
    }
    return next[0] != 0 ? TRUE : FALSE;
}

OS_HFIND OS_FindFirst(const char* pattern, OS_FIND_DATA* data) {
    return OS_FindFirstEx(pattern, data, 0);
}

const char* OS_FindNextDot(int& dots, const std::string& wildcard) {
    while (dots < 2) {
        const char* name = dots == 0 ? "." : "..";
        ++dots;
        if (OS_WildcardMatch(wildcard.c_str(), name)) {
            return name;
        }
    }
    return nullptr;
}

bool OS_FindListedNameWanted(const std::string& folder, const std::string& wildcard,
                             const char* name) {
    if (std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0) {
        return false;
    }
    // A name that does not fit the record cannot be used by the program.
    const std::size_t n = std::strlen(name);
    if (n == 0 || n > static_cast<std::size_t>(OS_MAX_PATH) - 1) {
        return false;
    }
    // In the Windows form a backslash would split the name (a folder named
    // "..\..\x" would lead out of the tree) and the other characters cannot
    // be expressed: the program never sees the entry. Windows itself lists
    // none, but Wine lists the names of the Linux file system as they are
    // ("Blur: Soft.8bf", "x\\y.8bf").
    if (!OS_IsWindowsName(name)) {
        OS_FindReportPassedOver(folder, name);
        return false;
    }
    return OS_WildcardMatch(wildcard.c_str(), name) != FALSE;
}

BOOL OS_FindNext(OS_HFIND h, OS_FIND_DATA* data) {
    if (h == nullptr || data == nullptr) {
        errno = EINVAL;
        return FALSE;
    }
    if (!OS_FindAdvance(h, data)) {
        if (errno == 0) {
            errno = ENOENT; // no more files
        }
        return FALSE;
    }
    return TRUE;
}
