// Linear-time list operations for resolving sets against a master list of
// many thousands of plug-ins.
//
// STRINGLIST's own membership, subtraction and duplicate removal walk the
// list once per element, which makes resolving a large set quadratic. The
// functions here give exactly the results of the STRINGLIST operations they
// stand in for (the same strings kept, in the same order, with the same
// letter case) through hash indexes built once per call.
//
// Letter case is folded as the platform folds file names: ASCII letters only,
// every other byte compares as it is (OS_CompareNoCase).
#pragma once

#include "lib/os/Types.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

struct STRINGLIST;

// The text with its ASCII letters in lower case: the key under which two
// texts equal without regard to case meet.
std::string MEMBERSHIP_FoldCase(std::string_view text);

// Hash and equality of texts without regard to (ASCII) letter case, as
// MEMBERSHIP_FoldCase folds them, computed without making a folded copy.
struct MEMBERSHIP_NoCaseHash {
    std::size_t operator()(std::string_view text) const;
};
struct MEMBERSHIP_NoCaseEqual {
    bool operator()(std::string_view a, std::string_view b) const;
};

// A case-insensitive set of texts: "does the list contain this text, ignoring
// case" in constant time on average, as STRINGLIST_Contains answers it.
//
// The index holds views, not copies: every text added (and the strings of
// the list it was built from) must stay alive and unchanged while the index
// is used. Resolving a set indexes tens of thousands of paths that live in
// lists anyway; a copy of each was most of the cost.
//
// The table is one flat array (open addressing, linear probing, at most half
// full): an entry is the text's place and length, its folded hash and a
// number of the caller's, so adding a text allocates nothing once the table
// has room, and a probe compares hashes before it reads any text.
class CNoCaseIndex {
public:
    // What Find gives for a text that is not in the index.
    static constexpr std::uint32_t NotFound = 0xFFFFFFFFu;

    CNoCaseIndex() = default;
    // Indexes every string of the list (none for a null or invalid list).
    explicit CNoCaseIndex(const STRINGLIST* list);

    // TRUE when the text was not in the index yet (ignoring case).
    bool Add(std::string_view text);
    bool Contains(std::string_view text) const;
    std::size_t GetCount() const { return m_nCount; }
    bool IsEmpty() const { return m_nCount == 0; }
    // Room for n texts in all, so that adding that many does not grow the table.
    void Reserve(std::size_t n);

    // Adds the text with the number when no equal text (ignoring case) is
    // there yet, and returns the number of the text that is there: value
    // itself when the text was new.
    std::uint32_t Insert(std::string_view text, std::uint32_t value);
    // The number of the equal text (ignoring case), or NotFound.
    std::uint32_t Find(std::string_view text) const;

private:
    struct Slot {
        const char* pText; // null for a free slot
        std::size_t nLength;
        std::uint32_t nHash; // the high half of the folded hash: it also places the slot
        std::uint32_t nValue;
    };
    // The slot that holds the text (of that hash), or the free one where it would go.
    std::size_t Probe(std::string_view text, std::uint32_t hash) const;
    void Grow(std::size_t nSlots);

    std::vector<Slot> m_Slots; // a power of two in size, or empty
    std::size_t m_nCount = 0;
};

// STRINGLIST_RemoveDuplicates: keeps the first of the strings that are equal
// ignoring case, with its letter case and position. 1; 0 (with the list's
// own pre-condition report) for an invalid list.
BOOL MEMBERSHIP_RemoveDuplicates(STRINGLIST* list);

// STRINGLIST_Subtract: for each string of other, in turn, removes the first
// string of list that equals it exactly (case included). 0 when list is
// empty, 1 otherwise; 0 (with a pre-condition report) for an invalid list.
BOOL MEMBERSHIP_Subtract(STRINGLIST* list, const STRINGLIST* other);

// STRINGLIST_Remove once for each text, in turn: removes the first exact
// match of every text. Empty texts match nothing. The number of strings
// removed.
int MEMBERSHIP_RemoveEach(STRINGLIST* list, const std::vector<std::string>& texts);
// The same for views of texts that live elsewhere (and outlive the call).
int MEMBERSHIP_RemoveEachView(STRINGLIST* list, const std::vector<std::string_view>& texts);

// The strings of a list, in order (empty for a null or invalid list).
std::vector<std::string> MEMBERSHIP_ToVector(const STRINGLIST* list);
