// String lists over a private heap.
#include "lib/base/STRINGLIST.h"

#include "lib/base/DIAG.h"
#include "lib/base/PATHNAME.h"
#include "lib/base/STRINGS.h"
#include "lib/os/Text.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <utility>

// ---- The private heap ------------------------------------------------------------
//
// Chunks of memory from which nodes are cut one after another; a removed node
// goes on a free chain of its size class and is reused by the next node of
// that size. Destroying the heap frees the chunks, and with them every node,
// in one pass. A node of a shared text is the bare node (class 0).

namespace {

constexpr std::size_t kInitialChunk = 512;
constexpr std::size_t kMaxChunk = 64 * 1024;
constexpr std::size_t kMaxReserve = 16u << 20;
constexpr std::size_t kGranule = 16;
constexpr std::size_t kClasses = 64; // exact free chains for texts up to 1 KB

struct Chunk {
    Chunk* pNext;
    std::size_t nSize; // usable bytes after the chunk header
    std::size_t nUsed;
};

} // namespace

struct STRINGLIST_HEAP {
    Chunk* pChunks;
    std::size_t nNextChunk;
    std::size_t nReserve; // the size of the next chunk, once, when not 0
    // By capacity / kGranule; made at the first node freed (most lists,
    // such as those read from a file, never free one, and a document holds
    // hundreds of them).
    STRINGLIST_NODE** apFree;
    STRINGLIST_NODE* pFreeLarge; // larger capacities (any, without apFree), first fit
};

// The distinct keepers of a list's shared texts after its first one (which
// the list's record holds), each holding one reference for the list.
struct STRINGLIST_OWNERS {
    std::size_t nCount;
    std::size_t nCapacity;
    STRINGLIST_OWNER* apOwner[1]; // nCapacity of them
};

namespace {

void HeapReset(STRINGLIST_HEAP* h) {
    while (h->pChunks != nullptr) {
        Chunk* c = h->pChunks;
        h->pChunks = c->pNext;
        std::free(c);
    }
    std::free(h->apFree);
    h->apFree = nullptr;
    h->pFreeLarge = nullptr;
    h->nNextChunk = kInitialChunk;
    h->nReserve = 0;
}

// The text bytes a node of a text of length bytes has after it.
std::size_t CapacityFor(std::size_t length) {
    return (length + 1 + kGranule - 1) / kGranule * kGranule;
}

char* OwnText(STRINGLIST_NODE* node) {
    return reinterpret_cast<char*>(node + 1);
}

bool IsShared(const STRINGLIST_NODE* node) {
    return node->pszText != reinterpret_cast<const char*>(node + 1);
}

// The text bytes after a node in use (its own text's, or none).
std::size_t CapacityOf(const STRINGLIST_NODE* node) {
    return IsShared(node) ? 0 : CapacityFor(std::strlen(node->pszText));
}

// A node with nCapacity zero-filled text bytes after it (none for a shared
// text), its link and text null, or null.
STRINGLIST_NODE* HeapAllocNode(STRINGLIST_HEAP* h, std::size_t nCapacity) {
    std::size_t nBytes = sizeof(STRINGLIST_NODE) + nCapacity;
    STRINGLIST_NODE* node = nullptr;
    std::size_t nClass = nCapacity / kGranule;
    if (nClass < kClasses && h->apFree != nullptr) {
        node = h->apFree[nClass];
        if (node != nullptr)
            h->apFree[nClass] = node->pNext;
    } else if (nClass >= kClasses || h->pFreeLarge != nullptr) {
        for (STRINGLIST_NODE** pp = &h->pFreeLarge; *pp != nullptr; pp = &(*pp)->pNext) {
            std::size_t nFree = 0;
            std::memcpy(&nFree, OwnText(*pp), sizeof(nFree));
            if (nFree >= nCapacity) {
                node = *pp;
                *pp = node->pNext;
                nCapacity = nFree;
                break;
            }
        }
    }
    if (node == nullptr) {
        Chunk* c = h->pChunks;
        if (c == nullptr || c->nSize - c->nUsed < nBytes) {
            std::size_t nSize = h->nReserve != 0 ? h->nReserve : h->nNextChunk;
            if (nSize < nBytes)
                nSize = nBytes;
            c = static_cast<Chunk*>(std::malloc(sizeof(Chunk) + nSize));
            if (c == nullptr)
                return nullptr;
            c->nSize = nSize;
            c->nUsed = 0;
            c->pNext = h->pChunks;
            h->pChunks = c;
            if (h->nReserve != 0)
                h->nReserve = 0;
            else if (h->nNextChunk < kMaxChunk)
                h->nNextChunk *= 2;
        }
        node = reinterpret_cast<STRINGLIST_NODE*>(reinterpret_cast<BYTE*>(c + 1) + c->nUsed);
        c->nUsed += nBytes;
    }
    node->pNext = nullptr;
    node->pszText = nullptr;
    if (nCapacity != 0)
        std::memset(node + 1, 0, nCapacity);
    return node;
}

// The node of a shared text (no text bytes), cut from the newest chunk when
// nothing waits to be reused: loading makes thousands of them in a row.
STRINGLIST_NODE* HeapAllocBareNode(STRINGLIST_HEAP* h) {
    Chunk* c = h->pChunks;
    if (h->apFree == nullptr && h->pFreeLarge == nullptr && c != nullptr &&
        c->nSize - c->nUsed >= sizeof(STRINGLIST_NODE)) {
        auto* node = reinterpret_cast<STRINGLIST_NODE*>(reinterpret_cast<BYTE*>(c + 1) + c->nUsed);
        c->nUsed += sizeof(STRINGLIST_NODE);
        node->pNext = nullptr;
        node->pszText = nullptr;
        return node;
    }
    return HeapAllocNode(h, 0);
}

void HeapFreeNode(STRINGLIST_HEAP* h, STRINGLIST_NODE* node) {
    const std::size_t nCapacity = CapacityOf(node);
    std::size_t nClass = nCapacity / kGranule;
    if (nClass < kClasses && h->apFree == nullptr) {
        h->apFree = static_cast<STRINGLIST_NODE**>(std::calloc(kClasses, sizeof(STRINGLIST_NODE*)));
    }
    // Without the classes (out of memory) the node waits on the first-fit
    // chain, its capacity in its first text bytes (none: it fits no text).
    STRINGLIST_NODE** pp = &h->pFreeLarge;
    if (nClass < kClasses && h->apFree != nullptr) {
        pp = &h->apFree[nClass];
    } else if (nCapacity < sizeof(std::size_t)) {
        return;
    } else {
        std::memcpy(OwnText(node), &nCapacity, sizeof(nCapacity));
    }
    node->pNext = *pp;
    *pp = node;
}

// ---- The keepers of shared texts -------------------------------------------------

// The list holds a reference to owner (taken now, unless it held one).
bool OwnersAdd(STRINGLIST* list, STRINGLIST_OWNER* owner) {
    if (list->pOwner == owner)
        return true;
    if (list->pOwner == nullptr) {
        owner->AddRef();
        list->pOwner = owner;
        return true;
    }
    STRINGLIST_OWNERS* o = list->pOwners;
    if (o != nullptr) {
        for (std::size_t i = o->nCount; i-- > 0;) {
            if (o->apOwner[i] == owner)
                return true;
        }
    }
    if (o == nullptr || o->nCount == o->nCapacity) {
        const std::size_t nCapacity = o == nullptr ? 1 : o->nCapacity * 2;
        auto* grown = static_cast<STRINGLIST_OWNERS*>(std::realloc(
            o, sizeof(STRINGLIST_OWNERS) + (nCapacity - 1) * sizeof(STRINGLIST_OWNER*)));
        if (grown == nullptr)
            return false;
        if (o == nullptr)
            grown->nCount = 0;
        grown->nCapacity = nCapacity;
        list->pOwners = o = grown;
    }
    owner->AddRef();
    o->apOwner[o->nCount++] = owner;
    return true;
}

// The list holds a reference to every keeper other does.
bool OwnersShare(STRINGLIST* list, const STRINGLIST* other) {
    if (list == other)
        return true;
    if (other->pOwner != nullptr && !OwnersAdd(list, other->pOwner))
        return false;
    if (other->pOwners == nullptr)
        return true;
    for (std::size_t i = 0; i < other->pOwners->nCount; ++i) {
        if (!OwnersAdd(list, other->pOwners->apOwner[i]))
            return false;
    }
    return true;
}

void OwnersRelease(STRINGLIST* list) {
    if (list->pOwner != nullptr) {
        list->pOwner->Release();
        list->pOwner = nullptr;
    }
    STRINGLIST_OWNERS* o = list->pOwners;
    list->pOwners = nullptr;
    if (o == nullptr)
        return;
    for (std::size_t i = 0; i < o->nCount; ++i)
        o->apOwner[i]->Release();
    std::free(o);
}

void LinkNode(STRINGLIST* list, STRINGLIST_NODE* node) {
    node->pNext = nullptr;
    if (list->pTail != nullptr)
        list->pTail->pNext = node;
    else
        list->pHead = node;
    list->pTail = node;
}

const char kStringList[] = "String List";
const char kPathList[] = "PATHLIST";

bool IsList(const STRINGLIST* list) {
    return list != nullptr && list->dwMagic == STRINGLIST_MAGIC && list->hHeap != nullptr;
}

// The module a report about this list names.
const char* ModuleOf(const STRINGLIST* list) {
    if (IsList(list) && std::strcmp(list->szTag, kPathList) == 0)
        return kPathList;
    return kStringList;
}

#define STRINGLIST_PRE(list) DIAG_PreCondition(nullptr, ModuleOf(list), __LINE__)

STRINGLIST* Construct(int maxLength, const char* tag) {
    // The heap's record follows the list's in one allocation (a document
    // holds a list in every set).
    auto* list =
        static_cast<STRINGLIST*>(std::calloc(1, sizeof(STRINGLIST) + sizeof(STRINGLIST_HEAP)));
    if (list == nullptr)
        return nullptr;
    list->hHeap = reinterpret_cast<STRINGLIST_HEAP*>(list + 1);
    list->hHeap->nNextChunk = kInitialChunk;
    list->dwMagic = STRINGLIST_MAGIC;
    std::strcpy(list->szTag, tag);
    list->nMaxLength = maxLength;
    return list;
}

} // namespace

namespace {

// Appends the text of node, a node of a list whose keepers this list holds
// references to too when bShared: a shared text stays shared, an own text
// is copied.
BOOL AddLike(STRINGLIST* list, const STRINGLIST_NODE* node, bool bShared) {
    if (!bShared || !IsShared(node))
        return STRINGLIST_Add(list, node->pszText);
    const std::size_t n = std::strlen(node->pszText);
    if (n == 0 || list->nMaxLength <= 0 || n >= static_cast<std::size_t>(list->nMaxLength)) {
        STRINGLIST_PRE(list);
        return 0;
    }
    STRINGLIST_NODE* copy = HeapAllocBareNode(list->hHeap);
    if (copy == nullptr) {
        STRINGLIST_PRE(list);
        return 0;
    }
    copy->pszText = node->pszText;
    LinkNode(list, copy);
    return 1;
}

} // namespace

// ---- The list ----------------------------------------------------------------------

STRINGLIST* STRINGLIST_Construct(int maxLength) {
    return Construct(maxLength, "STRINGLIST");
}

STRINGLIST* STRINGLIST_ConstructLike(const STRINGLIST* list) {
    if (!IsList(list)) {
        STRINGLIST_PRE(list);
        return nullptr;
    }
    return Construct(list->nMaxLength, list->szTag);
}

BOOL STRINGLIST_Add(STRINGLIST* list, const char* text) {
    if (!IsList(list) || text == nullptr) {
        STRINGLIST_PRE(list);
        return 0;
    }
    return STRINGLIST_AddN(list, text, std::strlen(text));
}

namespace {

// Whether a text of n bytes at text may go into the list: a live list, a text
// that is not empty and shorter than the list's maximum length.
bool AcceptsText(const STRINGLIST* list, const char* text, std::size_t n) {
    return IsList(list) && text != nullptr && n != 0 && list->nMaxLength > 0 &&
           n < static_cast<std::size_t>(list->nMaxLength);
}

} // namespace

BOOL STRINGLIST_AddN(STRINGLIST* list, const char* text, std::size_t n) {
    if (!AcceptsText(list, text, n)) {
        STRINGLIST_PRE(list);
        return 0;
    }
    STRINGLIST_NODE* node = HeapAllocNode(list->hHeap, CapacityFor(n));
    if (node == nullptr) {
        STRINGLIST_PRE(list);
        return 0;
    }
    char* own = OwnText(node);
    std::memcpy(own, text, n);
    own[n] = '\0';
    node->pszText = own;
    LinkNode(list, node);
    return 1;
}

BOOL STRINGLIST_AddShared(STRINGLIST* list, const char* text, std::size_t n,
                          STRINGLIST_OWNER* owner) {
    if (!AcceptsText(list, text, n)) {
        STRINGLIST_PRE(list);
        return 0;
    }
    if (owner == nullptr || text[n] != '\0' || !OwnersAdd(list, owner)) {
        return STRINGLIST_AddN(list, text, n);
    }
    STRINGLIST_NODE* node = HeapAllocBareNode(list->hHeap);
    if (node == nullptr) {
        STRINGLIST_PRE(list);
        return 0;
    }
    node->pszText = text;
    LinkNode(list, node);
    return 1;
}

BOOL STRINGLIST_ReserveShared(STRINGLIST* list, std::size_t n) {
    if (!IsList(list)) {
        STRINGLIST_PRE(list);
        return 0;
    }
    STRINGLIST_HEAP* h = list->hHeap;
    const std::size_t nBytes =
        n < kMaxReserve / sizeof(STRINGLIST_NODE) ? n * sizeof(STRINGLIST_NODE) : kMaxReserve;
    const Chunk* c = h->pChunks;
    if (c == nullptr || c->nSize - c->nUsed < nBytes)
        h->nReserve = nBytes;
    return 1;
}

BOOL STRINGLIST_Contains(const STRINGLIST* list, const char* text) {
    if (!IsList(list) || text == nullptr) {
        STRINGLIST_PRE(list);
        return 0;
    }
    for (const STRINGLIST_NODE* node = list->pHead; node != nullptr; node = node->pNext) {
        if (OS_CompareNoCase(STRINGLIST_NodeText(node), text) == 0)
            return 1;
    }
    return 0;
}

BOOL STRINGLIST_Remove(STRINGLIST* list, const char* text) {
    if (!IsList(list) || text == nullptr || text[0] == '\0') {
        STRINGLIST_PRE(list);
        return 0;
    }
    STRINGLIST_NODE* prev = nullptr;
    for (STRINGLIST_NODE* node = list->pHead; node != nullptr; prev = node, node = node->pNext) {
        if (std::strcmp(node->pszText, text) != 0)
            continue;
        if (prev != nullptr)
            prev->pNext = node->pNext;
        else
            list->pHead = node->pNext;
        if (list->pTail == node) {
            // The new tail is the last remaining node, found from the head.
            STRINGLIST_NODE* last = list->pHead;
            while (last != nullptr && last->pNext != nullptr)
                last = last->pNext;
            list->pTail = last;
        }
        HeapFreeNode(list->hHeap, node);
        return 1;
    }
    return 0;
}

BOOL STRINGLIST_ForEach(const STRINGLIST* list, STRINGLIST_FUNCTION function, void* user) {
    if (!IsList(list) || function == nullptr) {
        STRINGLIST_PRE(list);
        return 0;
    }
    for (const STRINGLIST_NODE* node = list->pHead; node != nullptr;) {
        const STRINGLIST_NODE* next = node->pNext;
        if (!function(STRINGLIST_NodeText(node), user))
            return 0;
        node = next;
    }
    return 1;
}

int STRINGLIST_GetCount(const STRINGLIST* list) {
    if (!IsList(list)) {
        STRINGLIST_PRE(list);
        return 0;
    }
    int n = 0;
    for (const STRINGLIST_NODE* node = list->pHead; node != nullptr; node = node->pNext)
        ++n;
    return n;
}

BOOL STRINGLIST_Empty(STRINGLIST* list) {
    if (!IsList(list)) {
        STRINGLIST_PRE(list);
        return 0;
    }
    HeapReset(list->hHeap);
    list->pHead = nullptr;
    list->pTail = nullptr;
    OwnersRelease(list);
    return 1;
}

STRINGLIST* STRINGLIST_CopyOf(const STRINGLIST* list) {
    if (!IsList(list)) {
        STRINGLIST_PRE(list);
        return nullptr;
    }
    STRINGLIST* copy = STRINGLIST_ConstructLike(list);
    if (copy == nullptr) {
        STRINGLIST_PRE(list);
        return nullptr;
    }
    const bool bShared = OwnersShare(copy, list);
    for (const STRINGLIST_NODE* node = list->pHead; node != nullptr; node = node->pNext)
        AddLike(copy, node, bShared);
    return copy;
}

BOOL STRINGLIST_Assign(STRINGLIST* list, const STRINGLIST* other) {
    if (!IsList(list) || !IsList(other)) {
        STRINGLIST_PRE(list);
        return 0;
    }
    if (list == other)
        return 1;
    STRINGLIST_Empty(list);
    const bool bShared = OwnersShare(list, other);
    for (const STRINGLIST_NODE* node = other->pHead; node != nullptr; node = node->pNext)
        AddLike(list, node, bShared);
    return 1;
}

BOOL STRINGLIST_Swap(STRINGLIST* list, STRINGLIST* other) {
    if (!IsList(list) || !IsList(other)) {
        STRINGLIST_PRE(list);
        return 0;
    }
    if (list->nMaxLength != other->nMaxLength || std::strcmp(list->szTag, other->szTag) != 0)
        return 0;
    // The nodes live in their list's own heap and point at nothing outside
    // it but the shared texts: heap, chain and keepers move together (each
    // list's heap record stays in the list's allocation).
    std::swap(*list->hHeap, *other->hHeap);
    std::swap(list->pHead, other->pHead);
    std::swap(list->pTail, other->pTail);
    std::swap(list->pOwner, other->pOwner);
    std::swap(list->pOwners, other->pOwners);
    return 1;
}

BOOL STRINGLIST_Append(STRINGLIST* list, const STRINGLIST* other) {
    if (!IsList(list) || !IsList(other)) {
        STRINGLIST_PRE(list);
        return 0;
    }
    // Only the strings there now: a list appended to itself must not chase
    // its own new tail.
    int n = STRINGLIST_GetCount(other);
    const bool bShared = OwnersShare(list, other);
    const STRINGLIST_NODE* node = other->pHead;
    for (int i = 0; i < n && node != nullptr; ++i, node = node->pNext)
        AddLike(list, node, bShared);
    return 0;
}

BOOL STRINGLIST_Subtract(STRINGLIST* list, const STRINGLIST* other) {
    if (!IsList(list) || !IsList(other)) {
        STRINGLIST_PRE(list);
        return 0;
    }
    if (list->pHead == nullptr)
        return 0;
    if (other->pHead == nullptr)
        return 1;
    if (list == other)
        return STRINGLIST_Empty(list);
    for (const STRINGLIST_NODE* node = other->pHead; node != nullptr; node = node->pNext)
        STRINGLIST_Remove(list, STRINGLIST_NodeText(node));
    return 1;
}

BOOL STRINGLIST_RemoveDuplicates(STRINGLIST* list) {
    if (!IsList(list)) {
        STRINGLIST_PRE(list);
        return 0;
    }
    STRINGLIST* copy = STRINGLIST_CopyOf(list);
    if (copy == nullptr) {
        STRINGLIST_PRE(list);
        return 0;
    }
    STRINGLIST_Empty(list);
    const bool bShared = OwnersShare(list, copy);
    for (const STRINGLIST_NODE* node = copy->pHead; node != nullptr; node = node->pNext) {
        if (!STRINGLIST_Contains(list, STRINGLIST_NodeText(node)))
            AddLike(list, node, bShared);
    }
    STRINGLIST_Destruct(copy);
    return 1;
}

BOOL STRINGLIST_GetFirst(STRINGLIST_ITERATOR* iterator, const STRINGLIST* list) {
    if (iterator == nullptr || !IsList(list)) {
        STRINGLIST_PRE(list);
        return 0;
    }
    iterator->pNode = list->pHead;
    iterator->pszText = list->pHead != nullptr ? STRINGLIST_NodeText(list->pHead) : nullptr;
    return list->pHead != nullptr ? 1 : 0;
}

BOOL STRINGLIST_GetNext(STRINGLIST_ITERATOR* iterator) {
    if (iterator == nullptr) {
        DIAG_PreCondition(nullptr, kStringList, __LINE__);
        return 0;
    }
    if (iterator->pNode == nullptr)
        return 0;
    iterator->pNode = iterator->pNode->pNext;
    if (iterator->pNode == nullptr)
        return 0;
    iterator->pszText = STRINGLIST_NodeText(iterator->pNode);
    return 1;
}

BOOL STRINGLIST_Dump(const STRINGLIST* list, const char* title) {
    if (!IsList(list)) {
        STRINGLIST_PRE(list);
        return 0;
    }
    DIAG_Trace("STRINGLIST_Dump", "Title", title != nullptr ? title : "");
    int i = 0;
    for (const STRINGLIST_NODE* node = list->pHead; node != nullptr; node = node->pNext, ++i) {
        char szNumber[32];
        std::snprintf(szNumber, sizeof(szNumber), "%d :'", i);
        DIAG_Output(szNumber);
        DIAG_Output(STRINGLIST_NodeText(node));
        DIAG_Output("'\n");
    }
    return 1;
}

BOOL STRINGLIST_Destruct(STRINGLIST* list) {
    if (!IsList(list)) {
        STRINGLIST_PRE(list);
        return 0;
    }
    HeapReset(list->hHeap);
    list->hHeap = nullptr;
    OwnersRelease(list);
    list->dwMagic = 0;
    std::free(list);
    return 1;
}

// ---- Path lists ----------------------------------------------------------------------

PATHLIST* PATHLIST_Construct() {
    return Construct(PATHNAME_SIZE, kPathList);
}

BOOL PATHLIST_RemovePrefix(PATHLIST* list, const char* prefix) {
    if (!IsList(list) || prefix == nullptr) {
        STRINGLIST_PRE(list);
        return 0;
    }
    STRINGLIST* copy = STRINGLIST_CopyOf(list);
    if (copy == nullptr) {
        STRINGLIST_PRE(list);
        return 0;
    }
    STRINGLIST_Empty(list);
    for (const STRINGLIST_NODE* node = copy->pHead; node != nullptr; node = node->pNext) {
        PATHNAME sz;
        PATHNAME_Copy(sz, STRINGLIST_NodeText(node));
        PATHNAME_RemovePrefix(sz, prefix);
        if (sz[0] != '\0')
            STRINGLIST_Add(list, sz);
    }
    STRINGLIST_Destruct(copy);
    return 1;
}

BOOL PATHLIST_Destruct(PATHLIST* list) {
    return STRINGLIST_Destruct(list);
}
