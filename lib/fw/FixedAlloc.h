// Blocks of one size for the objects a program makes by the ten thousand
// (the plug-in records of a master file): taken from chunks of many blocks
// and kept on a free list when given back, so that making and freeing one
// costs a few instructions, and the objects made together lie together.
//
// Memory given back is kept for the next objects of the kind, not returned
// to the system; the allocators of the macros below are never destroyed, so
// that an object of static storage may still be freed at exit. One
// CFixedAlloc is not for several threads at once: the macros give each
// thread its own for the class. An object may be freed on another thread
// than the one that made it (its block then serves that thread's next
// objects; no chunk is ever given back): a document read on one thread can
// be handed to another.
#pragma once

#include <cstddef>

// Under the address sanitizer every object takes the usual heap, so that a
// use after free or a double free still shows.
#if defined(__SANITIZE_ADDRESS__)
#define VHX_FIXED_ALLOC_ENABLED 0
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define VHX_FIXED_ALLOC_ENABLED 0
#endif
#endif
#ifndef VHX_FIXED_ALLOC_ENABLED
#define VHX_FIXED_ALLOC_ENABLED 1
#endif

class CFixedAlloc {
public:
    // Blocks of nSize bytes (at least a pointer's), nPerChunk to a chunk,
    // each aligned to nAlign (a power of two, at most the heap's own).
    CFixedAlloc(std::size_t nSize, std::size_t nPerChunk,
                std::size_t nAlign = alignof(std::max_align_t));
    CFixedAlloc(const CFixedAlloc&) = delete;
    CFixedAlloc& operator=(const CFixedAlloc&) = delete;
    ~CFixedAlloc();

    std::size_t GetBlockSize() const { return m_nSize; }

    void* Alloc() {
        if (m_pFree == nullptr) {
            NewChunk();
        }
        FreeBlock* p = m_pFree;
        m_pFree = p->pNext;
        return p;
    }
    void Free(void* p) {
        if (p != nullptr) {
            auto* block = static_cast<FreeBlock*>(p);
            block->pNext = m_pFree;
            m_pFree = block;
        }
    }

private:
    struct FreeBlock {
        FreeBlock* pNext;
    };
    struct Chunk {
        Chunk* pNext;
    };
    void NewChunk();

    std::size_t m_nSize;
    std::size_t m_nPerChunk;
    FreeBlock* m_pFree = nullptr;
    Chunk* m_pChunks = nullptr;
};

// In a class: objects of exactly the class go through one CFixedAlloc;
// objects of a larger derived class through the usual heap.
#define DECLARE_FIXED_ALLOC(class_name)                                                            \
public:                                                                                            \
    static void* operator new(std::size_t size);                                                   \
    static void operator delete(void* p, std::size_t size) noexcept;                               \
                                                                                                   \
private:                                                                                           \
    static CFixedAlloc& FixedAlloc();

#define IMPLEMENT_FIXED_ALLOC(class_name, per_chunk)                                               \
    CFixedAlloc& class_name::FixedAlloc() {                                                        \
        thread_local CFixedAlloc* s_pAlloc =                                                       \
            new CFixedAlloc(sizeof(class_name), per_chunk, alignof(class_name));                   \
        return *s_pAlloc;                                                                          \
    }                                                                                              \
    void* class_name::operator new(std::size_t size) {                                             \
        return VHX_FIXED_ALLOC_ENABLED && size == sizeof(class_name) ? FixedAlloc().Alloc()        \
                                                                     : ::operator new(size);       \
    }                                                                                              \
    void class_name::operator delete(void* p, std::size_t size) noexcept {                         \
        if (VHX_FIXED_ALLOC_ENABLED && size == sizeof(class_name)) {                               \
            FixedAlloc().Free(p);                                                                  \
        } else {                                                                                   \
            ::operator delete(p);                                                                  \
        }                                                                                          \
    }
