// Character functions and the string pool.
#include "lib/base/STRINGS.h"

#include "lib/base/DIAG.h"
#include "lib/os/Text.h"

#include <cstdlib>
#include <cstring>

namespace {

// Handles NUL-terminated texts with small stateless functions and hands out memory from a growing
// pool. The text functions report a null pointer and return before reading any text. Constructing
// a pool already grows it once; requests are then served by the stringer over the newest segment,
// and a new segment takes over when that one is full. Pieces are not freed singly: they last until
// the pool is destructed.
const char kStrings[] = "Strings";
const char kPool[] = "STRINGS";

bool IsSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

bool IsPool(const STRINGS* p) {
    return p != nullptr && p->dwMagic == STRINGS_MAGIC;
}

} // namespace

// ---- Character functions -------------------------------------------------------

char* lstrcpymax(char* destination, const char* source, std::size_t size) {
    if (destination == nullptr || source == nullptr || size == 0) {
        DIAG_PreCondition(nullptr, kStrings, __LINE__);
        return nullptr;
    }
    // One byte is kept back for the terminator, so size 1 gives an empty text. The memmove below
    // allows source and destination to overlap.
    std::size_t n = OS_FitLength(source, size - 1);
    std::memmove(destination, source, n);
    destination[n] = '\0';
    return destination;
}

const char* lstrfind(const char* text, const char* part) {
    if (text == nullptr || part == nullptr) {
        DIAG_PreCondition(nullptr, kStrings, __LINE__);
        return nullptr;
    }
    return std::strstr(text, part);
}

const char* lstrfindchar(const char* text, char c) {
    if (text == nullptr) {
        DIAG_PreCondition(nullptr, kStrings, __LINE__);
        return nullptr;
    }
    // Stepping by characters keeps c from matching a later byte of a multi-byte one. The
    // terminator is never matched, so a c of 0 gives null.
    for (const char* p = text; *p != '\0'; p = OS_CharNext(p)) {
        if (*p == c)
            return p;
    }
    return nullptr;
}

const char* lstrskipspace(const char* text) {
    if (text == nullptr) {
        DIAG_PreCondition(nullptr, kStrings, __LINE__);
        return nullptr;
    }
    while (IsSpace(*text))
        ++text;
    return text;
}

BOOL lstrtoul(const char* text, LONG* out) {
    if (text == nullptr || out == nullptr) {
        DIAG_PreCondition(nullptr, kStrings, __LINE__);
        return 0;
    }
    const char* p = lstrskipspace(text);
    bool bMinus = false;
    if (*p == '-') {
        bMinus = true;
        ++p;
    }
    // A digit must come next: a plus sign, or a space after the minus, is refused.
    if (*p < '0' || *p > '9')
        return 0;
    std::uint32_t value = 0;
    while (*p >= '0' && *p <= '9') {
        std::uint32_t digit = static_cast<std::uint32_t>(*p - '0');
        // Tested before multiplying, as the 32-bit value would wrap. At 429496729, digit 5 passes
        // (4294967290 / 10 is 429496729) and gives 4294967295; digit 6 lowers the limit to
        // 429496728 and stops the loop.
        if (value > (0xFFFFFFFFu - digit) / 10)
            break; // this digit would take the value past 4294967295
        value = value * 10 + digit;
        ++p;
    }
    // A digit left over means the loop stopped on overflow. Other trailing text is accepted: 12ab
    // gives 12.
    if (*p >= '0' && *p <= '9')
        return 0;
    // Unsigned negation wraps modulo 2^32: 5 becomes 4294967291, the 32-bit pattern of -5.
    if (bMinus)
        value = 0u - value;
    *out = static_cast<LONG>(value);
    return 1;
}

char* lstrappendchar(char* text, UINT c) {
    if (text == nullptr) {
        DIAG_PreCondition(nullptr, kStrings, __LINE__);
        return nullptr;
    }
    std::size_t n = std::strlen(text);
    // The low byte goes first: 0x4182 appends 0x82, then 0x41. With the terminator, that writes
    // three bytes from the old end on.
    BYTE lead = static_cast<BYTE>(c & 0xFF);
    BYTE trail = static_cast<BYTE>((c >> 8) & 0xFF);
    text[n++] = static_cast<char>(lead);
    if (trail != 0)
        text[n++] = static_cast<char>(trail);
    text[n] = '\0';
    return text;
}

const char* lstrcpyupto(char* destination, const char* source, std::size_t size, char delimiter) {
    if (destination == nullptr || source == nullptr || size == 0) {
        DIAG_PreCondition(nullptr, kStrings, __LINE__);
        return nullptr;
    }
    // Searched before the copy, which may overwrite source when the buffers overlap.
    const char* pDelimiter = lstrfindchar(source, delimiter);
    std::size_t nPart =
        pDelimiter != nullptr ? static_cast<std::size_t>(pDelimiter - source) : std::strlen(source);
    // Whole characters of the part, within size - 1 bytes.
    std::size_t n = 0;
    while (n < nPart) {
        std::size_t len = OS_CharLen(source + n);
        // For key=value with delimiter = and size 3, n stops at 2: ke is copied, yet the returned
        // pointer still marks the delimiter.
        if (n + len > nPart || n + len > size - 1)
            break;
        n += len;
    }
    std::memmove(destination, source, n);
    destination[n] = '\0';
    return pDelimiter;
}

// ---- The string pool -------------------------------------------------------------

STRINGS* STRINGS_Construct(DWORD segmentSize, BOOL shared) {
    auto* p = static_cast<STRINGS*>(std::calloc(1, sizeof(STRINGS)));
    if (p == nullptr) {
        DIAG_PreCondition(nullptr, kPool, __LINE__);
        return nullptr;
    }
    p->dwMagic = STRINGS_MAGIC;
    p->dwSegmentSize = segmentSize;
    p->bShared = shared;
    if (!STRINGS_Grow(p))
        DIAG_Assert(nullptr, kPool, __LINE__);
    return p;
}

STRINGS* STRINGS_Construct(DWORD segmentSize) {
    return STRINGS_Construct(segmentSize, 0);
}

BOOL STRINGS_Grow(STRINGS* pool) {
    if (!IsPool(pool) || STRINGS_MaxPiece(pool->dwSegmentSize) == 0) {
        DIAG_PreCondition(nullptr, kPool, __LINE__);
        return 0;
    }
    SEGNODE* seg = SEGNODE_Alloc(&pool->pSegments, pool->dwSegmentSize, pool->bShared);
    if (seg == nullptr) {
        DIAG_PreCondition(nullptr, kPool, __LINE__);
        return 0;
    }
    // The stringer now covers the new segment only; room left in the previous one is no longer
    // handed out.
    return STRINGER_Construct(&pool->stringer, reinterpret_cast<BYTE*>(seg), SEGNODE_HEADER_SIZE,
                              pool->dwSegmentSize - SEGNODE_HEADER_SIZE, SEGNODE_HEADER_SIZE);
}

BYTE* STRINGS_Alloc(STRINGS* pool, DWORD n) {
    if (!IsPool(pool)) {
        DIAG_PreCondition(nullptr, kPool, __LINE__);
        return nullptr;
    }
    if (n > STRINGS_MaxPiece(pool->dwSegmentSize)) {
        // No segment could ever hold it: growing would only waste one.
        DIAG_PreCondition(nullptr, kPool, __LINE__);
        return nullptr;
    }
    BYTE* p = STRINGER_Alloc(&pool->stringer, n);
    // One retry is enough, since the check above ensures that n fits a fresh segment.
    if (p == nullptr && STRINGS_Grow(pool))
        p = STRINGER_Alloc(&pool->stringer, n);
    return p;
}

BOOL STRINGS_Destruct(STRINGS* pool) {
    if (!IsPool(pool)) {
        DIAG_PreCondition(nullptr, kPool, __LINE__);
        return 0;
    }
    // Segments go first, because the head of their chain lies in the record freed below.
    if (!SEGNODE_FreeAll(&pool->pSegments))
        DIAG_Assert(nullptr, kPool, __LINE__);
    pool->dwMagic = 0;
    std::free(pool);
    return 1;
}
