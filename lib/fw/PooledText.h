// Texts that many objects read together can share: a CTextPool holds the
// bytes of many texts in a few large blocks, and a CPooledText is a text of
// a pool, a text of its own on the heap, or a text of the program's own
// tables.
//
// Loading a master file of tens of thousands of records makes several texts
// a record; with a heap block each, the load is mostly the allocator's work,
// and with a pointer, a length and a pool pointer each, the records are
// mostly their texts' bookkeeping. A CPooledText is one word: the address of
// its text's length (four bytes, then the bytes and a NUL), with the kind of
// text in its two low bits:
//   - a pool's text: the pool is found from the block the text sits in
//     (blocks are aligned to their size), and each text keeps the pool alive
//     by a reference: a pool is freed when its last text goes, so a view can
//     never outlive its bytes, whichever way texts are copied, moved or kept;
//   - a heap text: its own block, with a count of the texts that share it
//     (a copy shares it);
//   - a static text (CStaticText, a table's, which lives as long as the
//     program): copied as it is, never freed. The empty text is one.
//
// A CPooledText reads like a const std::string (c_str, size, comparisons,
// concatenation, a view); assigning a new value to it gives it a heap text
// (or a text of the current CPooledTextScope's pool). Its bytes always end
// with a NUL. Reference counts are not atomic: texts and pools belong to one
// thread at a time, as the documents that hold them.
//
// Classes:
//   CPooledText       a text kept in a pool
//   CTextPool         the blocks the texts live in
//   CPooledTextScope  a burst of texts in one new pool
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <iosfwd>
#include <string>
#include <string_view>

// A text of a table of the program, in the form a CPooledText views: its
// length, then its bytes and a NUL. Only for objects of static storage
// (constexpr tables): texts made from it never free or count it.
struct CStaticText {
    static constexpr std::size_t kMaxLength = 59;
    constexpr CStaticText(const char* text) : nLength(0), szText{} {
        while (text[nLength] != '\0' && nLength < kMaxLength) {
            szText[nLength] = text[nLength];
            ++nLength;
        }
    }
    constexpr const char* c_str() const { return szText; }
    constexpr std::string_view view() const { return std::string_view(szText, nLength); }

    std::uint32_t nLength;
    char szText[kMaxLength + 1];
};

class CTextPool {
public:
    CTextPool(const CTextPool&) = delete;
    CTextPool& operator=(const CTextPool&) = delete;

    // A new, empty pool with one reference (the caller's).
    static CTextPool* Create();
    void AddRef() { ++m_nRefs; }
    // Drops one reference; the last one frees the pool and its blocks.
    void Release() {
        if (--m_nRefs == 0) {
            delete this;
        }
    }

    // Copies n bytes and a NUL into the pool, after their length; the copy
    // stays where it is for the pool's life. The bytes' address.
    const char* Add(const char* p, std::size_t n);

    // Bytes held in blocks (for tests and measurements).
    std::size_t GetReservedBytes() const { return m_nReserved; }
    std::size_t GetRefCount() const { return m_nRefs; }

    // Blocks are aligned to this size: a text's block, and so its pool, is
    // found from the text's address.
    static constexpr std::size_t kBlockSize = 64 * 1024;

private:
    friend class CPooledText;
    CTextPool() = default;
    ~CTextPool();
    char* ReserveInNewBlock(std::size_t n);

    struct Block {
        CTextPool* pPool;
        Block* pNext;
        bool bStandard; // kBlockSize bytes (else a long text's own)
        // The texts follow the header.
    };
    static CTextPool* PoolOf(const void* text) {
        const auto address = reinterpret_cast<std::uintptr_t>(text);
        return reinterpret_cast<const Block*>(address & ~(kBlockSize - 1))->pPool;
    }

    std::size_t m_nRefs = 1;
    Block* m_pBlocks = nullptr; // newest first
    char* m_pFree = nullptr;    // next free byte of the newest block
    std::size_t m_nFree = 0;    // free bytes there
    std::size_t m_nReserved = 0;
};

class CPooledText {
public:
    CPooledText() noexcept : m_nBits(EmptyBits()) {}
    CPooledText(const char* text) : m_nBits(EmptyBits()) {
        Assign(text != nullptr ? std::string_view(text) : "");
    }
    CPooledText(std::string_view text) : m_nBits(EmptyBits()) { Assign(text); }
    CPooledText(const std::string& text) : m_nBits(EmptyBits()) { Assign(std::string_view(text)); }
    // A view of a table's text (see CStaticText).
    explicit CPooledText(const CStaticText& text) noexcept
        : m_nBits(reinterpret_cast<std::uintptr_t>(&text.nLength) | kStatic) {}
    CPooledText(const CPooledText& other) noexcept : m_nBits(other.m_nBits) { Share(); }
    CPooledText(CPooledText&& other) noexcept : m_nBits(other.m_nBits) {
        other.m_nBits = EmptyBits();
    }
    ~CPooledText() { Reset(); }

    CPooledText& operator=(const CPooledText& other) noexcept {
        if (m_nBits != other.m_nBits) {
            CPooledText copy(other);
            Swap(copy);
        }
        return *this;
    }
    CPooledText& operator=(CPooledText&& other) noexcept {
        if (this != &other) {
            CPooledText taken(std::move(other));
            Swap(taken);
        }
        return *this;
    }
    CPooledText& operator=(const char* text) {
        return *this = std::string_view(text != nullptr ? text : "");
    }
    CPooledText& operator=(const std::string& text) { return *this = std::string_view(text); }
    CPooledText& operator=(std::string_view text);

    // A copy of text in pool (a heap text when pool is null); the text takes
    // a reference to the pool.
    void AssignPooled(CTextPool* pool, std::string_view text);
    // A heap text whatever CPooledTextScope is current (for a text kept
    // longer than the scope's burst of texts).
    void AssignOwn(std::string_view text);

    CPooledText& operator+=(std::string_view text);

    const char* c_str() const { return reinterpret_cast<const char*>(Address() + kLengthBytes); }
    const char* data() const { return c_str(); }
    std::size_t size() const { return *reinterpret_cast<const std::uint32_t*>(Address()); }
    std::size_t length() const { return size(); }
    bool empty() const { return size() == 0; }
    void clear() {
        Reset();
        m_nBits = EmptyBits();
    }
    char operator[](std::size_t i) const { return c_str()[i]; }
    char front() const { return c_str()[0]; }
    char back() const { return c_str()[size() - 1]; }

    operator std::string_view() const { return view(); }
    std::string_view view() const { return std::string_view(c_str(), size()); }
    std::string str() const { return std::string(c_str(), size()); }

    // The kind of text (for tests).
    bool IsPooled() const { return (m_nBits & kTagMask) == kPooled; }
    bool IsStatic() const { return (m_nBits & kTagMask) == kStatic; }
    // Whether two texts are equal, compared eight bytes at a time without a
    // call for the short texts that records hold.
    static bool Equal(std::string_view a, std::string_view b) {
        const std::size_t n = a.size();
        if (n != b.size()) {
            return false;
        }
        if (n < 8 || n > 64) {
            return a == b;
        }
        const char* p = a.data();
        const char* q = b.data();
        std::uint64_t diff = 0;
        std::size_t i = 0;
        for (; i + 8 <= n; i += 8) {
            diff |= Load8(p + i) ^ Load8(q + i);
        }
        diff |= Load8(p + n - 8) ^ Load8(q + n - 8);
        return diff == 0;
    }
    // Whether two texts are one and the same bytes (shared, not just equal).
    bool SharesBytesWith(const CPooledText& other) const { return m_nBits == other.m_nBits; }

    friend bool operator==(const CPooledText& a, const CPooledText& b) {
        return a.m_nBits == b.m_nBits || a.view() == b.view();
    }
    friend bool operator==(const CPooledText& a, std::string_view b) { return a.view() == b; }
    friend bool operator==(const CPooledText& a, const char* b) {
        return a.view() == std::string_view(b != nullptr ? b : "");
    }
    friend bool operator==(const CPooledText& a, const std::string& b) {
        return a.view() == std::string_view(b);
    }
    friend auto operator<=>(const CPooledText& a, const CPooledText& b) {
        return a.view() <=> b.view();
    }
    friend auto operator<=>(const CPooledText& a, std::string_view b) { return a.view() <=> b; }

private:
    // The two low bits of m_nBits.
    static constexpr std::uintptr_t kPooled = 0;
    static constexpr std::uintptr_t kHeap = 1;
    static constexpr std::uintptr_t kStatic = 2;
    static constexpr std::uintptr_t kTagMask = 3;
    static constexpr std::size_t kLengthBytes = sizeof(std::uint32_t);
    static constexpr std::size_t kMaxLength = 0xFFFFFFFFu;
    // A heap text's block: the count of its texts, then the length, bytes, NUL.
    struct HeapHeader {
        std::uint32_t nRefs;
        std::uint32_t nLength;
    };

    static std::uint64_t Load8(const char* p) {
        std::uint64_t w;
        std::memcpy(&w, p, sizeof w);
        return w;
    }
    static const CStaticText s_Empty;
    static std::uintptr_t EmptyBits() {
        return reinterpret_cast<std::uintptr_t>(&s_Empty.nLength) | kStatic;
    }
    std::uintptr_t Address() const { return m_nBits & ~kTagMask; }
    HeapHeader* Heap() const {
        return reinterpret_cast<HeapHeader*>(Address() - offsetof(HeapHeader, nLength));
    }
    void Share() const noexcept {
        switch (m_nBits & kTagMask) {
        case kPooled:
            CTextPool::PoolOf(reinterpret_cast<const void*>(Address()))->AddRef();
            break;
        case kHeap:
            ++Heap()->nRefs;
            break;
        default:
            break;
        }
    }
    void Reset() noexcept {
        switch (m_nBits & kTagMask) {
        case kPooled:
            CTextPool::PoolOf(reinterpret_cast<const void*>(Address()))->Release();
            break;
        case kHeap:
            if (--Heap()->nRefs == 0) {
                FreeHeap(Heap());
            }
            break;
        default:
            break;
        }
    }
    void Swap(CPooledText& other) noexcept {
        const std::uintptr_t bits = m_nBits;
        m_nBits = other.m_nBits;
        other.m_nBits = bits;
    }
    static void FreeHeap(HeapHeader* header) noexcept;
    // Only called on a text that holds nothing yet (the empty text).
    void Assign(std::string_view text);
    void AssignHeap(std::string_view text);
    void AssignInPool(CTextPool* pool, std::string_view text);

    friend class CPooledTextScope;
    // The pool of the innermost CPooledTextScope of this thread, or null.
    static thread_local CTextPool* s_pScopePool;

    std::uintptr_t m_nBits;
};

// While one lives, the texts this thread assigns to pooled texts go into one
// new pool instead of a heap block each: for a burst of texts that live and
// die together, such as the records a first start makes and refreshes by the
// thousand. A text assigned again inside the scope leaves its old bytes in
// the pool until the pool goes. Scopes nest; the innermost one is used.
class CPooledTextScope {
public:
    CPooledTextScope();
    ~CPooledTextScope();
    CPooledTextScope(const CPooledTextScope&) = delete;
    CPooledTextScope& operator=(const CPooledTextScope&) = delete;

private:
    CTextPool* m_pPool;
    CTextPool* m_pOuter;
};

std::string operator+(const CPooledText& a, std::string_view b);
std::string operator+(const CPooledText& a, const char* b);
std::string operator+(const CPooledText& a, const std::string& b);
std::string operator+(const char* a, const CPooledText& b);
std::string operator+(const std::string& a, const CPooledText& b);
std::string operator+(std::string&& a, const CPooledText& b);
std::string operator+(const CPooledText& a, const CPooledText& b);

std::ostream& operator<<(std::ostream& os, const CPooledText& text);
