// Two modules of texts:
//  - the character functions ("Strings"): bounded copies, searches, white
//    space, number parsing, appending a character; forward scans step by
//    whole characters of the code page (UTF-8 here);
//  - the string pool STRINGS: pieces of memory handed out byte by byte from
//    segments that the pool allocates as it grows and frees all at once.
#pragma once

#include "lib/base/SEGNODE.h"
#include "lib/base/STRINGER.h"
#include "lib/os/Types.h"

// ---- Character functions ("Strings") ----------------------------------------

// Copies as many whole characters of source as fit in size - 1 bytes, then a
// terminator; returns destination. Null pointers or size 0: pre-condition
// report, null.
char* lstrcpymax(char* destination, const char* source, std::size_t size);
// The first occurrence of part in text, or null.
const char* lstrfind(const char* text, const char* part);
// The first character of text whose first byte is c (stepping by
// characters), or null.
const char* lstrfindchar(const char* text, char c);
// The first character that is not a blank, tab, LF, VT, FF or CR.
const char* lstrskipspace(const char* text);
// Parses an optionally negative decimal number of at most 4294967295 after
// white space; 1 and *out set, or 0 and *out untouched.
BOOL lstrtoul(const char* text, LONG* out);
// Appends one byte (or two: a double-byte character with its lead byte in
// the low byte) and a terminator; the buffer must have room. Returns text.
char* lstrappendchar(char* text, UINT c);
// Copies the part of source before the first delimiter, bounded as
// lstrcpymax; returns the delimiter's position in source or null.
const char* lstrcpyupto(char* destination, const char* source, std::size_t size, char delimiter);

// ---- The string pool STRINGS ---------------------------------------------------
//
// Each segment is handed out from just after its header up to
// SEGNODE_HEADER_SIZE bytes before its end, so a piece can be at most
// segment size - 2 * SEGNODE_HEADER_SIZE bytes (16 with 32-bit pointers,
// 32 with 64-bit ones). Reports name the module "STRINGS".

constexpr DWORD STRINGS_MAGIC = 0x53525453; // "STRS"

struct STRINGS {
    DWORD dwMagic;
    DWORD dwSegmentSize;
    STRINGER stringer;  // over the newest segment
    SEGNODE* pSegments; // the chain of segments
    BOOL bShared;
};

// The largest piece a pool with that segment size can hand out.
constexpr DWORD STRINGS_MaxPiece(DWORD segmentSize) {
    return segmentSize > 2 * SEGNODE_HEADER_SIZE ? segmentSize - 2 * SEGNODE_HEADER_SIZE : 0;
}

// Allocates the pool and grows it once (assertion report when that fails).
// Null when the record cannot be allocated.
STRINGS* STRINGS_Construct(DWORD segmentSize, BOOL shared);
STRINGS* STRINGS_Construct(DWORD segmentSize);
// One more segment, which the pool hands out from now on.
BOOL STRINGS_Grow(STRINGS* pool);
// n bytes right after the previous piece, growing once when the newest
// segment is full. A request larger than STRINGS_MaxPiece is refused with a
// pre-condition report (and no growth).
BYTE* STRINGS_Alloc(STRINGS* pool, DWORD n);
// Frees every segment and the record; 1.
BOOL STRINGS_Destruct(STRINGS* pool);
