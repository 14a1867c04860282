// Consecutive pieces of one memory area.
#include "lib/base/STRINGER.h"

#include "lib/base/DIAG.h"

namespace {
// Hands out pieces of a caller's memory by advancing an offset, with nothing freed or aligned;
// construction must come first.
const char kModule[] = "STRINGER";
}

BOOL STRINGER_Construct(STRINGER* stringer, BYTE* base, DWORD start, DWORD end, DWORD current) {
    if (stringer == nullptr || base == nullptr || !(start < end) || !(start <= current) ||
        !(current < end)) {
        DIAG_PreCondition(nullptr, kModule, __LINE__);
        return 0;
    }
    stringer->pBase = base;
    stringer->dwStart = start;
    stringer->dwEnd = end;
    stringer->dwCurrent = current;
    return 1;
}

BYTE* STRINGER_Alloc(STRINGER* stringer, DWORD n) {
    if (stringer == nullptr) {
        DIAG_PreCondition(nullptr, kModule, __LINE__);
        return nullptr;
    }
    // The order matters: once current is known not to exceed end, the unsigned subtraction cannot
    // wrap. With end 100 and current 90, n = 10 fits and 11 gives null.
    if (stringer->pBase == nullptr || stringer->dwCurrent > stringer->dwEnd ||
        stringer->dwEnd - stringer->dwCurrent < n)
        return nullptr;
    BYTE* p = stringer->pBase + stringer->dwCurrent;
    stringer->dwCurrent += n;
    return p;
}
