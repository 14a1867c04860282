/*
 * Stores the bytes behind CPooledText, either in the aligned blocks of a CTextPool or in a counted
 * heap block. Assign picks the pool of the current CPooledTextScope if there is one, else the
 * heap. Public assignments make the new text before releasing the old one, so a failed allocation
 * leaves the target as it was. Each pooled text holds its own reference to the pool, which lets
 * the scope drop its reference first.
 */
#include "lib/fw/PooledText.h"

#include <cstring>
#include <new>
#include <ostream>
#include <stdexcept>

namespace {

// Aligned lengths leave the two low bits of their address free for the kind of text.
constexpr std::size_t kTextAlign = alignof(std::uint32_t);

constexpr std::size_t RoundUp(std::size_t n, std::size_t to) {
    // Works only when to is a power of two: RoundUp(10, 4) is 13 with its two low bits cleared,
    // 12.
    return (n + to - 1) & ~(to - 1);
}

} // namespace

// ---- CTextPool ----------------------------------------------------------------

CTextPool* CTextPool::Create() {
    return new CTextPool();
}

CTextPool::~CTextPool() {
    for (Block* b = m_pBlocks; b != nullptr;) {
        // Read first, because the link lies inside the block being freed.
        Block* next = b->pNext;
        ::operator delete (static_cast<void*>(b), std::align_val_t{kBlockSize});
        b = next;
    }
}

const char* CTextPool::Add(const char* p, std::size_t n) {
    // The length is stored in 32 bits; a longer text would have it cut short.
    if (n > 0xFFFFFFFFu) {
        throw std::length_error("CTextPool");
    }
    // A text of 5 bytes needs 4 + 5 + 1 = 10, rounded to 12 so that the next length is aligned
    // too.
    const std::size_t need = RoundUp(sizeof(std::uint32_t) + n + 1, kTextAlign);
    char* out;
    if (need <= m_nFree) {
        out = m_pFree;
        m_pFree += need;
        m_nFree -= need;
    } else {
        out = ReserveInNewBlock(need);
    }
    const auto length = static_cast<std::uint32_t>(n);
    std::memcpy(out, &length, sizeof length);
    char* const text = out + sizeof length;
    // An empty text may come with a null p, which memcpy must not be given.
    if (n != 0) {
        std::memcpy(text, p, n);
    }
    text[n] = '\0';
    return text;
}

char* CTextPool::ReserveInNewBlock(std::size_t need) {
    // A text longer than a quarter of a block gets a block of its own, so
    // that starting a new block never wastes more than a quarter. Either
    // block is aligned to kBlockSize and its texts start in its first
    // kBlockSize bytes, which is how a text finds its pool.
    constexpr std::size_t kHeader = RoundUp(sizeof(Block), kTextAlign);
    // The limit is 16384 bytes, counting length, NUL and rounding: a need of 16384 still goes into
    // a shared block, 16388 does not.
    const bool bOwnBlock = need > kBlockSize / 4;
    const std::size_t size = bOwnBlock ? kHeader + need : kBlockSize;
    auto* b = static_cast<Block*>(::operator new (size, std::align_val_t{kBlockSize}));
    b->pPool = this;
    char* out = reinterpret_cast<char*>(b) + kHeader;
    m_nReserved += size;
    if (bOwnBlock && m_pBlocks != nullptr) {
        // Behind the newest block, which keeps serving the short texts.
        b->pNext = m_pBlocks->pNext;
        m_pBlocks->pNext = b;
    } else {
        // A long text comes here only as the pool's first. Its block has no free bytes, so the
        // next short text starts a new block in front of it.
        b->pNext = m_pBlocks;
        m_pBlocks = b;
        m_pFree = out + need;
        m_nFree = bOwnBlock ? 0 : size - kHeader - need;
    }
    return out;
}

// ---- CPooledText ----------------------------------------------------------------

const CStaticText CPooledText::s_Empty("");

void CPooledText::FreeHeap(HeapHeader* header) noexcept {
    ::operator delete(static_cast<void*>(header));
}

CPooledText& CPooledText::operator=(std::string_view text) {
    // The new bytes are copied before the old ones go: text may view them.
    CPooledText copy(text);
    // The old text moves into copy, whose destructor releases it.
    Swap(copy);
    return *this;
}

void CPooledText::AssignPooled(CTextPool* pool, std::string_view text) {
    // Falls back to Assign, which keeps an empty text as s_Empty and otherwise uses the current
    // scope's pool, if any, or the heap.
    if (pool == nullptr || text.empty()) {
        CPooledText copy;
        copy.Assign(text);
        Swap(copy);
        return;
    }
    // Copied before the old bytes go: text may view them.
    const char* p = pool->Add(text.data(), text.size());
    // Must come before Reset: the old text may hold the last reference to this same pool, and
    // releasing it first would free the new bytes.
    pool->AddRef();
    Reset();
    m_nBits = reinterpret_cast<std::uintptr_t>(p - kLengthBytes) | kPooled;
}

void CPooledText::AssignInPool(CTextPool* pool, std::string_view text) {
    if (text.empty()) {
        return;
    }
    const char* p = pool->Add(text.data(), text.size());
    pool->AddRef();
    m_nBits = reinterpret_cast<std::uintptr_t>(p - kLengthBytes) | kPooled;
}

// Rebuilds the whole text, since other copies may share the present bytes. Building it in a
// separate string lets text be a view of this one.
CPooledText& CPooledText::operator+=(std::string_view text) {
    if (text.empty()) {
        return *this;
    }
    std::string joined;
    joined.reserve(size() + text.size());
    joined.append(view()).append(text);
    return *this = std::string_view(joined);
}

void CPooledText::Assign(std::string_view text) {
    if (text.empty()) {
        return;
    }
    if (text.size() > kMaxLength) {
        throw std::length_error("CPooledText");
    }
    if (CTextPool* pool = s_pScopePool) {
        AssignInPool(pool, text);
        return;
    }
    AssignHeap(text);
}

// Calls AssignHeap directly, as Assign would put the text into the current scope's pool.
void CPooledText::AssignOwn(std::string_view text) {
    CPooledText copy;
    if (!text.empty()) {
        if (text.size() > kMaxLength) {
            throw std::length_error("CPooledText");
        }
        copy.AssignHeap(text);
    }
    Swap(copy);
}

void CPooledText::AssignHeap(std::string_view text) {
    // One allocation holds counter, length, bytes and NUL: "abc" takes 8 + 3 + 1 = 12 bytes.
    void* block = ::operator new(sizeof(HeapHeader) + text.size() + 1);
    auto* header = static_cast<HeapHeader*>(block);
    header->nRefs = 1;
    header->nLength = static_cast<std::uint32_t>(text.size());
    char* p = static_cast<char*>(block) + sizeof(HeapHeader);
    std::memcpy(p, text.data(), text.size());
    p[text.size()] = '\0';
    // Points at the length, not the block's start, so size() and c_str() read each kind of text
    // alike; Heap() steps back to the counter.
    m_nBits = reinterpret_cast<std::uintptr_t>(&header->nLength) | kHeap;
}

// ---- CPooledTextScope ----------------------------------------------------------------

thread_local CTextPool* CPooledText::s_pScopePool = nullptr;

CPooledTextScope::CPooledTextScope()
    : m_pPool(CTextPool::Create()), m_pOuter(CPooledText::s_pScopePool) {
    CPooledText::s_pScopePool = m_pPool;
}

CPooledTextScope::~CPooledTextScope() {
    // Restored before the release, so that s_pScopePool never names a freed pool. Scopes must end
    // in the reverse order of their creation, on the same thread.
    CPooledText::s_pScopePool = m_pOuter;
    m_pPool->Release(); // the texts made meanwhile keep it as long as they live
}

// ---- Joining ----------------------------------------------------------------------

std::string operator+(const CPooledText& a, std::string_view b) {
    std::string s;
    s.reserve(a.size() + b.size());
    return s.append(a.view()).append(b);
}
std::string operator+(const CPooledText& a, const char* b) {
    // Null counts as empty, since a string_view cannot be made from a null pointer.
    return a + std::string_view(b != nullptr ? b : "");
}
std::string operator+(const CPooledText& a, const std::string& b) {
    return a + std::string_view(b);
}
std::string operator+(const CPooledText& a, const CPooledText& b) {
    return a + b.view();
}
std::string operator+(const char* a, const CPooledText& b) {
    std::string s(a != nullptr ? a : "");
    return s.append(b.view());
}
std::string operator+(const std::string& a, const CPooledText& b) {
    std::string s;
    s.reserve(a.size() + b.size());
    return s.append(a).append(b.view());
}
// Appends to the temporary's own buffer, so a chain of + grows one string instead of copying it at
// each step.
std::string operator+(std::string&& a, const CPooledText& b) {
    a.append(b.view());
    return std::move(a);
}

std::ostream& operator<<(std::ostream& os, const CPooledText& text) {
    return os << text.view();
}
