// STRINGLIST: a singly linked list of strings in insertion order, its nodes
// taken from a private heap owned by the list, with membership ignoring case,
// exact removal, subtraction and duplicate removal. PATHLIST: a STRINGLIST of
// path names (maximum length 261) that can be made relative to a folder.
//
// A node holds its own copy of its text, or (STRINGLIST_AddShared) refers to
// a text that something else keeps alive: the list then holds a reference to
// that keeper until it is emptied or destructed, and copies of the list
// share the texts and the references. Lists of thousands of paths that the
// document holds anyway (the sets' lists of the master list's paths) take
// 16 bytes a path that way.
//
// Reports name the module "String List" ("PATHLIST" for a path list). Every
// operation checks its list first: a null pointer or one that does not refer
// to a live list gives a pre-condition report and 0 or null.
#pragma once

#include <cstddef>

#include "lib/os/Types.h"

struct STRINGLIST_NODE {
    STRINGLIST_NODE* pNext; // null for the last node
    // NUL-terminated: the node's own copy, which follows the node, or a
    // shared text.
    const char* pszText;
};

struct STRINGLIST_HEAP;   // the list's private heap (opaque)
struct STRINGLIST_OWNERS; // the keepers of its shared texts (opaque)

// What keeps shared texts alive: a reference count. A list takes one
// reference for all the texts of a keeper that it refers to.
class STRINGLIST_OWNER {
public:
    virtual void AddRef() = 0;
    virtual void Release() = 0;

protected:
    ~STRINGLIST_OWNER() = default;
};

constexpr DWORD STRINGLIST_MAGIC = 0x54534C53; // "SLST"

struct STRINGLIST {
    DWORD dwMagic;
    char szTag[12]; // "STRINGLIST" or "PATHLIST"
    int nMaxLength; // strings must be shorter than this
    STRINGLIST_HEAP* hHeap;
    STRINGLIST_NODE* pHead;
    STRINGLIST_NODE* pTail;
    STRINGLIST_OWNER* pOwner;   // the keeper of its shared texts; null while none is
    STRINGLIST_OWNERS* pOwners; // more of them, or null
};

using PATHLIST = STRINGLIST;

// A cursor: the current text (valid until its node is removed) and node.
struct STRINGLIST_ITERATOR {
    const char* pszText;
    STRINGLIST_NODE* pNode;
};

using STRINGLIST_FUNCTION = BOOL (*)(const char* text, void* user);

// The text held by a node.
inline const char* STRINGLIST_NodeText(const STRINGLIST_NODE* node) {
    return node->pszText;
}

// An empty list with that maximum length, or null.
STRINGLIST* STRINGLIST_Construct(int maxLength);
// An empty list with the maximum length (and kind) of the given one.
STRINGLIST* STRINGLIST_ConstructLike(const STRINGLIST* list);
// Appends a copy of text; an empty text or one of maxLength characters or more
// is refused with a pre-condition report. 1 on success.
BOOL STRINGLIST_Add(STRINGLIST* list, const char* text);
// The same with the text's length given: the n bytes at text, which hold no
// NUL (a reader's text, not terminated where it lies).
BOOL STRINGLIST_AddN(STRINGLIST* list, const char* text, std::size_t n);
// Appends the n bytes at text without copying them: text[n] must be a NUL,
// and owner must keep the text where it is as long as it holds a reference.
// Refused as STRINGLIST_AddN refuses; a text without its NUL at n, or
// without an owner, is copied. 1 on success.
BOOL STRINGLIST_AddShared(STRINGLIST* list, const char* text, std::size_t n,
                          STRINGLIST_OWNER* owner);
// Room in the list's heap for n more nodes of shared texts, taken in one
// piece (a list about to be filled with a known number of them). Only a
// hint; 1.
BOOL STRINGLIST_ReserveShared(STRINGLIST* list, std::size_t n);
// Some string equals text ignoring case.
BOOL STRINGLIST_Contains(const STRINGLIST* list, const char* text);
// Removes the first string equal to text, case included; 0 when none.
BOOL STRINGLIST_Remove(STRINGLIST* list, const char* text);
// Calls function(text, user) from head to tail; 0 as soon as it returns 0.
BOOL STRINGLIST_ForEach(const STRINGLIST* list, STRINGLIST_FUNCTION function, void* user);
int STRINGLIST_GetCount(const STRINGLIST* list);
// Frees every node; 1.
BOOL STRINGLIST_Empty(STRINGLIST* list);
// A new list holding copies of the strings, or null.
STRINGLIST* STRINGLIST_CopyOf(const STRINGLIST* list);
// Empties list, then adds every string of other. A list assigned to itself
// stays as it is.
BOOL STRINGLIST_Assign(STRINGLIST* list, const STRINGLIST* other);
// Exchanges the strings of two lists of the same kind and maximum length,
// nodes and heap, without copying a string: 1. 0 (nothing changed) for lists
// of different kinds or lengths, and a pre-condition report for an invalid
// one. A list exchanged with itself stays as it is.
BOOL STRINGLIST_Swap(STRINGLIST* list, STRINGLIST* other);
// Adds every string of other at the tail (a list appended to itself is
// doubled once). Always 0.
BOOL STRINGLIST_Append(STRINGLIST* list, const STRINGLIST* other);
// Removes, for each string of other, its first exact match. 0 when list is
// empty, 1 otherwise. A list subtracted from itself becomes empty.
BOOL STRINGLIST_Subtract(STRINGLIST* list, const STRINGLIST* other);
// Keeps the first of the strings that are equal ignoring case.
BOOL STRINGLIST_RemoveDuplicates(STRINGLIST* list);
// Positions the iterator on the head; 0 for an empty list.
BOOL STRINGLIST_GetFirst(STRINGLIST_ITERATOR* iterator, const STRINGLIST* list);
// Moves to the next node; 0 after the last (pNode null, pszText kept).
BOOL STRINGLIST_GetNext(STRINGLIST_ITERATOR* iterator);
// Traces the title and every string, numbered from 0.
BOOL STRINGLIST_Dump(const STRINGLIST* list, const char* title);
// Frees the heap with every node, and the record.
BOOL STRINGLIST_Destruct(STRINGLIST* list);

// Owns one list and destructs it when it goes, on every way out of a scope.
//
//   STRINGLIST_HOLDER enabled;
//   set.GetEnabledPlugIns(enabled.Out()); // made by the callee, owned here
//   doc.SwitchPlugIns(enabled.Get());
class STRINGLIST_HOLDER {
public:
    STRINGLIST_HOLDER() = default;
    explicit STRINGLIST_HOLDER(STRINGLIST* list) : m_pList(list) {}
    ~STRINGLIST_HOLDER() { Reset(); }
    STRINGLIST_HOLDER(const STRINGLIST_HOLDER&) = delete;
    STRINGLIST_HOLDER& operator=(const STRINGLIST_HOLDER&) = delete;
    STRINGLIST_HOLDER(STRINGLIST_HOLDER&& other) noexcept : m_pList(other.Release()) {}
    STRINGLIST_HOLDER& operator=(STRINGLIST_HOLDER&& other) noexcept {
        if (this != &other) {
            Reset(other.Release());
        }
        return *this;
    }

    STRINGLIST* Get() const { return m_pList; }
    // For a function that makes the list when it is given none.
    STRINGLIST*& Out() { return m_pList; }
    // Hands the list on; the holder then owns none.
    STRINGLIST* Release() {
        STRINGLIST* list = m_pList;
        m_pList = nullptr;
        return list;
    }
    // Destructs the list held (if any) and owns this one.
    void Reset(STRINGLIST* list = nullptr) {
        if (m_pList != nullptr && m_pList != list) {
            STRINGLIST_Destruct(m_pList);
        }
        m_pList = list;
    }

private:
    STRINGLIST* m_pList = nullptr;
};

PATHLIST* PATHLIST_Construct();
// Makes every path relative to prefix (case-sensitive; other paths stay as
// they are); paths that become empty are dropped. 1.
BOOL PATHLIST_RemovePrefix(PATHLIST* list, const char* prefix);
BOOL PATHLIST_Destruct(PATHLIST* list);
