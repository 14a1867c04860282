// The hash index of the string-keyed maps: one flat table of {hash, node}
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

// A hash of a text's bytes: sixteen bytes a step, each step a multiply that
// folds the two halves of its 128-bit product. Every read is a whole word
// (short texts and the last step read words that overlap), so that no copy
// of a variable length stands in the way.
inline std::uint64_t FW_HashText(std::string_view text) {
    __extension__ using Wide = unsigned __int128;
    const auto fold = [](std::uint64_t a, std::uint64_t b) {
        const Wide product = static_cast<Wide>(a) * b;
        return static_cast<std::uint64_t>(product) ^ static_cast<std::uint64_t>(product >> 64);
    };
    const auto read8 = [](const unsigned char* q) {
        std::uint64_t w;
        std::memcpy(&w, q, 8);
        return w;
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
            a = (read4(p) << 32) | read4(p + d);
            b = (read4(p + n - 4) << 32) | read4(p + n - 4 - d);
        } else if (n > 0) {
            a = (static_cast<std::uint64_t>(p[0]) << 16) |
                (static_cast<std::uint64_t>(p[n >> 1]) << 8) | p[n - 1];
        }
    } else {
        std::size_t left = n;
        for (; left > 16; p += 16, left -= 16) {
            seed = fold(read8(p) ^ k1, read8(p + 8) ^ seed);
        }
        a = read8(p + left - 16);
        b = read8(p + left - 8);
    }
    return fold(k1 ^ n, fold(a ^ k1, b ^ seed));
}

template <class NODE, class KEYOF> class CFlatIndex {
public:
    static std::size_t Hash(std::string_view key) {
        return static_cast<std::size_t>(FW_HashText(key));
    }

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
            if (s.hash == hash && KEYOF()(s.pNode) == key) {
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
            __builtin_prefetch(&m_Slots[hash & (m_Slots.size() - 1)]);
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
