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
#pragma once

#include "lib/fw/FixedAlloc.h"
#include "lib/fw/FlatIndex.h"
#include "lib/fw/Object.h"
#include "lib/fw/PooledText.h"
#include "lib/os/Types.h"

#include <cstddef>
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
template <class VALUE> class CStringKeyMap : public CObject {
    struct Node {
        CMapPair<VALUE> pair;
        Node* pNext;
        Node* pPrev;

        // Maps of tens of thousands of entries are read at once: their
        // nodes come from blocks of their size.
        static void* operator new(std::size_t size) {
            return VHX_FIXED_ALLOC_ENABLED && size == sizeof(Node) ? Blocks().Alloc()
                                                                   : ::operator new(size);
        }
        static void operator delete(void* p, std::size_t size) noexcept {
            if (VHX_FIXED_ALLOC_ENABLED && size == sizeof(Node)) {
                Blocks().Free(p);
            } else {
                ::operator delete(p);
            }
        }
        static CFixedAlloc& Blocks() {
            static CFixedAlloc* s_pBlocks = new CFixedAlloc(sizeof(Node), 256);
            return *s_pBlocks;
        }
    };
    struct KeyOf {
        std::string_view operator()(const Node* node) const { return node->pair.key; }
    };
    using Index = CFlatIndex<Node, KeyOf>;

public:
    using CPair = CMapPair<VALUE>;

    CStringKeyMap() = default;
    CStringKeyMap(const CStringKeyMap& other) : CObject(other) { CopyFrom(other); }
    CStringKeyMap& operator=(const CStringKeyMap& other) {
        if (this != &other) {
            RemoveAllNodes();
            CopyFrom(other);
        }
        return *this;
    }
    CStringKeyMap(CStringKeyMap&& other) noexcept { Swap(other); }
    CStringKeyMap& operator=(CStringKeyMap&& other) noexcept {
        if (this != &other) {
            RemoveAllNodes();
            Swap(other);
        }
        return *this;
    }
    ~CStringKeyMap() override { RemoveAllNodes(); }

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
        const Node* node = m_Index.Find(key);
        return node == nullptr ? nullptr : &node->pair;
    }
    CPair* PLookup(std::string_view key) {
        Node* node = m_Index.Find(key);
        return node == nullptr ? nullptr : &node->pair;
    }

    // Adds the entry at the end, or replaces the value of the entry already
    // there (which keeps its position).
    void SetAt(std::string_view key, const VALUE& value) { (*this)[key] = value; }
    // The value of the key, added at the end with a default value when absent.
    VALUE& operator[](std::string_view key) {
        const std::size_t hash = Index::Hash(key);
        if (Node* node = m_Index.Find(key, hash)) {
            return node->pair.value;
        }
        return Append(CPooledText(key), hash)->pair.value;
    }

    // The entry of the key, added at the end with a default value when
    // absent, for a key the caller gives up: a new entry takes the text
    // itself instead of a copy (loading, where every key is read into a
    // string of its own).
    CPair& TakeKeySlot(CPooledText&& key) { return TakeKeySlot(std::move(key), KeyHash(key)); }
    // The same with the key's KeyHash, computed before (see PrefetchKey).
    CPair& TakeKeySlot(CPooledText&& key, std::size_t hash) {
        if (Node* node = m_Index.Find(key, hash)) {
            return node->pair;
        }
        return Append(std::move(key), hash)->pair;
    }

    // The hash of a key as the index has it, and a hint that a lookup of it
    // will follow: a loader that reads the entry's value between the two
    // finds the index's memory at hand.
    static std::size_t KeyHash(std::string_view key) { return Index::Hash(key); }
    void PrefetchKey(std::size_t hash) const { m_Index.Prefetch(hash); }

    // Removes the key's entry; FALSE when there is none. The other entries keep their order.
    BOOL RemoveKey(std::string_view key) {
        Node* node = m_Index.Find(key);
        if (node == nullptr) {
            return FALSE;
        }
        m_Index.Erase(node);
        Unlink(node);
        delete node;
        return TRUE;
    }
    void RemoveAll() { RemoveAllNodes(); }
    // Room in the hash index for n entries in all, so that adding that many
    // does not rebuild it on the way (loading a map of a known count).
    void Reserve(std::size_t n) { m_Index.Reserve(n); }

    // The walk: pos = GetStartPosition(); while (pos) GetNextAssoc(pos, key, value);
    POSITION GetStartPosition() const { return ToPosition(m_pHead); }
    void GetNextAssoc(POSITION& rPos, std::string& rKey, VALUE& rValue) const {
        const Node* node = FromPosition(rPos);
        if (node == nullptr) {
            return;
        }
        rKey = node->pair.key;
        rValue = node->pair.value;
        rPos = ToPosition(node->pNext);
    }

    template <class PAIR, class NODE> class Iterator {
    public:
        using value_type = CPair;
        using difference_type = std::ptrdiff_t;
        Iterator() = default;
        explicit Iterator(NODE* node) : m_pNode(node) {}
        PAIR& operator*() const { return m_pNode->pair; }
        PAIR* operator->() const { return &m_pNode->pair; }
        Iterator& operator++() {
            m_pNode = m_pNode->pNext;
            return *this;
        }
        Iterator operator++(int) {
            Iterator old = *this;
            ++*this;
            return old;
        }
        bool operator==(const Iterator& other) const { return m_pNode == other.m_pNode; }
        bool operator!=(const Iterator& other) const { return m_pNode != other.m_pNode; }

    private:
        NODE* m_pNode = nullptr;
    };
    using iterator = Iterator<CPair, Node>;
    using const_iterator = Iterator<const CPair, const Node>;
    iterator begin() { return iterator(m_pHead); }
    iterator end() { return iterator(); }
    const_iterator begin() const { return const_iterator(m_pHead); }
    const_iterator end() const { return const_iterator(); }

private:
    static POSITION ToPosition(const Node* node) {
        return reinterpret_cast<POSITION>(const_cast<Node*>(node));
    }
    static const Node* FromPosition(POSITION pos) { return reinterpret_cast<const Node*>(pos); }

    Node* Append(CPooledText&& key, std::size_t hash) {
        Node* node = new Node{CPair{std::move(key), VALUE()}, nullptr, m_pTail};
        try {
            m_Index.Insert(node, hash);
        } catch (...) {
            delete node;
            throw;
        }
        if (m_pTail != nullptr) {
            m_pTail->pNext = node;
        } else {
            m_pHead = node;
        }
        m_pTail = node;
        return node;
    }
    void Unlink(Node* node) {
        (node->pPrev != nullptr ? node->pPrev->pNext : m_pHead) = node->pNext;
        (node->pNext != nullptr ? node->pNext->pPrev : m_pTail) = node->pPrev;
    }
    void RemoveAllNodes() {
        m_Index.Clear();
        for (Node* node = m_pHead; node != nullptr;) {
            Node* next = node->pNext;
            delete node;
            node = next;
        }
        m_pHead = m_pTail = nullptr;
    }
    void CopyFrom(const CStringKeyMap& other) {
        m_Index.Reserve(other.m_Index.size());
        for (const Node* node = other.m_pHead; node != nullptr; node = node->pNext) {
            Append(CPooledText(node->pair.key), Index::Hash(node->pair.key))->pair.value =
                node->pair.value;
        }
    }
    void Swap(CStringKeyMap& other) noexcept {
        std::swap(m_pHead, other.m_pHead);
        std::swap(m_pTail, other.m_pTail);
        m_Index.Swap(other.m_Index);
    }

    Node* m_pHead = nullptr;
    Node* m_pTail = nullptr;
    // Of the nodes, by their own keys (nodes never move).
    Index m_Index;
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
