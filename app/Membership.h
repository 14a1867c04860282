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

#include "lib/fw/FlatIndex.h"
#include "lib/os/Types.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

struct STRINGLIST;

// A case-insensitive set of texts: "does the list contain this text, ignoring
// case" in constant time on average, as STRINGLIST_Contains answers it.
//
// The index holds views, not copies: every text added (and the strings of
// the list it was built from) must stay alive and unchanged while the index
// is used. Resolving a set indexes tens of thousands of paths that live in
// lists anyway; a copy of each was most of the cost.
//
// It is the maps' flat index (CFlatIndex) with case-insensitive keys, over
// entries (the text's view and a number of the caller's) kept in chunks
// that never move. Adding a text allocates nothing once the table has room;
// a probe compares hashes and reads an entry, and then its text, only when
// they match.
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
    std::size_t GetCount() const { return m_Index.size(); }
    bool IsEmpty() const { return m_Index.empty(); }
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
    struct Entry {
        std::string_view text;
        std::uint32_t nValue;
    };
    struct KeyOf {
        std::string_view operator()(const Entry* entry) const { return entry->text; }
    };
    using Index = CFlatIndex<Entry, KeyOf, FW_NoCaseKey>;

    std::uint32_t InsertHashed(std::string_view text, std::size_t hash, std::uint32_t value);
    // fn(i, hash of texts[i]) in order, with the slot of texts[i + kAhead]
    // asked for meanwhile.
    template <class FN> void ForEachAhead(const std::vector<std::string_view>& texts, FN fn) const;
    // Room for n entries in all in the chunks (entries are never removed).
    void ReserveEntries(std::size_t n);

    Index m_Index;
    std::vector<std::unique_ptr<Entry[]>> m_Chunks; // never moved: the index points at them
    std::size_t m_nLastSize = 0;                    // entries of the last chunk
    std::size_t m_nLastUsed = 0;                    // of them in use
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
