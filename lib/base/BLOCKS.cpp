// A pool of fixed-size blocks.
#include "lib/base/BLOCKS.h"

#include "lib/base/DIAG.h"

#include <cstdlib>

namespace {

const char kModule[] = "BLOCKS";

bool IsBlocks(const BLOCKS* p) {
    return p != nullptr && p->dwMagic == BLOCKS_MAGIC;
}

void Push(BLOCKS* blocks, void* block) {
    *static_cast<void**>(block) = blocks->pFree;
    blocks->pFree = block;
}

} // namespace

BLOCKS* BLOCKS_Construct(DWORD blockSize, DWORD segmentSize, BOOL shared) {
    if (segmentSize < BLOCKS_SEGMENT_OVERHEAD || segmentSize > BLOCKS_MAX_SEGMENT) {
        DIAG_PreCondition(nullptr, kModule, __LINE__);
        return nullptr;
    }
    DWORD dwBlock = BLOCKS_RoundedSize(blockSize);
    if (dwBlock == 0 || dwBlock >= segmentSize - BLOCKS_SEGMENT_OVERHEAD) {
        DIAG_PreCondition(nullptr, kModule, __LINE__);
        return nullptr;
    }
    auto* p = static_cast<BLOCKS*>(std::calloc(1, sizeof(BLOCKS)));
    if (p == nullptr) {
        DIAG_PreCondition(nullptr, kModule, __LINE__);
        return nullptr;
    }
    p->dwMagic = BLOCKS_MAGIC;
    p->dwBlockSize = dwBlock;
    p->dwBlocksPerSegment = (segmentSize - BLOCKS_SEGMENT_OVERHEAD) / dwBlock;
    p->dwSegmentSize = segmentSize;
    p->bValidate = 1;
    p->bShared = shared;
    if (!BLOCKS_Grow(p))
        DIAG_Assert(nullptr, kModule, __LINE__);
    return p;
}

BOOL BLOCKS_Grow(BLOCKS* blocks) {
    if (!IsBlocks(blocks)) {
        DIAG_PreCondition(nullptr, kModule, __LINE__);
        return 0;
    }
    SEGNODE* seg = SEGNODE_Alloc(&blocks->pSegments, blocks->dwSegmentSize, blocks->bShared);
    if (seg == nullptr) {
        DIAG_PreCondition(nullptr, kModule, __LINE__);
        return 0;
    }
    BYTE* data = SEGNODE_Data(seg);
    for (DWORD i = 0; i < blocks->dwBlocksPerSegment; ++i)
        Push(blocks, data + static_cast<std::size_t>(i) * blocks->dwBlockSize);
    return 1;
}

void* BLOCKS_Alloc(BLOCKS* blocks) {
    if (!IsBlocks(blocks)) {
        DIAG_PreCondition(nullptr, kModule, __LINE__);
        return nullptr;
    }
    if (blocks->pFree == nullptr)
        BLOCKS_Grow(blocks);
    if (blocks->pFree == nullptr) {
        DIAG_PreCondition(nullptr, kModule, __LINE__);
        return nullptr;
    }
    void* block = blocks->pFree;
    blocks->pFree = *static_cast<void**>(block);
    return block;
}

BOOL BLOCKS_Free(BLOCKS* blocks, void* block) {
    if (!IsBlocks(blocks) || block == nullptr) {
        DIAG_PreCondition(nullptr, kModule, __LINE__);
        return 0;
    }
    if (blocks->bValidate) {
        // The block must be the start of one of the blocks of a segment.
        bool bFound = false;
        auto addr = reinterpret_cast<std::uintptr_t>(block);
        for (SEGNODE* seg = blocks->pSegments; seg != nullptr && !bFound; seg = seg->pNext) {
            auto first = reinterpret_cast<std::uintptr_t>(SEGNODE_Data(seg));
            auto end = first + static_cast<std::uintptr_t>(blocks->dwBlocksPerSegment) *
                                   blocks->dwBlockSize;
            bFound = addr >= first && addr + blocks->dwBlockSize <= end &&
                     (addr - first) % blocks->dwBlockSize == 0;
        }
        if (!bFound) {
            DIAG_PreCondition(nullptr, kModule, __LINE__);
            return 0;
        }
    }
    Push(blocks, block);
    return 1;
}

BOOL BLOCKS_Destruct(BLOCKS* blocks) {
    if (!IsBlocks(blocks)) {
        DIAG_PreCondition(nullptr, kModule, __LINE__);
        return 0;
    }
    if (!SEGNODE_FreeAll(&blocks->pSegments))
        DIAG_Assert(nullptr, kModule, __LINE__);
    blocks->dwMagic = 0;
    std::free(blocks);
    return 1;
}
