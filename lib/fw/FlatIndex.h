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
#include <cstring>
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
