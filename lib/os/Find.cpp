// The parts of Find.h that are the same on every platform: the wildcard
// rule of directory enumeration, the plain search over the one with
// options, and the names passed over.
#include "lib/os/Find.h"

#include "lib/os/Debug.h"
#include "lib/os/Text.h"

#include <atomic>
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
