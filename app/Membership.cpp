#include "app/Membership.h"

#include "lib/base/STRINGLIST.h"
#include "lib/fw/FlatIndex.h"

#include <algorithm>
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
    const STRINGLIST_HOLDER fresh(STRINGLIST_ConstructLike(list));
    if (fresh.Get() != nullptr) {
        for (const char* text : kept) {
            STRINGLIST_Add(fresh.Get(), text);
        }
        if (STRINGLIST_Swap(list, fresh.Get())) {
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
    m_Index.Reserve(n);
    ReserveEntries(n);
}

void CNoCaseIndex::ReserveEntries(std::size_t n) {
    const std::size_t used = m_Index.size();
    if (used + (m_nLastSize - m_nLastUsed) >= n) {
        return;
    }
    m_nLastSize = std::max<std::size_t>(n - used, 16);
    m_nLastUsed = 0;
    m_Chunks.push_back(std::make_unique_for_overwrite<Entry[]>(m_nLastSize));
}

std::uint32_t CNoCaseIndex::InsertHashed(std::string_view text, std::size_t hash,
                                         std::uint32_t value) {
    if (const Entry* there = m_Index.Find(text, hash)) {
        return there->nValue;
    }
    if (m_nLastUsed == m_nLastSize) {
        ReserveEntries(2 * m_Index.size() + 1); // the entries double, as the table does
    }
    Entry* entry = &m_Chunks.back()[m_nLastUsed++];
    *entry = Entry{text, value};
    m_Index.Insert(entry, hash);
    return value;
}

std::uint32_t CNoCaseIndex::Insert(std::string_view text, std::uint32_t value) {
    return InsertHashed(text, Index::Hash(text), value);
}

std::uint32_t CNoCaseIndex::Find(std::string_view text) const {
    const Entry* entry = m_Index.Find(text);
    return entry != nullptr ? entry->nValue : NotFound;
}

template <class FN>
void CNoCaseIndex::ForEachAhead(const std::vector<std::string_view>& texts, FN fn) const {
    constexpr std::size_t kAhead = 8;
    std::size_t hashes[kAhead];
    const std::size_t n = texts.size();
    for (std::size_t i = 0; i < n + kAhead; ++i) {
        if (i >= kAhead) {
            fn(i - kAhead, hashes[(i - kAhead) % kAhead]);
        }
        if (i < n) {
            const std::size_t hash = Index::Hash(texts[i]);
            hashes[i % kAhead] = hash;
            m_Index.Prefetch(hash);
        }
    }
}

std::vector<std::uint32_t> CNoCaseIndex::InsertEach(const std::vector<std::string_view>& texts,
                                                    const std::vector<std::uint32_t>& values) {
    std::vector<std::uint32_t> results(texts.size(), NotFound);
    Reserve(m_Index.size() + texts.size()); // no growing on the way
    ForEachAhead(texts, [&](std::size_t i, std::size_t hash) {
        results[i] = InsertHashed(texts[i], hash, i < values.size() ? values[i] : 0);
    });
    return results;
}

std::vector<std::uint32_t>
CNoCaseIndex::FindEach(const std::vector<std::string_view>& texts) const {
    std::vector<std::uint32_t> results(texts.size(), NotFound);
    if (!m_Index.empty()) {
        ForEachAhead(texts, [&](std::size_t i, std::size_t hash) {
            const Entry* entry = m_Index.Find(texts[i], hash);
            results[i] = entry != nullptr ? entry->nValue : NotFound;
        });
    }
    return results;
}

bool CNoCaseIndex::Add(std::string_view text) {
    const std::size_t before = m_Index.size();
    Insert(text, 0);
    return m_Index.size() != before;
}

bool CNoCaseIndex::Contains(std::string_view text) const {
    return m_Index.Find(text) != nullptr;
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
