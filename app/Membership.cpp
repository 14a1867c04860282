#include "app/Membership.h"

#include "lib/base/STRINGLIST.h"
#include "lib/fw/FlatIndex.h"

#include <cstdint>
#include <cstring>
#include <unordered_map>

namespace {

// A list that STRINGLIST would accept; anything else is handed to the
// STRINGLIST function itself, which reports it.
bool IsValidList(const STRINGLIST* list) {
    return list != nullptr && list->dwMagic == STRINGLIST_MAGIC;
}

// The number of strings of a valid list (room for the indexes, made once).
std::size_t CountNodes(const STRINGLIST* list) {
    std::size_t n = 0;
    for (const STRINGLIST_NODE* node = list->pHead; node != nullptr; node = node->pNext) {
        ++n;
    }
    return n;
}

// Refills the list with the kept strings, in order: views of the list's own
// strings, so they are copied once, into a new list that then exchanges its
// contents with this one. They all came out of this list, so a list of its
// kind accepts every one of them again.
void Refill(STRINGLIST* list, const std::vector<const char*>& kept) {
    STRINGLIST* fresh = STRINGLIST_ConstructLike(list);
    if (fresh != nullptr) {
        for (const char* text : kept) {
            STRINGLIST_Add(fresh, text);
        }
        const BOOL swapped = STRINGLIST_Swap(list, fresh);
        STRINGLIST_Destruct(fresh);
        if (swapped) {
            return;
        }
    }
    // No room for a second list: through copies of the texts.
    const std::vector<std::string> copies(kept.begin(), kept.end());
    STRINGLIST_Empty(list);
    for (const std::string& text : copies) {
        STRINGLIST_Add(list, text.c_str());
    }
}

// Removes from list the first count[text] exact occurrences of each text:
// what repeated STRINGLIST_Remove calls leave, since every call takes the
// first remaining exact match. Returns how many strings went.
int RemoveCounted(STRINGLIST* list, std::unordered_map<std::string_view, int>& counts) {
    if (counts.empty()) {
        return 0;
    }
    std::vector<const char*> kept;
    int removed = 0;
    for (const STRINGLIST_NODE* node = list->pHead; node != nullptr; node = node->pNext) {
        const char* text = STRINGLIST_NodeText(node);
        auto it = counts.find(text);
        if (it != counts.end() && it->second > 0) {
            --it->second;
            ++removed;
            continue;
        }
        kept.push_back(text);
    }
    if (removed != 0) {
        // The counts may view the list's own strings (a list subtracted from
        // itself): they are not used after this point.
        counts.clear();
        Refill(list, kept);
    }
    return removed;
}

} // namespace

std::string MEMBERSHIP_FoldCase(std::string_view text) {
    std::string folded(text);
    for (char& c : folded) {
        if (c >= 'A' && c <= 'Z') {
            c = static_cast<char>(c - 'A' + 'a');
        }
    }
    return folded;
}

namespace {

constexpr std::uint64_t kOnes = 0x0101010101010101ull;
constexpr std::uint64_t kHighBits = 0x8080808080808080ull;

// The eight bytes of a word with their ASCII capitals in lower case, every
// other byte as it is: what MEMBERSHIP_FoldCase does to each. A byte below 0x80 gets
// its high bit from the first sum when it is 'A' or more and from the
// second when it is beyond 'Z' (neither sum carries into the next byte);
// a byte of 0x80 or more is left alone.
std::uint64_t FoldWord(std::uint64_t w) {
    const std::uint64_t low = w & ~kHighBits;
    const std::uint64_t atLeastA = low + (0x80 - 'A') * kOnes;
    const std::uint64_t beyondZ = low + (0x80 - 'Z' - 1) * kOnes;
    const std::uint64_t capitals = (atLeastA ^ beyondZ) & ~w & kHighBits;
    return w | (capitals >> 2); // 0x80 >> 2 is the case bit 0x20
}

// n (up to 8) bytes as the low bytes of a word, the others 0.
std::uint64_t LoadWord(const char* p, std::size_t n) {
    std::uint64_t w = 0;
    std::memcpy(&w, p, n);
    return w;
}

// The two halves of the full product, folded into one word.
std::uint64_t MultiplyFold(std::uint64_t a, std::uint64_t b) {
    __extension__ using Wide = unsigned __int128;
    const Wide product = static_cast<Wide>(a) * b;
    return static_cast<std::uint64_t>(product) ^ static_cast<std::uint64_t>(product >> 64);
}

constexpr std::uint64_t kSeed0 = 0xA0761D6478BD642Full;
constexpr std::uint64_t kSeed1 = 0xE7037ED1A0B428DBull;

// A hash of the folded text, sixteen bytes a step.
std::uint64_t FoldedHash(std::string_view text) {
    const char* p = text.data();
    std::size_t n = text.size();
    // Seeded once per process, as the maps' hash is: no list can be made
    // whose texts all land on one place of an index.
    std::uint64_t h = FW_HashSeed() ^ kSeed0 ^ n;
    for (; n >= 16; p += 16, n -= 16) {
        h = MultiplyFold(FoldWord(LoadWord(p, 8)) ^ kSeed1 ^ h,
                         FoldWord(LoadWord(p + 8, 8)) ^ kSeed0);
    }
    if (n > 8) {
        h = MultiplyFold(FoldWord(LoadWord(p, 8)) ^ kSeed1 ^ h,
                         FoldWord(LoadWord(p + 8, n - 8)) ^ kSeed0);
    } else if (n != 0) {
        h = MultiplyFold(FoldWord(LoadWord(p, n)) ^ kSeed1 ^ h, kSeed0);
    }
    return MultiplyFold(h ^ kSeed1, 0x94D049BB133111EBull);
}

// Equal ignoring ASCII case, for texts of the same length.
bool FoldedEqual(const char* a, const char* b, std::size_t n) {
    for (; n >= 8; a += 8, b += 8, n -= 8) {
        const std::uint64_t wa = LoadWord(a, 8);
        const std::uint64_t wb = LoadWord(b, 8);
        if (wa != wb && FoldWord(wa) != FoldWord(wb)) {
            return false;
        }
    }
    return n == 0 || FoldWord(LoadWord(a, n)) == FoldWord(LoadWord(b, n));
}

// The half of the folded hash that a table keeps: it places the text (its
// low bits) and is compared before the text.
std::uint32_t Tag(std::string_view text) {
    return static_cast<std::uint32_t>(FoldedHash(text) >> 32);
}

// The smallest table (a power of two) that holds n texts at most half full.
std::size_t SlotsFor(std::size_t n) {
    std::size_t slots = 16;
    while (slots / 2 < n) {
        slots *= 2;
    }
    return slots;
}

} // namespace

std::size_t MEMBERSHIP_NoCaseHash::operator()(std::string_view text) const {
    return static_cast<std::size_t>(FoldedHash(text));
}

bool MEMBERSHIP_NoCaseEqual::operator()(std::string_view a, std::string_view b) const {
    if (a.size() != b.size()) {
        return false;
    }
    return a.empty() || FoldedEqual(a.data(), b.data(), a.size());
}

CNoCaseIndex::CNoCaseIndex(const STRINGLIST* list) {
    if (!IsValidList(list)) {
        return;
    }
    Reserve(CountNodes(list));
    for (const STRINGLIST_NODE* node = list->pHead; node != nullptr; node = node->pNext) {
        Add(STRINGLIST_NodeText(node));
    }
}

void CNoCaseIndex::Reserve(std::size_t n) {
    const std::size_t slots = SlotsFor(n);
    if (slots > m_Slots.size()) {
        Grow(slots);
    }
    m_Entries.reserve(n);
}

void CNoCaseIndex::Grow(std::size_t nSlots) {
    std::vector<Slot> old(nSlots, Slot{0, NotFound});
    old.swap(m_Slots);
    const std::size_t mask = m_Slots.size() - 1;
    for (const Slot& slot : old) {
        if (slot.nEntry == NotFound) {
            continue;
        }
        std::size_t i = slot.nHash & mask;
        while (m_Slots[i].nEntry != NotFound) {
            i = (i + 1) & mask;
        }
        m_Slots[i] = slot;
    }
}

std::size_t CNoCaseIndex::Probe(std::string_view text, std::uint32_t tag) const {
    const std::size_t mask = m_Slots.size() - 1;
    for (std::size_t i = tag & mask;; i = (i + 1) & mask) {
        const Slot& slot = m_Slots[i];
        if (slot.nEntry == NotFound) {
            return i;
        }
        if (slot.nHash == tag) {
            const Entry& entry = m_Entries[slot.nEntry];
            if (entry.nLength == text.size() &&
                (text.empty() || FoldedEqual(entry.pText, text.data(), text.size()))) {
                return i;
            }
        }
    }
}

std::uint32_t CNoCaseIndex::InsertHashed(std::string_view text, std::uint32_t tag,
                                         std::uint32_t value) {
    Slot& slot = m_Slots[Probe(text, tag)];
    if (slot.nEntry != NotFound) {
        return m_Entries[slot.nEntry].nValue;
    }
    m_Entries.push_back(Entry{text.data(), text.size(), value});
    slot = Slot{tag, static_cast<std::uint32_t>(m_Entries.size() - 1)};
    return value;
}

std::uint32_t CNoCaseIndex::FindHashed(std::string_view text, std::uint32_t tag) const {
    const Slot& slot = m_Slots[Probe(text, tag)];
    return slot.nEntry != NotFound ? m_Entries[slot.nEntry].nValue : NotFound;
}

std::uint32_t CNoCaseIndex::Insert(std::string_view text, std::uint32_t value) {
    if ((m_Entries.size() + 1) * 2 > m_Slots.size()) {
        Grow(SlotsFor(m_Entries.size() + 1));
    }
    return InsertHashed(text, Tag(text), value);
}

std::uint32_t CNoCaseIndex::Find(std::string_view text) const {
    return m_Entries.empty() ? NotFound : FindHashed(text, Tag(text));
}

template <class FN>
void CNoCaseIndex::ForEachAhead(const std::vector<std::string_view>& texts, FN fn) const {
    constexpr std::size_t kAhead = 8;
    std::uint32_t tags[kAhead];
    const std::size_t mask = m_Slots.size() - 1;
    const std::size_t n = texts.size();
    for (std::size_t i = 0; i < n + kAhead; ++i) {
        if (i >= kAhead) {
            fn(i - kAhead, tags[(i - kAhead) % kAhead]);
        }
        if (i < n) {
            const std::uint32_t tag = Tag(texts[i]);
            tags[i % kAhead] = tag;
            __builtin_prefetch(&m_Slots[tag & mask]);
        }
    }
}

std::vector<std::uint32_t> CNoCaseIndex::InsertEach(const std::vector<std::string_view>& texts,
                                                    const std::vector<std::uint32_t>& values) {
    std::vector<std::uint32_t> results(texts.size(), NotFound);
    Reserve(m_Entries.size() + texts.size()); // no growing on the way
    ForEachAhead(texts, [&](std::size_t i, std::uint32_t tag) {
        results[i] = InsertHashed(texts[i], tag, i < values.size() ? values[i] : 0);
    });
    return results;
}

std::vector<std::uint32_t>
CNoCaseIndex::FindEach(const std::vector<std::string_view>& texts) const {
    std::vector<std::uint32_t> results(texts.size(), NotFound);
    if (!m_Entries.empty()) {
        ForEachAhead(texts, [&](std::size_t i, std::uint32_t tag) {
            results[i] = FindHashed(texts[i], tag);
        });
    }
    return results;
}

bool CNoCaseIndex::Add(std::string_view text) {
    const std::size_t before = m_Entries.size();
    Insert(text, 0);
    return m_Entries.size() != before;
}

bool CNoCaseIndex::Contains(std::string_view text) const {
    return Find(text) != NotFound;
}

BOOL MEMBERSHIP_RemoveDuplicates(STRINGLIST* list) {
    if (!IsValidList(list)) {
        return STRINGLIST_RemoveDuplicates(list);
    }
    std::vector<const char*> kept;
    bool dropped = false;
    {
        CNoCaseIndex seen; // views the list's strings: used up before the refill
        seen.Reserve(CountNodes(list));
        for (const STRINGLIST_NODE* node = list->pHead; node != nullptr; node = node->pNext) {
            const char* text = STRINGLIST_NodeText(node);
            if (seen.Add(text)) {
                kept.push_back(text);
            } else {
                dropped = true;
            }
        }
    }
    if (dropped) {
        Refill(list, kept);
    }
    return 1;
}

BOOL MEMBERSHIP_Subtract(STRINGLIST* list, const STRINGLIST* other) {
    if (!IsValidList(list) || !IsValidList(other)) {
        return STRINGLIST_Subtract(list, other);
    }
    if (list->pHead == nullptr) {
        return 0;
    }
    std::unordered_map<std::string_view, int> counts;
    for (const STRINGLIST_NODE* node = other->pHead; node != nullptr; node = node->pNext) {
        ++counts[STRINGLIST_NodeText(node)];
    }
    RemoveCounted(list, counts);
    return 1;
}

int MEMBERSHIP_RemoveEach(STRINGLIST* list, const std::vector<std::string>& texts) {
    return MEMBERSHIP_RemoveEachView(list,
                                     std::vector<std::string_view>(texts.begin(), texts.end()));
}

int MEMBERSHIP_RemoveEachView(STRINGLIST* list, const std::vector<std::string_view>& texts) {
    if (!IsValidList(list) || list->pHead == nullptr) {
        return 0;
    }
    std::unordered_map<std::string_view, int> counts;
    for (std::string_view text : texts) {
        if (!text.empty()) {
            ++counts[text];
        }
    }
    return RemoveCounted(list, counts);
}

std::vector<std::string> MEMBERSHIP_ToVector(const STRINGLIST* list) {
    std::vector<std::string> texts;
    if (!IsValidList(list)) {
        return texts;
    }
    for (const STRINGLIST_NODE* node = list->pHead; node != nullptr; node = node->pNext) {
        texts.emplace_back(STRINGLIST_NodeText(node));
    }
    return texts;
}
