// Texts that many objects read together can share: a CTextPool holds the
// bytes of many texts in a few large blocks, and a CPooledText is either a
// view of a pool's text or a text of its own.
//
// Loading a master file of tens of thousands of records makes seven texts a
// record; with a heap block each, the load is mostly the allocator's work.
// The archive copies them into one pool instead (CArchive::ReadText with a
// CPooledText), and each text keeps the pool alive by a reference: a pool is
// freed when its last text goes, so a view can never outlive its bytes,
// whichever way texts are copied, moved or kept.
//
// A CPooledText reads like a const std::string (c_str, size, comparisons,
// concatenation, a view); assigning to it gives it a heap copy of its own.
// Its bytes always end with a NUL. Reference counts are not atomic: texts
// and pools belong to one thread at a time, as the documents that hold them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <iosfwd>
#include <string>
#include <string_view>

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

    // Copies n bytes and a NUL into the pool; the copy stays where it is for
    // the pool's life.
    const char* Add(const char* p, std::size_t n) {
        char* out = Reserve(n + 1);
        std::memcpy(out, p, n);
        out[n] = '\0';
        return out;
    }
    // Room for n bytes that the caller fills (texts that it ends with NULs).
    char* Reserve(std::size_t n) {
        if (n <= m_nFree) {
            char* out = m_pFree;
            m_pFree += n;
            m_nFree -= n;
            return out;
        }
        return ReserveInNewBlock(n);
    }

    // Takes bytes to hold for the pool's life (a loading archive's whole
    // buffer, whose texts are then viewed where they are); their first byte,
    // to be read and changed by the one who handed them over. Once a pool.
    char* Adopt(std::string&& bytes) {
        m_Adopted = std::move(bytes);
        return m_Adopted.data();
    }

    // Bytes held in blocks (for tests and measurements).
    std::size_t GetReservedBytes() const { return m_nReserved; }
    std::size_t GetRefCount() const { return m_nRefs; }

private:
    CTextPool() = default;
    ~CTextPool();
    char* ReserveInNewBlock(std::size_t n);

    struct Block {
        Block* pNext;
        std::size_t nSize;
        // The texts follow the header.
    };
    // Blocks of this size hold the usual texts; a longer text gets a block
    // of its own.
    static constexpr std::size_t kBlockSize = 64 * 1024;

    std::size_t m_nRefs = 1;
    Block* m_pBlocks = nullptr; // newest first
    char* m_pFree = nullptr;    // next free byte of the newest block
    std::size_t m_nFree = 0;    // free bytes there
    std::size_t m_nReserved = 0;
    std::string m_Adopted;
};

class CPooledText {
public:
    CPooledText() noexcept = default;
    CPooledText(const char* text) { Assign(text != nullptr ? std::string_view(text) : ""); }
    CPooledText(std::string_view text) { Assign(text); }
    CPooledText(const std::string& text) { Assign(std::string_view(text)); }
    CPooledText(const CPooledText& other);
    CPooledText(CPooledText&& other) noexcept;
    ~CPooledText() { Reset(); }

    CPooledText& operator=(const CPooledText& other);
    CPooledText& operator=(CPooledText&& other) noexcept;
    CPooledText& operator=(const char* text) {
        return *this = std::string_view(text != nullptr ? text : "");
    }
    CPooledText& operator=(const std::string& text) { return *this = std::string_view(text); }
    CPooledText& operator=(std::string_view text);

    // A view of n bytes that pool holds, NUL-terminated (as CTextPool::Add
    // gives them); the text takes a reference to the pool.
    void AssignPooled(CTextPool* pool, const char* p, std::size_t n) {
        if (pool == nullptr || n == 0 || n > kMaxLength) {
            AssignCopy(p, n);
            return;
        }
        pool->AddRef();
        Reset();
        m_pText = p;
        m_nLength = static_cast<std::uint32_t>(n);
        m_pPool = pool;
    }

    CPooledText& operator+=(std::string_view text);

    const char* c_str() const { return m_pText; }
    const char* data() const { return m_pText; }
    std::size_t size() const { return m_nLength; }
    std::size_t length() const { return m_nLength; }
    bool empty() const { return m_nLength == 0; }
    void clear() { Reset(); }
    char operator[](std::size_t i) const { return m_pText[i]; }
    char front() const { return m_pText[0]; }
    char back() const { return m_pText[m_nLength - 1]; }

    operator std::string_view() const { return std::string_view(m_pText, m_nLength); }
    std::string_view view() const { return std::string_view(m_pText, m_nLength); }
    std::string str() const { return std::string(m_pText, m_nLength); }

    // Whether the bytes are a view of a pool's (for tests).
    bool IsPooled() const { return m_pPool != nullptr; }

    friend bool operator==(const CPooledText& a, const CPooledText& b) {
        return a.view() == b.view();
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
    void Assign(std::string_view text);
    void AssignCopy(const char* p, std::size_t n);
    void Reset() noexcept {
        if (m_pPool != nullptr) {
            m_pPool->Release();
        } else if (m_pText != s_Empty) {
            delete[] m_pText;
        }
        m_pText = s_Empty;
        m_nLength = 0;
        m_pPool = nullptr;
    }

    static constexpr std::size_t kMaxLength = 0xFFFFFFFFu;
    static const char s_Empty[1];
    friend class CPooledTextScope;
    // The pool of the innermost CPooledTextScope of this thread, or null.
    static thread_local CTextPool* s_pScopePool;

    // NUL-terminated; s_Empty when empty. Owned (a new[] block) when
    // m_pPool is null and the text is not empty.
    const char* m_pText = s_Empty;
    std::uint32_t m_nLength = 0;
    CTextPool* m_pPool = nullptr;
};

// While one lives, the texts this thread assigns to pooled texts (and the
// texts made from others) go into one new pool instead of a heap block
// each: for a burst of texts that live and die together, such as the
// records a first start makes and refreshes by the thousand. A text
// assigned again inside the scope leaves its old bytes in the pool until
// the pool goes. Scopes nest; the innermost one is used.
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
