// A chain of memory segments.
#include "lib/base/SEGNODE.h"

#include "lib/base/DIAG.h"

#include <cstdlib>

namespace {
// Keeps zero-filled segments in a linked chain owned through the caller's head pointer. Allocation
// pushes at the head, the address test follows the links, and freeing pops until the head is null,
// ready for reuse. The head must be null before the first allocation.
const char kModule[] = "SEGNODE";
}

SEGNODE* SEGNODE_Alloc(SEGNODE** chain, DWORD size, BOOL shared) {
    (void)shared;
    if (chain == nullptr || size < SEGNODE_HEADER_SIZE) {
        DIAG_PreCondition(nullptr, kModule, __LINE__);
        return nullptr;
    }
    auto* seg = static_cast<SEGNODE*>(std::calloc(1, size));
    if (seg == nullptr) {
        DIAG_PreCondition(nullptr, kModule, __LINE__);
        return nullptr;
    }
    seg->dwSize = size;
    seg->pNext = *chain;
    *chain = seg;
    return seg;
}

BOOL SEGNODE_Contains(SEGNODE* const* chain, const void* p) {
    if (chain == nullptr) {
        DIAG_PreCondition(nullptr, kModule, __LINE__);
        return 0;
    }
    auto addr = reinterpret_cast<std::uintptr_t>(p);
    for (const SEGNODE* seg = *chain; seg != nullptr; seg = seg->pNext) {
        auto start = reinterpret_cast<std::uintptr_t>(seg);
        // Both bounds are strict: a 64-byte segment at 1000 holds 1001 to 1063.
        if (addr > start && addr < start + seg->dwSize)
            return 1;
    }
    return 0;
}

BOOL SEGNODE_FreeAll(SEGNODE** chain) {
    if (chain == nullptr) {
        DIAG_PreCondition(nullptr, kModule, __LINE__);
        return 0;
    }
    while (*chain != nullptr) {
        // The head moves on before the free, since the link lies in the freed memory.
        SEGNODE* seg = *chain;
        *chain = seg->pNext;
        std::free(seg);
    }
    return 1;
}
