#include "app/Membership.h"

#include "lib/base/STRINGLIST.h"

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

std::uint64_t Mix(std::uint64_t h, std::uint64_t w) {
    h = (h ^ w) * 0xBF58476D1CE4E5B9ull;
    return h ^ (h >> 29);
}

// A hash of the folded text, eight bytes at a time.
std::uint64_t FoldedHash(std::string_view text) {
    const char* p = text.data();
    std::size_t n = text.size();
    std::uint64_t h = 0x9E3779B97F4A7C15ull ^ n;
    for (; n >= 8; p += 8, n -= 8) {
        h = Mix(h, FoldWord(LoadWord(p, 8)));
    }
    if (n != 0) {
        h = Mix(h, FoldWord(LoadWord(p, n)));
    }
    h ^= h >> 32;
    h *= 0x94D049BB133111EBull;
    return h ^ (h >> 29);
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

// Where an added text's view points: never null, so that a null pointer
// marks a free slot (an empty view may have none).
const char* const kEmptyText = "";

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
}

void CNoCaseIndex::Grow(std::size_t nSlots) {
    std::vector<Slot> old(nSlots, Slot{nullptr, 0, 0, 0});
    old.swap(m_Slots);
    const std::size_t mask = m_Slots.size() - 1;
    for (const Slot& slot : old) {
        if (slot.pText == nullptr) {
            continue;
        }
        std::size_t i = slot.nHash & mask;
        while (m_Slots[i].pText != nullptr) {
            i = (i + 1) & mask;
        }
        m_Slots[i] = slot;
    }
}

std::size_t CNoCaseIndex::Probe(std::string_view text, std::uint32_t tag) const {
    const std::size_t mask = m_Slots.size() - 1;
    for (std::size_t i = tag & mask;; i = (i + 1) & mask) {
        const Slot& slot = m_Slots[i];
        if (slot.pText == nullptr ||
            (slot.nHash == tag && slot.nLength == text.size() &&
             (text.empty() || FoldedEqual(slot.pText, text.data(), text.size())))) {
            return i;
        }
    }
}

std::uint32_t CNoCaseIndex::Insert(std::string_view text, std::uint32_t value) {
    if ((m_nCount + 1) * 2 > m_Slots.size()) {
        Grow(SlotsFor(m_nCount + 1));
    }
    const std::uint32_t tag = Tag(text);
    Slot& slot = m_Slots[Probe(text, tag)];
    if (slot.pText != nullptr) {
        return slot.nValue;
    }
    slot = Slot{text.data() != nullptr ? text.data() : kEmptyText, text.size(), tag, value};
    ++m_nCount;
    return value;
}

std::uint32_t CNoCaseIndex::Find(std::string_view text) const {
    if (m_nCount == 0) {
        return NotFound;
    }
    const Slot& slot = m_Slots[Probe(text, Tag(text))];
    return slot.pText != nullptr ? slot.nValue : NotFound;
}

bool CNoCaseIndex::Add(std::string_view text) {
    const std::size_t before = m_nCount;
    Insert(text, 0);
    return m_nCount != before;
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
