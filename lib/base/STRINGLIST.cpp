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
// in one pass.

namespace {

constexpr std::size_t kInitialChunk = 512;
constexpr std::size_t kMaxChunk = 64 * 1024;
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
    // By capacity / kGranule; made at the first node freed (most lists,
    // such as those read from a file, never free one, and a document holds
    // hundreds of them).
    STRINGLIST_NODE** apFree;
    STRINGLIST_NODE* pFreeLarge; // larger capacities (any, without apFree), first fit
};

namespace {

STRINGLIST_HEAP* HeapCreate() {
    auto* h = static_cast<STRINGLIST_HEAP*>(std::calloc(1, sizeof(STRINGLIST_HEAP)));
    if (h != nullptr)
        h->nNextChunk = kInitialChunk;
    return h;
}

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
}

void HeapDestroy(STRINGLIST_HEAP* h) {
    HeapReset(h);
    std::free(h);
}

// A zero-filled node with room for a text of length bytes, or null.
STRINGLIST_NODE* HeapAllocNode(STRINGLIST_HEAP* h, std::size_t length) {
    std::size_t nCapacity = (length + 1 + kGranule - 1) / kGranule * kGranule;
    std::size_t nBytes = sizeof(STRINGLIST_NODE) + nCapacity;
    STRINGLIST_NODE* node = nullptr;
    std::size_t nClass = nCapacity / kGranule;
    if (nClass < kClasses && h->apFree != nullptr) {
        node = h->apFree[nClass];
        if (node != nullptr)
            h->apFree[nClass] = node->pNext;
    } else if (nClass >= kClasses || h->pFreeLarge != nullptr) {
        for (STRINGLIST_NODE** pp = &h->pFreeLarge; *pp != nullptr; pp = &(*pp)->pNext) {
            if ((*pp)->dwCapacity >= nCapacity) {
                node = *pp;
                *pp = node->pNext;
                break;
            }
        }
    }
    if (node != nullptr) {
        nCapacity = node->dwCapacity;
    } else {
        Chunk* c = h->pChunks;
        if (c == nullptr || c->nSize - c->nUsed < nBytes) {
            std::size_t nSize = h->nNextChunk;
            if (nSize < nBytes)
                nSize = nBytes;
            c = static_cast<Chunk*>(std::malloc(sizeof(Chunk) + nSize));
            if (c == nullptr)
                return nullptr;
            c->nSize = nSize;
            c->nUsed = 0;
            c->pNext = h->pChunks;
            h->pChunks = c;
            if (h->nNextChunk < kMaxChunk)
                h->nNextChunk *= 2;
        }
        node = reinterpret_cast<STRINGLIST_NODE*>(reinterpret_cast<BYTE*>(c + 1) + c->nUsed);
        c->nUsed += nBytes;
    }
    std::memset(node, 0, sizeof(STRINGLIST_NODE) + nCapacity);
    node->dwCapacity = static_cast<DWORD>(nCapacity);
    return node;
}

void HeapFreeNode(STRINGLIST_HEAP* h, STRINGLIST_NODE* node) {
    std::size_t nClass = node->dwCapacity / kGranule;
    if (nClass < kClasses && h->apFree == nullptr) {
        h->apFree = static_cast<STRINGLIST_NODE**>(std::calloc(kClasses, sizeof(STRINGLIST_NODE*)));
    }
    // Without the classes (out of memory) the node waits on the first-fit chain.
    STRINGLIST_NODE** pp =
        nClass < kClasses && h->apFree != nullptr ? &h->apFree[nClass] : &h->pFreeLarge;
    node->pNext = *pp;
    *pp = node;
}

char* Text(STRINGLIST_NODE* node) {
    return reinterpret_cast<char*>(node + 1);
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
    auto* list = static_cast<STRINGLIST*>(std::calloc(1, sizeof(STRINGLIST)));
    if (list == nullptr)
        return nullptr;
    list->hHeap = HeapCreate();
    if (list->hHeap == nullptr) {
        std::free(list);
        return nullptr;
    }
    list->dwMagic = STRINGLIST_MAGIC;
    std::strcpy(list->szTag, tag);
    list->nMaxLength = maxLength;
    return list;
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

BOOL STRINGLIST_AddN(STRINGLIST* list, const char* text, std::size_t n) {
    if (!IsList(list) || text == nullptr || n == 0) {
        STRINGLIST_PRE(list);
        return 0;
    }
    if (list->nMaxLength <= 0 || n >= static_cast<std::size_t>(list->nMaxLength)) {
        STRINGLIST_PRE(list);
        return 0;
    }
    STRINGLIST_NODE* node = HeapAllocNode(list->hHeap, n);
    if (node == nullptr) {
        STRINGLIST_PRE(list);
        return 0;
    }
    std::memcpy(Text(node), text, n);
    Text(node)[n] = '\0';
    node->pNext = nullptr;
    if (list->pTail != nullptr)
        list->pTail->pNext = node;
    else
        list->pHead = node;
    list->pTail = node;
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
        if (std::strcmp(Text(node), text) != 0)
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
    for (const STRINGLIST_NODE* node = list->pHead; node != nullptr; node = node->pNext)
        STRINGLIST_Add(copy, STRINGLIST_NodeText(node));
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
    for (const STRINGLIST_NODE* node = other->pHead; node != nullptr; node = node->pNext)
        STRINGLIST_Add(list, STRINGLIST_NodeText(node));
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
    // it: heap and chain move together.
    std::swap(list->hHeap, other->hHeap);
    std::swap(list->pHead, other->pHead);
    std::swap(list->pTail, other->pTail);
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
    const STRINGLIST_NODE* node = other->pHead;
    for (int i = 0; i < n && node != nullptr; ++i, node = node->pNext)
        STRINGLIST_Add(list, STRINGLIST_NodeText(node));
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
    for (const STRINGLIST_NODE* node = copy->pHead; node != nullptr; node = node->pNext) {
        if (!STRINGLIST_Contains(list, STRINGLIST_NodeText(node)))
            STRINGLIST_Add(list, STRINGLIST_NodeText(node));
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
    HeapDestroy(list->hHeap);
    list->hHeap = nullptr;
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
