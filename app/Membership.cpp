#include "app/Membership.h"

#include "lib/base/STRINGLIST.h"

#include <functional>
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

char FoldChar(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

} // namespace

std::size_t MEMBERSHIP_NoCaseHash::operator()(std::string_view text) const {
    // The standard hash of the folded text. A path fits the buffer (the fold
    // into it is a plain loop the compiler does many bytes at a time); a
    // longer text is folded into a string of its own.
    char buffer[512];
    if (text.size() > sizeof buffer) {
        return std::hash<std::string_view>()(MEMBERSHIP_FoldCase(text));
    }
    for (std::size_t i = 0; i < text.size(); ++i) {
        buffer[i] = FoldChar(text[i]);
    }
    return std::hash<std::string_view>()(std::string_view(buffer, text.size()));
}

bool MEMBERSHIP_NoCaseEqual::operator()(std::string_view a, std::string_view b) const {
    if (a.size() != b.size()) {
        return false;
    }
    if (a == b) {
        return true; // the usual case: the same text
    }
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (FoldChar(a[i]) != FoldChar(b[i])) {
            return false;
        }
    }
    return true;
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

bool CNoCaseIndex::Add(std::string_view text) {
    return m_Keys.insert(text).second;
}

bool CNoCaseIndex::Contains(std::string_view text) const {
    return m_Keys.find(text) != m_Keys.end();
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
