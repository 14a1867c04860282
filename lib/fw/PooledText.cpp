#include "lib/fw/PooledText.h"

#include <cstring>
#include <new>
#include <ostream>
#include <stdexcept>

// ---- CTextPool ----------------------------------------------------------------

CTextPool* CTextPool::Create() {
    return new CTextPool();
}

CTextPool::~CTextPool() {
    for (Block* b = m_pBlocks; b != nullptr;) {
        Block* next = b->pNext;
        ::operator delete(static_cast<void*>(b));
        b = next;
    }
}

char* CTextPool::ReserveInNewBlock(std::size_t need) {
    // A run longer than a quarter of a block gets a block of its own, so
    // that starting a new block never wastes more than a quarter.
    const bool bOwnBlock = need > kBlockSize / 4;
    const std::size_t size = bOwnBlock ? need : kBlockSize;
    auto* b = static_cast<Block*>(::operator new(sizeof(Block) + size));
    b->nSize = size;
    char* out = reinterpret_cast<char*>(b + 1);
    m_nReserved += size;
    if (bOwnBlock && m_pBlocks != nullptr) {
        // Behind the newest block, which keeps serving the short texts.
        b->pNext = m_pBlocks->pNext;
        m_pBlocks->pNext = b;
    } else {
        b->pNext = m_pBlocks;
        m_pBlocks = b;
        m_pFree = out + need;
        m_nFree = size - need;
    }
    return out;
}

// ---- CPooledText ----------------------------------------------------------------

const char CPooledText::s_Empty[1] = {'\0'};

CPooledText::CPooledText(const CPooledText& other) {
    if (other.m_pPool != nullptr) {
        AssignPooled(other.m_pPool, other.m_pText, other.m_nLength);
    } else {
        Assign(other.view());
    }
}

CPooledText::CPooledText(CPooledText&& other) noexcept
    : m_pText(other.m_pText), m_nLength(other.m_nLength), m_pPool(other.m_pPool) {
    other.m_pText = s_Empty;
    other.m_nLength = 0;
    other.m_pPool = nullptr;
}

CPooledText& CPooledText::operator=(const CPooledText& other) {
    if (this == &other) {
        return *this;
    }
    if (other.m_pPool != nullptr) {
        AssignPooled(other.m_pPool, other.m_pText, other.m_nLength);
        return *this;
    }
    return *this = other.view();
}

CPooledText& CPooledText::operator=(CPooledText&& other) noexcept {
    if (this != &other) {
        Reset();
        m_pText = other.m_pText;
        m_nLength = other.m_nLength;
        m_pPool = other.m_pPool;
        other.m_pText = s_Empty;
        other.m_nLength = 0;
        other.m_pPool = nullptr;
    }
    return *this;
}

CPooledText& CPooledText::operator=(std::string_view text) {
    // The new bytes are copied before the old ones go: text may view them.
    CPooledText copy(text);
    return *this = std::move(copy);
}

void CPooledText::AssignCopy(const char* p, std::size_t n) {
    *this = std::string_view(p, n);
}

CPooledText& CPooledText::operator+=(std::string_view text) {
    if (text.empty()) {
        return *this;
    }
    std::string joined;
    joined.reserve(m_nLength + text.size());
    joined.append(view()).append(text);
    return *this = std::string_view(joined);
}

void CPooledText::Assign(std::string_view text) {
    // Only called on a text that holds nothing yet.
    if (text.empty()) {
        return;
    }
    if (text.size() > kMaxLength) {
        throw std::length_error("CPooledText");
    }
    if (CTextPool* pool = s_pScopePool) {
        const char* p = pool->Add(text.data(), text.size());
        pool->AddRef();
        m_pText = p;
        m_nLength = static_cast<std::uint32_t>(text.size());
        m_pPool = pool;
        return;
    }
    char* p = new char[text.size() + 1];
    std::memcpy(p, text.data(), text.size());
    p[text.size()] = '\0';
    m_pText = p;
    m_nLength = static_cast<std::uint32_t>(text.size());
}

// ---- CPooledTextScope ----------------------------------------------------------------

thread_local CTextPool* CPooledText::s_pScopePool = nullptr;

CPooledTextScope::CPooledTextScope()
    : m_pPool(CTextPool::Create()), m_pOuter(CPooledText::s_pScopePool) {
    CPooledText::s_pScopePool = m_pPool;
}

CPooledTextScope::~CPooledTextScope() {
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
std::string operator+(std::string&& a, const CPooledText& b) {
    a.append(b.view());
    return std::move(a);
}

std::ostream& operator<<(std::ostream& os, const CPooledText& text) {
    return os << text.view();
}
