// An unbalanced binary search tree over a block pool.
#include "lib/base/TREE.h"

#include "lib/base/DIAG.h"

#include <new>
#include <vector>

namespace {

// Keeps caller-owned data pointers in key order, one pool node for each. A tree must be
// constructed before use, which creates the pool and sets the magic that the other operations
// test. Insertion and walking both follow the root's links, and destruction drops all nodes with
// the pool. Nothing rebalances, so ascending input forms a chain and makes inserts linear.
const char kModule[] = "TREE";

bool IsTree(const TREE* p) {
    return p != nullptr && p->dwMagic == TREE_MAGIC;
}

const void* KeyOf(const TREE_CLASS* c, const void* data) {
    if (c->pfnKey != nullptr)
        return c->pfnKey(data);
    return static_cast<const BYTE*>(data) + c->nKeyOffset;
}

} // namespace

BOOL TREE_Construct(const TREE_CLASS* treeClass, TREE* tree) {
    if (tree == nullptr || treeClass == nullptr || treeClass->pfnCompare == nullptr) {
        DIAG_PreCondition(nullptr, kModule, __LINE__);
        return 0;
    }
    tree->pPool = BLOCKS_Construct(sizeof(TREE_NODE), TREE_SEGMENT_SIZE, 0);
    if (tree->pPool == nullptr) {
        DIAG_PreCondition(nullptr, kModule, __LINE__);
        // Makes later calls refuse this record, whose memory may have held anything before.
        tree->dwMagic = 0;
        return 0;
    }
    tree->dwMagic = TREE_MAGIC;
    tree->pRoot = nullptr;
    // Only the pointer is kept, so the class record must outlive the tree.
    tree->pClass = treeClass;
    return 1;
}

BOOL TREE_Insert(TREE* tree, const void* data) {
    if (!IsTree(tree) || data == nullptr) {
        DIAG_PreCondition(nullptr, kModule, __LINE__);
        return 0;
    }
    auto* node = static_cast<TREE_NODE*>(BLOCKS_Alloc(tree->pPool));
    if (node == nullptr) {
        DIAG_PreCondition(nullptr, kModule, __LINE__);
        return 0;
    }
    node->pData = data;
    node->pGreater = nullptr;
    node->pLesser = nullptr;
    const TREE_CLASS* c = tree->pClass;
    const void* key = KeyOf(c, data);
    TREE_NODE** slot = &tree->pRoot;
    while (*slot != nullptr) {
        // The stored key comes first, so a negative result means the new key is greater. Inserting
        // 5, 3, 4 goes lesser at 5, then greater at 3. slot addresses the link to fill, so an
        // empty tree needs no special case.
        int r = c->pfnCompare(KeyOf(c, (*slot)->pData), key);
        if (r < 0) {
            slot = &(*slot)->pGreater;
        } else if (r > 0) {
            slot = &(*slot)->pLesser;
        } else {
            BLOCKS_Free(tree->pPool, node);
            return 0;
        }
    }
    *slot = node;
    return 1;
}

BOOL TREE_ForEach(TREE* tree, BOOL (*function)(const void* data, void* user), void* user) {
    if (!IsTree(tree) || function == nullptr) {
        DIAG_PreCondition(nullptr, kModule, __LINE__);
        return 0;
    }
    // In order: every lesser subtree, the node, then its greater subtree.
    std::vector<TREE_NODE*> stack;
    try {
        TREE_NODE* node = tree->pRoot;
        while (node != nullptr || !stack.empty()) {
            while (node != nullptr) {
                stack.push_back(node);
                node = node->pLesser;
            }
            node = stack.back();
            stack.pop_back();
            if (!function(node->pData, user))
                break;
            // Read after the callback, so function must not destruct the tree.
            node = node->pGreater;
        }
    } catch (const std::bad_alloc&) {
        DIAG_Assert(nullptr, kModule, __LINE__);
    }
    return 1;
}

BOOL TREE_Destruct(TREE* tree) {
    if (!IsTree(tree)) {
        DIAG_PreCondition(nullptr, kModule, __LINE__);
        return 0;
    }
    BOOL bResult = BLOCKS_Destruct(tree->pPool);
    tree->pPool = nullptr;
    tree->pRoot = nullptr;
    // The record itself stays with the caller; a second destruct is refused until it is
    // constructed again.
    tree->dwMagic = 0;
    return bResult;
}
