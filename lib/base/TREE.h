// An unbalanced binary search tree whose nodes come from a BLOCKS pool and
// whose order is given by a caller-supplied class record. The data belongs
// to the caller; destroying the tree frees the nodes all at once.
// Reports name the module "TREE".
#pragma once

#include "lib/base/BLOCKS.h"

struct TREE_CLASS {
    // The key of a data pointer; null to use data + nKeyOffset instead.
    const void* (*pfnKey)(const void* data);
    std::size_t nKeyOffset;
    // Compares two keys: negative, zero or positive.
    int (*pfnCompare)(const void* key1, const void* key2);
};

struct TREE_NODE {
    const void* pData;
    TREE_NODE* pGreater; // the child that holds greater keys
    TREE_NODE* pLesser;  // the child that holds lesser keys
};

// The node pool: one block per node, 1024-byte segments, so a segment holds
// (1024 - BLOCKS_SEGMENT_OVERHEAD) / sizeof(TREE_NODE) nodes: 84 with 32-bit
// pointers, 41 with 64-bit ones.
constexpr DWORD TREE_SEGMENT_SIZE = 1024;
constexpr DWORD TREE_NODES_PER_SEGMENT =
    (TREE_SEGMENT_SIZE - BLOCKS_SEGMENT_OVERHEAD) / BLOCKS_RoundedSize(sizeof(TREE_NODE));
constexpr DWORD TREE_MAGIC = 0x45455254; // "TREE"

struct TREE {
    DWORD dwMagic;
    const TREE_CLASS* pClass;
    BLOCKS* pPool;
    TREE_NODE* pRoot; // null when empty
};

// Creates the node pool; the class must have a compare function. 1.
BOOL TREE_Construct(const TREE_CLASS* treeClass, TREE* tree);
// Links data into the tree; 0 (and the tree unchanged) when an equal key is
// already there, or for null data or no free node (pre-condition reports).
BOOL TREE_Insert(TREE* tree, const void* data);
// Calls function(data, user) in ascending key order until it returns 0; 1.
// The walk keeps its state on the heap, not in the call stack, so a
// degenerate tree of any depth walks safely; walks may be nested.
BOOL TREE_ForEach(TREE* tree, BOOL (*function)(const void* data, void* user), void* user);
// Destroys the node pool and with it every node; the pool's result.
BOOL TREE_Destruct(TREE* tree);
