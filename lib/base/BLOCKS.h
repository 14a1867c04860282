// A pool of fixed-size blocks carved from SEGNODE segments.
//
// Free blocks are chained through their first word, so a block holds at
// least a pointer; the block size is rounded up to a multiple of the pointer
// size so that every block is aligned for one. A segment holds
// (segment size - BLOCKS_SEGMENT_OVERHEAD) / block size blocks, laid one
// after another just after the segment header. The overhead is the segment
// header plus one pointer: 12 bytes with 32-bit pointers, 24 with 64-bit
// ones. Reports name the module "BLOCKS".
#pragma once

#include "lib/base/SEGNODE.h"

constexpr DWORD BLOCKS_SEGMENT_OVERHEAD = SEGNODE_HEADER_SIZE + sizeof(void*);
constexpr DWORD BLOCKS_MAX_SEGMENT = 65531;
constexpr DWORD BLOCKS_MAGIC = 0x4B434C42; // "BLCK"

struct BLOCKS {
    DWORD dwMagic;
    DWORD dwBlockSize; // bytes per block (rounded up to the pointer size)
    DWORD dwBlocksPerSegment;
    DWORD dwSegmentSize; // BLOCKS_SEGMENT_OVERHEAD to BLOCKS_MAX_SEGMENT
    BOOL bValidate;      // every free is checked
    void* pFree;         // head of the free chain
    SEGNODE* pSegments;  // head of the segment chain
    BOOL bShared;
};

// The block size as the pool stores it.
constexpr DWORD BLOCKS_RoundedSize(DWORD blockSize) {
    return (blockSize + sizeof(void*) - 1) / sizeof(void*) * sizeof(void*);
}

// Refuses (pre-condition report, null) a segment size outside
// BLOCKS_SEGMENT_OVERHEAD..BLOCKS_MAX_SEGMENT, a block size of 0 or not below
// segment size - BLOCKS_SEGMENT_OVERHEAD. Grows once; a failed growth makes
// an assertion report and the record is still returned.
BLOCKS* BLOCKS_Construct(DWORD blockSize, DWORD segmentSize, BOOL shared);
// One more segment, its blocks pushed on the free chain in address order.
BOOL BLOCKS_Grow(BLOCKS* blocks);
// Pops a free block (growing when there is none); null when nothing is left.
void* BLOCKS_Alloc(BLOCKS* blocks);
// Gives a block back. A pointer that is not the start of a block of one of
// the pool's segments is refused with a pre-condition report.
BOOL BLOCKS_Free(BLOCKS* blocks, void* block);
// Frees every segment and the record; 1.
BOOL BLOCKS_Destruct(BLOCKS* blocks);
