// The framework's containers: the string-keyed maps (text -> text, text ->
// object pointer) and the list of object pointers.
//
// The maps keep their entries in insertion order: a walk (GetStartPosition /
// GetNextAssoc, or a range-for) visits them in the order their keys were
// first added, and two walks of an unchanged map visit them in the same
// order. SetAt of a key already present replaces the value in place (the entry
// keeps its position); RemoveKey takes one entry out and keeps the order of
// the others. Keys compare exactly (with case). Lookups go through a hash
// index: constant time on average, for maps of many thousands of entries.
//
// During a walk the entry just returned by GetNextAssoc may be removed (the
// position already names the next one); removing any other entry, or adding
// one, ends the walk's validity.
//
// Classes:
//   CMapStringToString  text -> text
//   CMapStringToOb      text -> object pointer (not owned)
//   CObList             a list of object pointers, owning them or not
//     COwnedObList        the owning list
#pragma once

#include "lib/fw/FlatIndex.h"
#include "lib/fw/Object.h"
#include "lib/fw/PooledText.h"
#include "lib/os/Types.h"

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <new>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// An opaque iteration cursor; null when there is no (further) element.
struct VHX_POSITION_TAG;
using POSITION = VHX_POSITION_TAG*;

// One entry of a string-keyed map, as a range-for sees it:
//   for (auto& [key, value] : map) ...
template <class VALUE> struct CMapPair {
    // Reads like a const std::string; the keys of a map read from an
    // archive share one pool of texts (PooledText.h).
    const CPooledText key;
    VALUE value;
};

// The map itself, shared by CMapStringToString and CMapStringToOb.
//
// Its entries (key and value, nothing else) sit in insertion order in an
// array of blocks: a first block of the size Reserve asks of an empty map,
// then blocks of 8, 16, 32 ... entries, so that an entry never moves while
// the map grows and a map of 50,000 entries read at once holds no more than
// them. A removed entry leaves a hole that walks pass over; the holes are
// closed (the entries then move up) when an entry is added to a map that
// holds more holes than entries. The hash index holds each entry's number
// in 32 bits (CCompactIndex).
//
// A reference to an entry's value (operator[], PLookup) stays good while
// the entry is in the map, except across an addition that closes the holes.
template <class VALUE> class CStringKeyMap : public CObject {
public:
    using CPair = CMapPair<VALUE>;
    // An entry's number: its place in the array, holes counted. Numbers
    // stay as they are while no entry is removed.
    static constexpr std::uint32_t kNoEntry = CCompactIndex::kNone;

    CStringKeyMap() = default;
    CStringKeyMap(const CStringKeyMap& other) : CObject(other) { CopyFrom(other); }
    CStringKeyMap& operator=(const CStringKeyMap& other) {
        if (this != &other) {
            CStringKeyMap copy(other);
            Swap(copy);
        }
        return *this;
    }
    CStringKeyMap(CStringKeyMap&& other) noexcept { Swap(other); }
    CStringKeyMap& operator=(CStringKeyMap&& other) noexcept {
        if (this != &other) {
            RemoveAllEntries();
            Swap(other);
        }
        return *this;
    }
    ~CStringKeyMap() override { RemoveAllEntries(); }

    int GetCount() const { return static_cast<int>(m_Index.size()); }
    int GetSize() const { return GetCount(); }
    bool IsEmpty() const { return m_Index.empty(); }

    // TRUE and the value when the key has an entry; FALSE (value untouched) otherwise.
    BOOL Lookup(std::string_view key, VALUE& rValue) const {
        const CPair* p = PLookup(key);
        if (p == nullptr) {
            return FALSE;
        }
        rValue = p->value;
        return TRUE;
    }
    // The entry of that key, or null.
    const CPair* PLookup(std::string_view key) const {
        const std::uint32_t n = FindEntry(key);
        return n == kNoEntry ? nullptr : &EntryAt(n);
    }
    CPair* PLookup(std::string_view key) {
        const std::uint32_t n = FindEntry(key);
        return n == kNoEntry ? nullptr : &EntryAt(n);
    }
    // The number of the key's entry, or kNoEntry; GetEntry gives the entry.
    std::uint32_t FindEntry(std::string_view key) const { return FindEntry(key, KeyHash(key)); }
    std::uint32_t FindEntry(std::string_view key, std::size_t hash) const {
        return m_Index.Find(hash, [&](std::uint32_t n) { return EntryAt(n).key.view() == key; });
    }
    const CPair& GetEntry(std::uint32_t number) const { return EntryAt(number); }
    CPair& GetEntry(std::uint32_t number) { return EntryAt(number); }
    // Whether number is an entry's (not a removed one's).
    bool HasEntry(std::uint32_t number) const { return number < m_nEntries && !IsHole(number); }
    // Every entry's number is below this (holes counted).
    std::size_t GetEntryLimit() const { return m_nEntries; }

    // Adds the entry at the end, or replaces the value of the entry already
    // there (which keeps its position).
    void SetAt(std::string_view key, const VALUE& value) { (*this)[key] = value; }
    // The value of the key, added at the end with a default value when absent.
    VALUE& operator[](std::string_view key) {
        const std::size_t hash = KeyHash(key);
        const std::uint32_t n = FindEntry(key, hash);
        if (n != kNoEntry) {
            return EntryAt(n).value;
        }
        return Append(CPooledText(key), hash).value;
    }

    // The entry of the key, added at the end with a default value when
    // absent, for a key the caller gives up: a new entry takes the text
    // itself instead of a copy (loading, where every key is read into a
    // string of its own).
    CPair& TakeKeySlot(CPooledText&& key) { return TakeKeySlot(std::move(key), KeyHash(key)); }
    // The same with the key's KeyHash, computed before (see PrefetchKey).
    CPair& TakeKeySlot(CPooledText&& key, std::size_t hash) {
        const std::uint32_t n = FindEntry(key, hash);
        if (n != kNoEntry) {
            return EntryAt(n);
        }
        return Append(std::move(key), hash);
    }

    // The hash of a key as the index has it, and a hint that a lookup of it
    // will follow: a loader that reads the entry's value between the two
    // finds the index's memory at hand.
    static std::size_t KeyHash(std::string_view key) {
        return static_cast<std::size_t>(FW_HashText(key));
    }
    void PrefetchKey(std::size_t hash) const { m_Index.Prefetch(hash); }

    // Removes the key's entry; FALSE when there is none. The other entries keep their order.
    BOOL RemoveKey(std::string_view key) {
        const std::size_t hash = KeyHash(key);
        const std::uint32_t n = FindEntry(key, hash);
        if (n == kNoEntry) {
            return FALSE;
        }
        m_Index.Erase(hash, n, HashOfEntry());
        EntryAt(n).~CPair();
        if (n + 1 == m_nEntries && m_nHoles == 0) {
            --m_nEntries; // the last one: no hole
            return TRUE;
        }
        MarkHole(n);
        return TRUE;
    }
    void RemoveAll() { RemoveAllEntries(); }
    // Room for n entries in all, so that adding that many does not rebuild
    // the index on the way (loading a map of a known count); an empty map
    // takes them in one block.
    void Reserve(std::size_t n) {
        if (m_nEntries == 0 && m_nFirst == 0 && m_nBlocks == 0 && n > kFirstBlock &&
            n < CCompactIndex::kNone) {
            m_pFirst = static_cast<CPair*>(::operator new(n * sizeof(CPair)));
            m_nFirst = static_cast<std::uint32_t>(n);
        }
        m_Index.Reserve(m_nEntries + (n > static_cast<std::size_t>(GetCount())
                                          ? n - static_cast<std::size_t>(GetCount())
                                          : 0),
                        HashOfEntry());
    }

    // The walk: pos = GetStartPosition(); while (pos) GetNextAssoc(pos, key, value);
    POSITION GetStartPosition() const { return ToPosition(NextLive(0)); }
    void GetNextAssoc(POSITION& rPos, std::string& rKey, VALUE& rValue) const {
        const std::uint32_t n = rPos == nullptr ? kNoEntry : NextLive(FromPosition(rPos));
        if (n == kNoEntry) {
            rPos = nullptr;
            return;
        }
        const CPair& entry = EntryAt(n);
        rKey = entry.key;
        rValue = entry.value;
        rPos = ToPosition(NextLive(n + 1));
    }

    template <class PAIR, class MAP> class Iterator {
    public:
        using value_type = CPair;
        using difference_type = std::ptrdiff_t;
        Iterator() = default;
        Iterator(MAP* map, std::uint32_t n) : m_pMap(map), m_n(n) {}
        PAIR& operator*() const { return m_pMap->EntryAt(m_n); }
        PAIR* operator->() const { return &m_pMap->EntryAt(m_n); }
        Iterator& operator++() {
            m_n = m_pMap->NextLive(m_n + 1);
            return *this;
        }
        Iterator operator++(int) {
            Iterator old = *this;
            ++*this;
            return old;
        }
        bool operator==(const Iterator& other) const { return m_n == other.m_n; }
        bool operator!=(const Iterator& other) const { return m_n != other.m_n; }

    private:
        MAP* m_pMap = nullptr;
        std::uint32_t m_n = kNoEntry;
    };
    using iterator = Iterator<CPair, CStringKeyMap>;
    using const_iterator = Iterator<const CPair, const CStringKeyMap>;
    iterator begin() { return iterator(this, NextLive(0)); }
    iterator end() { return iterator(this, kNoEntry); }
    const_iterator begin() const { return const_iterator(this, NextLive(0)); }
    const_iterator end() const { return const_iterator(this, kNoEntry); }

private:
    // The blocks after the first: block k holds 8 << k entries.
    static constexpr std::size_t kFirstBlock = 8;

    static POSITION ToPosition(std::uint32_t n) {
        return n == kNoEntry ? nullptr
                             : reinterpret_cast<POSITION>(static_cast<std::uintptr_t>(n) + 1);
    }
    static std::uint32_t FromPosition(POSITION pos) {
        return static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(pos) - 1);
    }

    // Where entry n lives (its memory, live or not).
    CPair* Place(std::size_t n) const {
        if (n < m_nFirst) {
            return m_pFirst + n;
        }
        const std::size_t j = n - m_nFirst;
        const unsigned k = static_cast<unsigned>(std::bit_width(j / kFirstBlock + 1)) - 1;
        return m_pBlocks[k] + (j - kFirstBlock * ((std::size_t{1} << k) - 1));
    }
    CPair& EntryAt(std::size_t n) const { return *Place(n); }

    // The bitmap of holes: its number of words, then the words.
    std::size_t HoleWords() const { return m_pHoles != nullptr ? m_pHoles[0] : 0; }
    bool IsHole(std::size_t n) const {
        return m_pHoles != nullptr && ((m_pHoles[1 + n / 64] >> (n % 64)) & 1) != 0;
    }
    // Makes the bitmap cover entry n.
    void CoverHoles(std::size_t n) {
        const std::size_t words = HoleWords();
        if (words * 64 > n) {
            return;
        }
        const std::size_t grown = words == 0 ? n / 64 + 1 : std::max(n / 64 + 1, words * 2);
        auto* bits = new std::uint64_t[1 + grown]();
        if (m_pHoles != nullptr) {
            std::memcpy(bits + 1, m_pHoles + 1, words * sizeof(std::uint64_t));
        }
        bits[0] = grown;
        delete[] m_pHoles;
        m_pHoles = bits;
    }
    // The first live entry at n or after, or kNoEntry.
    std::uint32_t NextLive(std::size_t n) const {
        while (n < m_nEntries && IsHole(n)) {
            ++n;
        }
        return n < m_nEntries ? static_cast<std::uint32_t>(n) : kNoEntry;
    }
    void MarkHole(std::size_t n) {
        CoverHoles(m_nEntries - 1);
        m_pHoles[1 + n / 64] |= std::uint64_t{1} << (n % 64);
        ++m_nHoles;
    }

    auto HashOfEntry() const {
        return [this](std::uint32_t n) { return KeyHash(EntryAt(n).key); };
    }

    CPair& Append(CPooledText&& key, std::size_t hash) {
        if (m_nHoles > kFirstBlock && m_nHoles > static_cast<std::size_t>(GetCount())) {
            CStringKeyMap compact(*this);
            Swap(compact);
        }
        if (m_nEntries >= CCompactIndex::kNone - 1) {
            throw std::bad_alloc();
        }
        const std::size_t n = m_nEntries;
        if (n >= m_nFirst) {
            const std::size_t j = n - m_nFirst;
            const unsigned k = static_cast<unsigned>(std::bit_width(j / kFirstBlock + 1)) - 1;
            if (k == m_nBlocks) {
                auto** blocks = new CPair*[k + 1];
                std::copy(m_pBlocks, m_pBlocks + k, blocks);
                try {
                    blocks[k] =
                        static_cast<CPair*>(::operator new((kFirstBlock << k) * sizeof(CPair)));
                } catch (...) {
                    delete[] blocks;
                    throw;
                }
                delete[] m_pBlocks;
                m_pBlocks = blocks;
                ++m_nBlocks;
            }
        }
        if (m_pHoles != nullptr) {
            CoverHoles(n);
        }
        CPair* p = new (Place(n)) CPair{std::move(key), VALUE()};
        try {
            m_Index.Insert(hash, static_cast<std::uint32_t>(n), HashOfEntry());
        } catch (...) {
            p->~CPair();
            throw;
        }
        ++m_nEntries;
        return *p;
    }
    void RemoveAllEntries() {
        m_Index.Clear();
        for (std::size_t n = 0; n < m_nEntries; ++n) {
            if (!IsHole(n)) {
                EntryAt(n).~CPair();
            }
        }
        ::operator delete(static_cast<void*>(m_pFirst));
        for (std::size_t k = 0; k < m_nBlocks; ++k) {
            ::operator delete(static_cast<void*>(m_pBlocks[k]));
        }
        delete[] m_pBlocks;
        delete[] m_pHoles;
        m_pFirst = nullptr;
        m_pBlocks = nullptr;
        m_pHoles = nullptr;
        m_nFirst = 0;
        m_nBlocks = 0;
        m_nEntries = 0;
        m_nHoles = 0;
    }
    void CopyFrom(const CStringKeyMap& other) {
        Reserve(static_cast<std::size_t>(other.GetCount()));
        for (const auto& [key, value] : other) {
            Append(CPooledText(key), KeyHash(key)).value = value;
        }
    }
    void Swap(CStringKeyMap& other) noexcept {
        std::swap(m_pFirst, other.m_pFirst);
        std::swap(m_pBlocks, other.m_pBlocks);
        std::swap(m_pHoles, other.m_pHoles);
        std::swap(m_nFirst, other.m_nFirst);
        std::swap(m_nBlocks, other.m_nBlocks);
        std::swap(m_nEntries, other.m_nEntries);
        std::swap(m_nHoles, other.m_nHoles);
        m_Index.Swap(other.m_Index);
    }

    // A map is small: a document holds two in every set.
    CPair* m_pFirst = nullptr;         // the block of Reserve, or null
    CPair** m_pBlocks = nullptr;       // the other blocks
    std::uint64_t* m_pHoles = nullptr; // a bit per removed entry; null when none was
    std::uint32_t m_nFirst = 0;        // entries of the first block
    std::uint32_t m_nBlocks = 0;
    std::uint32_t m_nEntries = 0; // entries and holes
    std::uint32_t m_nHoles = 0;
    CCompactIndex m_Index;
};

// Text -> text. Serialize stores and reads the framework's string-to-string
// map form (Archive.h: SerializeMapStringToString).
class CMapStringToString : public CStringKeyMap<std::string> {
    DECLARE_DYNAMIC(CMapStringToString)
public:
    void Serialize(CArchive& ar) override;
};

// Text -> object pointer. The map does not own its objects: whoever fills it
// deletes them (DeleteAllObjects is the usual way, before RemoveAll).
class CMapStringToOb : public CStringKeyMap<CObject*> {
    DECLARE_DYNAMIC(CMapStringToOb)
public:
    // Deletes every object the map points at and empties the map.
    void DeleteAllObjects();
};

// An ordered list of object pointers, reached by index. The plain list does
// not own its objects; constructed with bOwnsObjects (or as a COwnedObList)
// it deletes an object when it is removed (RemoveAt, RemoveAll, SetAt of
// another pointer) and every object when the list is destroyed, head first.
// Detach takes an object out without deleting it, in both kinds.
class CObList : public CObject {
    DECLARE_DYNAMIC(CObList)
public:
    explicit CObList(bool bOwnsObjects = false) : m_bOwnsObjects(bOwnsObjects) {}
    CObList(const CObList&) = delete;
    CObList& operator=(const CObList&) = delete;
    ~CObList() override;

    bool OwnsObjects() const { return m_bOwnsObjects; }
    int GetCount() const { return static_cast<int>(m_Items.size()); }
    int GetSize() const { return GetCount(); }
    bool IsEmpty() const { return m_Items.empty(); }

    // The element at an index, or null when the index is out of range.
    CObject* GetAt(int index) const;
    CObject* GetHead() const { return GetAt(0); }
    CObject* GetTail() const { return GetAt(GetCount() - 1); }
    // The index of the first element equal to p, or -1.
    int Find(const CObject* p) const;

    // Each returns the index the element received.
    int AddTail(CObject* p);
    int AddHead(CObject* p);
    // Inserts before the element at index (0..GetCount(); GetCount() appends).
    // FALSE for an index out of range; an owning list then deletes p, so that
    // nothing leaks.
    BOOL InsertAt(int index, CObject* p);
    // Replaces the element at index (an owning list deletes the old one).
    BOOL SetAt(int index, CObject* p);

    // Removes the element at index (an owning list deletes it). FALSE for an
    // index out of range.
    BOOL RemoveAt(int index);
    // Removes every element (an owning list deletes them, head first).
    void RemoveAll();
    // Takes the element at index out without deleting it; null when out of range.
    CObject* Detach(int index);

    using const_iterator = std::vector<CObject*>::const_iterator;
    const_iterator begin() const { return m_Items.begin(); }
    const_iterator end() const { return m_Items.end(); }

private:
    bool ValidIndex(int index) const { return index >= 0 && index < GetCount(); }
    void Dispose(CObject* p) const {
        if (m_bOwnsObjects) {
            delete p;
        }
    }

    bool m_bOwnsObjects;
    std::vector<CObject*> m_Items;
};

// The owning list: deletes its objects.
class COwnedObList : public CObList {
    DECLARE_DYNAMIC(COwnedObList)
public:
    COwnedObList() : CObList(true) {}
};

// Typed access over a list of objects whose elements are all TYPE (a pointer
// type such as CPlugInSet*): GetAt, GetHead, GetTail and range-for give TYPE.
template <class BASE, class TYPE> class CTypedPtrList : public BASE {
public:
    using BASE::BASE;
    TYPE GetAt(int index) const { return static_cast<TYPE>(BASE::GetAt(index)); }
    TYPE GetHead() const { return static_cast<TYPE>(BASE::GetHead()); }
    TYPE GetTail() const { return static_cast<TYPE>(BASE::GetTail()); }
    TYPE Detach(int index) { return static_cast<TYPE>(BASE::Detach(index)); }

    class const_iterator {
    public:
        using value_type = TYPE;
        using difference_type = std::ptrdiff_t;
        const_iterator() = default;
        explicit const_iterator(typename BASE::const_iterator it) : m_It(it) {}
        TYPE operator*() const { return static_cast<TYPE>(*m_It); }
        const_iterator& operator++() {
            ++m_It;
            return *this;
        }
        const_iterator operator++(int) {
            const_iterator old = *this;
            ++m_It;
            return old;
        }
        bool operator==(const const_iterator& other) const { return m_It == other.m_It; }
        bool operator!=(const const_iterator& other) const { return m_It != other.m_It; }

    private:
        typename BASE::const_iterator m_It;
    };
    const_iterator begin() const { return const_iterator(BASE::begin()); }
    const_iterator end() const { return const_iterator(BASE::end()); }
};
