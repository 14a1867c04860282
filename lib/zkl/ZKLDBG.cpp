// Verification reports.
#include "lib/zkl/ZKLDBG.h"

#include "lib/base/DIAG.h"
#include "lib/base/PATHNAME.h"
#include "lib/base/STRINGS.h"
#include "lib/os/Debug.h"
#include "lib/os/Files.h"
#include "lib/os/Thread.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

namespace {
char s_szPrefix[PATHNAME_SIZE] = "";
}

void ZKLTrace(const char* format, ...) {
    char szBuffer[512];
    int nBuf = std::snprintf(szBuffer, sizeof(szBuffer), "%s[%08x]:", s_szPrefix,
                             static_cast<unsigned>(OS_GetCurrentThreadId()));
    if (nBuf < 0) {
        nBuf = 0;
        szBuffer[0] = '\0';
    }
    if (format != nullptr && static_cast<std::size_t>(nBuf) < sizeof(szBuffer)) {
        va_list args;
        va_start(args, format);
        int nText = std::vsnprintf(szBuffer + nBuf, sizeof(szBuffer) - nBuf, format, args);
        va_end(args);
        if (nText > 0)
            nBuf += nText;
    }
    if (!(static_cast<std::size_t>(nBuf) < sizeof(szBuffer)))
        DIAG_Assert("nBuf < sizeof(szBuffer)", "ZKLDBG", __LINE__);
    OS_OutputDebugString(szBuffer);
}

BOOL ZKL_Check(BOOL ok, const char* format, const char* file, int line, const char* expression) {
    if (!ok)
        ZKLTrace(format, file, line, expression);
    return ok ? 1 : 0;
}

void ZKL_SetPrefix(const char* prefix) {
    lstrcpymax(s_szPrefix, prefix != nullptr ? prefix : "", sizeof(s_szPrefix));
}

const char* ZKL_GetPrefix() {
    return s_szPrefix;
}

BOOL ZKL_SetPrefixFromModule() {
    PATHNAME szModule = "";
    if (OS_GetModuleFileName(szModule, sizeof(szModule)) == 0)
        return 0;
    PATHNAME szName;
    PATHNAME_GetFileName(szModule, szName);
    char sz[PATHNAME_SIZE + 2];
    std::snprintf(sz, sizeof(sz), "%s: ", szName);
    ZKL_SetPrefix(sz);
    return 1;
}

void ZKL_ResetPrefixForTests() {
    s_szPrefix[0] = '\0';
}
