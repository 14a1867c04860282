// A chain of large zero-filled memory segments, pushed and popped at the head.
//
// Each segment starts with its header (the link to the next segment and the
// segment's size in bytes); the usable bytes follow it. The header is
// SEGNODE_HEADER_SIZE bytes: 8 with 32-bit pointers, 16 with 64-bit ones.
// Reports name the module "SEGNODE".
#pragma once

#include "lib/os/Types.h"

struct SEGNODE {
    SEGNODE* pNext; // the next segment of the chain
    DWORD dwSize;   // bytes of the whole segment, header included
};

constexpr DWORD SEGNODE_HEADER_SIZE = static_cast<DWORD>(sizeof(SEGNODE));

// Allocates a zero-filled segment of size bytes (header included) and pushes
// it on *chain. The shared flag is kept for callers; memory is private to the
// process here. Null with a pre-condition report on failure (or a size that
// does not hold the header).
SEGNODE* SEGNODE_Alloc(SEGNODE** chain, DWORD size, BOOL shared);
// The pointer lies inside a segment of the chain: above its start and below
// start + size.
BOOL SEGNODE_Contains(SEGNODE* const* chain, const void* p);
// Pops and frees every segment; 1.
BOOL SEGNODE_FreeAll(SEGNODE** chain);
// The usable bytes of a segment (just after its header).
inline BYTE* SEGNODE_Data(SEGNODE* seg) {
    return reinterpret_cast<BYTE*>(seg) + sizeof(SEGNODE);
}
