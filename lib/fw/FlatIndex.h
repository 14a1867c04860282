// The hash index of the string-keyed maps and of the case-insensitive sets of
// paths (CNoCaseIndex): one flat table of {hash, node}
// slots with linear probing. A lookup reads one slot (and the node only when
// the whole hash matches), adding makes no allocation of its own, and a table
// sized for the entries to come (Reserve) is never rebuilt on the way; the
// master list of tens of thousands of records is read into such a map.
//
// The nodes are the map's: the index never owns, copies or dereferences them
// except through KEYOF, which gives a node's key as a view.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string_view>
#include <utility>
#include <vector>

// The seed of FW_HashText: drawn once per process, so that no file can be
// made whose keys all land on one place of the table (which would turn each
// lookup into a walk of the whole table).
std::uint64_t FW_DrawHashSeed();
inline std::uint64_t FW_HashSeed() {
    static const std::uint64_t s_Seed = FW_DrawHashSeed();
    return s_Seed;
}

// The 128-bit product of two words, its two halves folded into one (xor):
// the mixing step of the hashes below. FW_MultiplyFoldPortable computes it
// from 32-bit halves, for compilers that have no 128-bit integers; both give
// the same result.
inline std::uint64_t FW_MultiplyFoldPortable(std::uint64_t a, std::uint64_t b) {
    const std::uint64_t aLo = a & 0xFFFFFFFFu, aHi = a >> 32;
    const std::uint64_t bLo = b & 0xFFFFFFFFu, bHi = b >> 32;
    const std::uint64_t ll = aLo * bLo, lh = aLo * bHi, hl = aHi * bLo, hh = aHi * bHi;
    const std::uint64_t mid = (ll >> 32) + (lh & 0xFFFFFFFFu) + (hl & 0xFFFFFFFFu);
    const std::uint64_t low = (mid << 32) | (ll & 0xFFFFFFFFu);
    const std::uint64_t high = hh + (lh >> 32) + (hl >> 32) + (mid >> 32);
    return low ^ high;
}

inline std::uint64_t FW_MultiplyFold(std::uint64_t a, std::uint64_t b) {
#if defined(__SIZEOF_INT128__)
    __extension__ using Wide = unsigned __int128;
    const Wide product = static_cast<Wide>(a) * b;
    return static_cast<std::uint64_t>(product) ^ static_cast<std::uint64_t>(product >> 64);
#else
    return FW_MultiplyFoldPortable(a, b);
#endif
}

// Asks the processor to fetch the memory at p (a hint; nothing where the
// compiler has no such request).
inline void FW_Prefetch(const void* p) {
#if defined(__GNUC__) || defined(__clang__)
    __builtin_prefetch(p);
#else
    (void)p;
#endif
}

// How the hash and the index see a key's bytes. FW_ExactBytes: as they are.
// FW_AsciiNoCase: ASCII capitals as small letters, every other byte as it is
// (the platform's rule for file names, OS_CompareNoCase), eight bytes at a
// time.
struct FW_ExactBytes {
    static std::uint64_t Fold(std::uint64_t word) { return word; }
};
struct FW_AsciiNoCase {
    // A byte below 0x80 gets its high bit from the first sum when it is 'A'
    // or more and from the second when it is beyond 'Z' (neither sum carries
    // into the next byte); a byte of 0x80 or more is left alone.
    static std::uint64_t Fold(std::uint64_t w) {
        constexpr std::uint64_t kOnes = 0x0101010101010101ull;
        constexpr std::uint64_t kHighBits = 0x8080808080808080ull;
        const std::uint64_t low = w & ~kHighBits;
        const std::uint64_t atLeastA = low + (0x80 - 'A') * kOnes;
        const std::uint64_t beyondZ = low + (0x80 - 'Z' - 1) * kOnes;
        const std::uint64_t capitals = (atLeastA ^ beyondZ) & ~w & kHighBits;
        return w | (capitals >> 2); // 0x80 >> 2 is the case bit 0x20
    }
};

// A hash of a text's bytes as FOLD sees them: sixteen bytes a step, each
// step a multiply that folds the two halves of its 128-bit product. Every
// read is a whole word (short texts and the last step read words that
// overlap), so that no copy of a variable length stands in the way; the
// fold works on whole words, so two texts that fold alike hash alike.
template <class FOLD> inline std::uint64_t FW_HashTextAs(std::string_view text) {
    const auto read8 = [](const unsigned char* q) {
        std::uint64_t w;
        std::memcpy(&w, q, 8);
        return FOLD::Fold(w);
    };
    const auto read4 = [](const unsigned char* q) {
        std::uint32_t w;
        std::memcpy(&w, q, 4);
        return static_cast<std::uint64_t>(w);
    };
    constexpr std::uint64_t k0 = 0xA0761D6478BD642Full;
    constexpr std::uint64_t k1 = 0xE7037ED1A0B428DBull;
    const auto* p = reinterpret_cast<const unsigned char*>(text.data());
    const std::size_t n = text.size();
    std::uint64_t seed = FW_HashSeed() ^ k0;
    std::uint64_t a = 0;
    std::uint64_t b = 0;
    if (n <= 16) {
        if (n >= 4) {
            const std::size_t d = (n >> 3) << 2; // 0 below 8 bytes, else 4
            a = FOLD::Fold((read4(p) << 32) | read4(p + d));
            b = FOLD::Fold((read4(p + n - 4) << 32) | read4(p + n - 4 - d));
        } else if (n > 0) {
            a = FOLD::Fold((static_cast<std::uint64_t>(p[0]) << 16) |
                           (static_cast<std::uint64_t>(p[n >> 1]) << 8) | p[n - 1]);
        }
    } else {
        std::size_t left = n;
        for (; left > 16; p += 16, left -= 16) {
            seed = FW_MultiplyFold(read8(p) ^ k1, read8(p + 8) ^ seed);
        }
        a = read8(p + left - 16);
        b = read8(p + left - 8);
    }
    return FW_MultiplyFold(k1 ^ n, FW_MultiplyFold(a ^ k1, b ^ seed));
}

// The hash of the string-keyed maps: the text's bytes as they are.
inline std::uint64_t FW_HashText(std::string_view text) {
    return FW_HashTextAs<FW_ExactBytes>(text);
}

// Keys of a CFlatIndex: their hash and equality. FW_ExactKey compares bytes;
// FW_NoCaseKey ignores the letter case of ASCII letters.
struct FW_ExactKey {
    static std::size_t Hash(std::string_view key) {
        return static_cast<std::size_t>(FW_HashTextAs<FW_ExactBytes>(key));
    }
    static bool Equal(std::string_view a, std::string_view b) { return a == b; }
};
struct FW_NoCaseKey {
    static std::size_t Hash(std::string_view key) {
        return static_cast<std::size_t>(FW_HashTextAs<FW_AsciiNoCase>(key));
    }
    static bool Equal(std::string_view a, std::string_view b) {
        if (a.size() != b.size()) {
            return false;
        }
        const char* p = a.data();
        const char* q = b.data();
        std::size_t n = a.size();
        const auto load = [](const char* s, std::size_t k) {
            std::uint64_t w = 0;
            std::memcpy(&w, s, k);
            return w;
        };
        for (; n >= 8; p += 8, q += 8, n -= 8) {
            const std::uint64_t wa = load(p, 8);
            const std::uint64_t wb = load(q, 8);
            if (wa != wb && FW_AsciiNoCase::Fold(wa) != FW_AsciiNoCase::Fold(wb)) {
                return false;
            }
        }
        return n == 0 || FW_AsciiNoCase::Fold(load(p, n)) == FW_AsciiNoCase::Fold(load(q, n));
    }
};

// The index: KEYOF gives a node's key as a view, KEY (FW_ExactKey or
// FW_NoCaseKey) how keys hash and compare.
template <class NODE, class KEYOF, class KEY = FW_ExactKey> class CFlatIndex {
public:
    static std::size_t Hash(std::string_view key) { return KEY::Hash(key); }

    std::size_t size() const { return m_nCount; }
    bool empty() const { return m_nCount == 0; }

    NODE* Find(std::string_view key) const { return Find(key, Hash(key)); }
    NODE* Find(std::string_view key, std::size_t hash) const {
        if (m_nCount == 0) {
            return nullptr;
        }
        const std::size_t mask = m_Slots.size() - 1;
        for (std::size_t i = hash & mask;; i = (i + 1) & mask) {
            const Slot& s = m_Slots[i];
            if (s.pNode == nullptr) {
                if (s.hash == kEmpty) {
                    return nullptr;
                }
                continue; // a removed entry: the probe goes on
            }
            if (s.hash == hash && KEY::Equal(KEYOF()(s.pNode), key)) {
                return s.pNode;
            }
        }
    }

    // Asks the processor to fetch the slot where a key of that hash starts
    // its probe: a caller that has other work to do before the lookup hides
    // the wait for memory behind it (the table of a large map is far bigger
    // than the caches, and every new key lands at a random place in it).
    void Prefetch(std::size_t hash) const {
        if (!m_Slots.empty()) {
            FW_Prefetch(&m_Slots[hash & (m_Slots.size() - 1)]);
        }
    }

    // Adds a node whose key is not in the index yet; hash is Hash(its key).
    void Insert(NODE* pNode, std::size_t hash) {
        if ((m_nUsed + 1) * 2 > m_Slots.size()) {
            Rebuild(m_nCount + 1);
        }
        const std::size_t mask = m_Slots.size() - 1;
        std::size_t i = hash & mask;
        while (m_Slots[i].pNode != nullptr) {
            i = (i + 1) & mask;
        }
        if (m_Slots[i].hash == kEmpty) {
            ++m_nUsed; // a removed entry's slot was counted already
        }
        m_Slots[i] = Slot{hash, pNode};
        ++m_nCount;
    }

    // Takes the node out (it must be in the index).
    void Erase(NODE* pNode) {
        const std::size_t mask = m_Slots.size() - 1;
        for (std::size_t i = Hash(KEYOF()(pNode)) & mask;; i = (i + 1) & mask) {
            Slot& s = m_Slots[i];
            if (s.pNode == pNode) {
                s = Slot{kRemoved, nullptr};
                --m_nCount;
                return;
            }
        }
    }

    // Room for n entries in all without a rebuild.
    void Reserve(std::size_t n) {
        if (n * 2 > m_Slots.size()) {
            Rebuild(n);
        }
    }

    void Clear() {
        std::vector<Slot>().swap(m_Slots);
        m_nCount = m_nUsed = 0;
    }

    void Swap(CFlatIndex& other) noexcept {
        m_Slots.swap(other.m_Slots);
        std::swap(m_nCount, other.m_nCount);
        std::swap(m_nUsed, other.m_nUsed);
    }

private:
    struct Slot {
        std::size_t hash; // with a null node: kEmpty, or kRemoved
        NODE* pNode;
    };
    static constexpr std::size_t kEmpty = 0;
    static constexpr std::size_t kRemoved = 1;

    // A table for at least n entries at half load, without removed entries.
    void Rebuild(std::size_t n) {
        std::size_t size = 16;
        while (size < 2 * n) {
            size *= 2;
        }
        std::vector<Slot> slots(size, Slot{kEmpty, nullptr});
        const std::size_t mask = size - 1;
        for (const Slot& s : m_Slots) {
            if (s.pNode != nullptr) {
                std::size_t i = s.hash & mask;
                while (slots[i].pNode != nullptr) {
                    i = (i + 1) & mask;
                }
                slots[i] = s;
            }
        }
        m_Slots.swap(slots);
        m_nUsed = m_nCount;
    }

    std::vector<Slot> m_Slots; // a power of two in size, or empty
    std::size_t m_nCount = 0;  // entries
    std::size_t m_nUsed = 0;   // entries and removed entries
};

// The index of the string-keyed maps, whose entries sit in an array of their
// own in insertion order: one table of 32-bit slots with linear probing, each
// slot an entry's number (plus one; 0 is a free slot) in its low bits and,
// above them, bits of the key's hash that the number leaves free, so that a
// probe reads the entry's key only when those bits match. The table is at
// most three quarters full; removing an entry moves the slots after it back
// (no removed marks stay behind). The index holds no hashes of its own: a
// rebuild, and a removal, ask the map for the hash of an entry's key
// (HASHOF: number -> hash), and a lookup asks it whether an entry has the
// key (EQUAL: number -> bool).
class CCompactIndex {
public:
    static constexpr std::uint32_t kNone = 0xFFFFFFFFu;

    CCompactIndex() = default;
    CCompactIndex(const CCompactIndex&) = delete;
    CCompactIndex& operator=(const CCompactIndex&) = delete;
    ~CCompactIndex() { std::free(m_pSlots); }

    std::size_t size() const { return m_nCount; }
    bool empty() const { return m_nCount == 0; }
    // Bytes of the table (for tests and measurements).
    std::size_t GetTableBytes() const {
        return m_pSlots != nullptr ? (std::size_t{m_nMask} + 1) * 4 : 0;
    }

    // The number of the entry with the key of that hash for which equal
    // holds, or kNone.
    template <class EQUAL> std::uint32_t Find(std::size_t hash, EQUAL&& equal) const {
        if (m_nCount == 0) {
            return kNone;
        }
        const std::uint32_t tag = Tag(hash);
        for (std::size_t i = hash & m_nMask;; i = (i + 1) & m_nMask) {
            const std::uint32_t s = m_pSlots[i];
            if (s == 0) {
                return kNone;
            }
            if ((s & ~m_nNumberMask) == tag && equal((s & m_nNumberMask) - 1)) {
                return (s & m_nNumberMask) - 1;
            }
        }
    }

    void Prefetch(std::size_t hash) const {
        if (m_pSlots != nullptr) {
            FW_Prefetch(&m_pSlots[hash & m_nMask]);
        }
    }

    // Adds entry number (whose key is not in the index yet; hash is its
    // hash). May rebuild the table, asking hashOf for every other entry.
    template <class HASHOF> void Insert(std::size_t hash, std::uint32_t number, HASHOF&& hashOf) {
        if ((std::size_t{m_nCount} + 1) * 4 > Capacity() * 3 || number >= m_nNumberMask) {
            Rebuild(std::size_t{m_nCount} + 1, number, hashOf);
        }
        Place(hash, number);
        ++m_nCount;
    }

    // Takes entry number out (it must be in the index under that hash).
    template <class HASHOF> void Erase(std::size_t hash, std::uint32_t number, HASHOF&& hashOf) {
        std::size_t i = hash & m_nMask;
        while ((m_pSlots[i] & m_nNumberMask) != number + 1) {
            i = (i + 1) & m_nMask;
        }
        // The slots after it that would not be found past a free slot move
        // back into it, one after another.
        for (std::size_t j = (i + 1) & m_nMask; m_pSlots[j] != 0; j = (j + 1) & m_nMask) {
            const std::size_t home = hashOf((m_pSlots[j] & m_nNumberMask) - 1) & m_nMask;
            if (((j - home) & m_nMask) >= ((j - i) & m_nMask)) {
                m_pSlots[i] = m_pSlots[j];
                i = j;
            }
        }
        m_pSlots[i] = 0;
        --m_nCount;
    }

    // Room for n entries with numbers below n without a rebuild.
    template <class HASHOF> void Reserve(std::size_t n, HASHOF&& hashOf) {
        if (n * 4 > Capacity() * 3 || (n > 0 && n - 1 >= m_nNumberMask)) {
            Rebuild(n, n > 0 ? n - 1 : 0, hashOf);
        }
    }

    // Forgets every entry and makes the index anew for entries 0 .. n-1.
    template <class HASHOF> void Assign(std::size_t n, HASHOF&& hashOf) {
        Clear();
        if (n == 0) {
            return;
        }
        MakeTable(n, n - 1);
        for (std::size_t k = 0; k < n; ++k) {
            Place(hashOf(static_cast<std::uint32_t>(k)), static_cast<std::uint32_t>(k));
        }
        m_nCount = static_cast<std::uint32_t>(n);
    }

    void Clear() {
        std::free(m_pSlots);
        m_pSlots = nullptr;
        m_nMask = 0;
        m_nNumberMask = 0;
        m_nNumberBits = 0;
        m_nCount = 0;
    }

    void Swap(CCompactIndex& other) noexcept {
        std::swap(m_pSlots, other.m_pSlots);
        std::swap(m_nMask, other.m_nMask);
        std::swap(m_nNumberMask, other.m_nNumberMask);
        std::swap(m_nNumberBits, other.m_nNumberBits);
        std::swap(m_nCount, other.m_nCount);
    }

private:
    std::size_t Capacity() const { return m_pSlots != nullptr ? std::size_t{m_nMask} + 1 : 0; }
    std::uint32_t Tag(std::size_t hash) const {
        return m_nNumberBits >= 32
                   ? 0
                   : static_cast<std::uint32_t>(static_cast<std::uint64_t>(hash) >> 32)
                         << m_nNumberBits;
    }
    void Place(std::size_t hash, std::uint32_t number) {
        std::size_t i = hash & m_nMask;
        while (m_pSlots[i] != 0) {
            i = (i + 1) & m_nMask;
        }
        m_pSlots[i] = Tag(hash) | (number + 1);
    }

    // A zeroed table for n entries with numbers up to maxNumber (and room
    // for entries to come). The old one is the caller's.
    void MakeTable(std::size_t n, std::size_t maxNumber) {
        std::size_t size = 16;
        while (size * 3 < n * 4) {
            size *= 2;
        }
        // Numbers get two bits beyond the table's size (entries removed from
        // the map's array leave their numbers unused until it is compacted),
        // and more when an entry's number needs them.
        unsigned bits = 2;
        while ((std::size_t{1} << bits) < size) {
            ++bits;
        }
        bits += 2;
        while (bits < 32 && (std::uint64_t{1} << bits) - 1 < maxNumber + 1) {
            ++bits;
        }
        if (bits > 32) {
            bits = 32;
        }
        auto* slots = static_cast<std::uint32_t*>(std::calloc(size, sizeof(std::uint32_t)));
        if (slots == nullptr) {
            throw std::bad_alloc();
        }
        m_pSlots = slots;
        m_nMask = static_cast<std::uint32_t>(size - 1);
        m_nNumberBits = static_cast<std::uint8_t>(bits);
        m_nNumberMask = bits >= 32 ? 0xFFFFFFFFu : (std::uint32_t{1} << bits) - 1;
    }

    template <class HASHOF> void Rebuild(std::size_t n, std::size_t maxNumber, HASHOF&& hashOf) {
        std::uint32_t* old = m_pSlots;
        const std::size_t oldSize = Capacity();
        const std::uint32_t oldMask = m_nNumberMask;
        MakeTable(n > m_nCount ? n : std::size_t{m_nCount},
                  maxNumber); // leaves all as it was when it throws
        for (std::size_t i = 0; i < oldSize; ++i) {
            if (old[i] != 0) {
                const std::uint32_t number = (old[i] & oldMask) - 1;
                Place(hashOf(number), number);
            }
        }
        std::free(old);
    }

    std::uint32_t* m_pSlots = nullptr; // a power of two in size, or null
    std::uint32_t m_nMask = 0;         // slots - 1
    std::uint32_t m_nCount = 0;
    std::uint32_t m_nNumberMask = 0; // the bits of a slot that hold the number
    std::uint8_t m_nNumberBits = 0;
};
