// Consecutive pieces of one memory area, handed out by a moving offset.
// Reports name the module "STRINGER".
#pragma once

#include "lib/os/Types.h"

struct STRINGER {
    BYTE* pBase;     // the area
    DWORD dwStart;   // first offset handed out
    DWORD dwEnd;     // offset just after the last usable byte
    DWORD dwCurrent; // offset of the next piece
};

// Requires start < end and start <= current < end (pre-condition report and
// 0 otherwise); sets the four fields; 1.
BOOL STRINGER_Construct(STRINGER* stringer, BYTE* base, DWORD start, DWORD end, DWORD current);
// [base + current, base + current + n) when end - current >= n, advancing
// current by n; otherwise null (no report).
BYTE* STRINGER_Alloc(STRINGER* stringer, DWORD n);
