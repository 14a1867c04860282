/*
 * Carves each chunk from the heap into blocks for the free list that Alloc pops and Free pushes;
 * the chunk list serves only the destructor.
 */
#include "lib/fw/FixedAlloc.h"

#include <new>

namespace {

constexpr std::size_t kAlign = alignof(std::max_align_t);

// RoundUp(20, 8) is 27 / 8 * 8 = 24; a multiple stays as it is.
std::size_t RoundUp(std::size_t n, std::size_t align = kAlign) {
    return (n + align - 1) / align * align;
}

} // namespace

CFixedAlloc::CFixedAlloc(std::size_t nSize, std::size_t nPerChunk, std::size_t nAlign)
    : m_nSize(RoundUp(nSize < sizeof(FreeBlock) ? sizeof(FreeBlock) : nSize,
                      nAlign < alignof(FreeBlock) ? alignof(FreeBlock)
                      : nAlign > kAlign           ? kAlign
                                                  : nAlign)),
      m_nPerChunk(nPerChunk != 0 ? nPerChunk : 1) {}

// Blocks still in use die with their chunks, and no object's destructor runs.
CFixedAlloc::~CFixedAlloc() {
    for (Chunk* c = m_pChunks; c != nullptr;) {
        Chunk* next = c->pNext;
        ::operator delete(static_cast<void*>(c));
        c = next;
    }
}

void CFixedAlloc::NewChunk() {
    // The padded header keeps the first block aligned for any nAlign the constructor accepts.
    const std::size_t header = RoundUp(sizeof(Chunk));
    // If this throws, both lists are still unchanged.
    auto* chunk = static_cast<Chunk*>(::operator new(header + m_nSize * m_nPerChunk));
    chunk->pNext = m_pChunks;
    m_pChunks = chunk;
    // The blocks go on the free list in address order, so that objects made
    // one after the other follow each other in memory.
    char* first = reinterpret_cast<char*>(chunk) + header;
    for (std::size_t i = m_nPerChunk; i-- > 0;) {
        auto* block = reinterpret_cast<FreeBlock*>(first + i * m_nSize);
        block->pNext = m_pFree;
        m_pFree = block;
    }
}
