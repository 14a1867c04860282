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
// The table is flat: an array of slots (open addressing, linear probing, at
// most half full) of 8 bytes, the text's folded hash and the number of its
// entry, and an array of the entries in the order they were added (the
// text's place and length, and a number of the caller's). Adding a text
// allocates nothing once the table has room; a probe compares hashes and
// reads an entry, and then its text, only when they match.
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
    std::size_t GetCount() const { return m_Entries.size(); }
    bool IsEmpty() const { return m_Entries.empty(); }
    // Room for n texts in all, so that adding that many does not grow the table.
    void Reserve(std::size_t n);

    // Adds the text with the number when no equal text (ignoring case) is
    // there yet, and returns the number of the text that is there: value
    // itself when the text was new.
    std::uint32_t Insert(std::string_view text, std::uint32_t value);
    // The number of the equal text (ignoring case), or NotFound.
    std::uint32_t Find(std::string_view text) const;
    // Insert(texts[i], values[i]) and Find(texts[i]) for every text in
    // turn, with the results in order. A table of many thousands of texts is
    // larger than the processor's nearer caches: these work out the places
    // of the texts a few ahead and have the processor fetch them meanwhile.
    std::vector<std::uint32_t> InsertEach(const std::vector<std::string_view>& texts,
                                          const std::vector<std::uint32_t>& values);
    std::vector<std::uint32_t> FindEach(const std::vector<std::string_view>& texts) const;

private:
    struct Slot {
        std::uint32_t nHash;  // the high half of the folded hash: it also places the slot
        std::uint32_t nEntry; // NotFound for a free slot
    };
    struct Entry {
        const char* pText;
        std::size_t nLength;
        std::uint32_t nValue;
    };
    // The slot that holds the text (of that hash), or the free one where it would go.
    std::size_t Probe(std::string_view text, std::uint32_t hash) const;
    std::uint32_t InsertHashed(std::string_view text, std::uint32_t hash, std::uint32_t value);
    std::uint32_t FindHashed(std::string_view text, std::uint32_t hash) const;
    // fn(i, hash of texts[i]) in order, with the slot of texts[i + kAhead]
    // asked for meanwhile.
    template <class FN> void ForEachAhead(const std::vector<std::string_view>& texts, FN fn) const;
    void Grow(std::size_t nSlots);

    std::vector<Slot> m_Slots; // a power of two in size, or empty
    std::vector<Entry> m_Entries;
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
