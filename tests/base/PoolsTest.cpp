/*
 * Checks the memory pools from the bottom up and then the tree. SEGNODE chains raw segments,
 * BLOCKS cuts segments into blocks of one size, STRINGER hands out pieces of a single area,
 * STRINGS does so over a chain of segments, and TREE keeps its caller's pointers in key order. The
 * tests read the structures' fields directly, so they depend on where pieces lie and on a new
 * segment going to the head of the chain. Refusals are checked through the result and through the
 * reports that DiagCapture gathers.
 */
#include "lib/base/BLOCKS.h"
#include "lib/base/SEGNODE.h"
#include "lib/base/STRINGER.h"
#include "lib/base/STRINGS.h"
#include "lib/base/TREE.h"

#include "tests/base/DiagCapture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

int CountSegments(const SEGNODE* chain) {
    int n = 0;
    for (; chain != nullptr; chain = chain->pNext)
        ++n;
    return n;
}

TEST(Segnode, ChainContainsAndFree) {
    SEGNODE* chain = nullptr;
    EXPECT_EQ(SEGNODE_Contains(&chain, &chain), 0);
    SEGNODE* a = SEGNODE_Alloc(&chain, 100, 0);
    SEGNODE* b = SEGNODE_Alloc(&chain, 200, 1);
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(chain, b);
    EXPECT_EQ(b->pNext, a);
    EXPECT_EQ(a->dwSize, 100u);
    // The bounds count from the start of the segment, header included: with a size of 100, offsets
    // 1 to 99 are inside. The start itself is not, so the segment's own address does not pass for
    // a piece of it.
    BYTE* base = reinterpret_cast<BYTE*>(a);
    EXPECT_EQ(SEGNODE_Data(a)[0], 0);             // zero-filled
    EXPECT_EQ(SEGNODE_Contains(&chain, base), 0); // the start itself
    EXPECT_EQ(SEGNODE_Contains(&chain, base + 1), 1);
    EXPECT_EQ(SEGNODE_Contains(&chain, base + 99), 1);
    EXPECT_EQ(SEGNODE_Contains(&chain, base + 100), 0); // just past the end
    EXPECT_EQ(SEGNODE_FreeAll(&chain), 1);
    EXPECT_EQ(chain, nullptr);
}

TEST(Blocks, ConstructRefusals) {
    DiagCapture capture;
    const DWORD o = BLOCKS_SEGMENT_OVERHEAD;
    struct Case {
        DWORD block;
        DWORD segment;
        bool ok;
    };
    // A segment may have at most 65531 bytes, and a block must be smaller than the segment less
    // its overhead. An exact fit is refused: 1024 - o fails and 1024 - o - 8 passes, and the last
    // row leaves one byte to spare over a block of 8.
    const Case cases[] = {
        {8, o - 1, false},       {8, 65532, false},          {o, o, false},    {0, 1024, false},
        {1024 - o, 1024, false}, {1024 - o - 8, 1024, true}, {8, 65531, true}, {8, o + 8 + 1, true},
    };
    for (const Case& c : cases) {
        BLOCKS* b = BLOCKS_Construct(c.block, c.segment, 0);
        EXPECT_EQ(b != nullptr, c.ok) << c.block << "/" << c.segment;
        EXPECT_EQ(CountPre(capture.Take(), "BLOCKS"), c.ok ? 0 : 1);
        if (b != nullptr)
            BLOCKS_Destruct(b);
    }
}

// A segment of tree nodes holds (1024 - overhead) / node size blocks; the
// next allocation grows a second segment.
TEST(Blocks, GrowsAtTheSegmentBoundary) {
    const DWORD nodeSize = BLOCKS_RoundedSize(sizeof(TREE_NODE));
    const DWORD perSegment = (1024 - BLOCKS_SEGMENT_OVERHEAD) / nodeSize;
    if (sizeof(void*) == 8) {
        EXPECT_EQ(nodeSize, 24u);
        EXPECT_EQ(perSegment, 41u);
    } else {
        EXPECT_EQ(nodeSize, 12u);
        EXPECT_EQ(perSegment, 84u);
    }
    EXPECT_EQ(TREE_NODES_PER_SEGMENT, perSegment);

    BLOCKS* b = BLOCKS_Construct(sizeof(TREE_NODE), 1024, 0);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->dwBlocksPerSegment, perSegment);
    EXPECT_EQ(CountSegments(b->pSegments), 1);
    std::vector<BYTE*> blocks;
    // The constructor has already made the first segment, so these allocations use it up exactly
    // and the one after them forces growth.
    for (DWORD i = 0; i < perSegment; ++i)
        blocks.push_back(static_cast<BYTE*>(BLOCKS_Alloc(b)));
    EXPECT_EQ(CountSegments(b->pSegments), 1);
    // Handed out from the last block of the segment down to the first.
    BYTE* first = SEGNODE_Data(b->pSegments);
    // With 8-byte pointers the first block handed out lies 40 * 24 = 960 bytes into the data.
    EXPECT_EQ(blocks.front(), first + (perSegment - 1) * nodeSize);
    EXPECT_EQ(blocks.back(), first);
    blocks.push_back(static_cast<BYTE*>(BLOCKS_Alloc(b)));
    EXPECT_EQ(CountSegments(b->pSegments), 2);
    EXPECT_NE(blocks.back(), nullptr);
    EXPECT_EQ(SEGNODE_Contains(&b->pSegments, blocks.back()), 1);
    EXPECT_EQ(BLOCKS_Destruct(b), 1);
}

TEST(Blocks, FreeValidatesAndReuses) {
    DiagCapture capture;
    BLOCKS* b = BLOCKS_Construct(16, 256, 0);
    ASSERT_NE(b, nullptr);
    void* p = BLOCKS_Alloc(b);
    // This overwrites the whole block, so BLOCKS_Free cannot rely on anything kept in it while it
    // was in use.
    std::memset(p, 0x77, 16);
    EXPECT_EQ(BLOCKS_Free(b, p), 1);
    EXPECT_EQ(BLOCKS_Alloc(b), p); // the freed block comes back first

    int outside = 0;
    EXPECT_EQ(BLOCKS_Free(b, &outside), 0);
    EXPECT_EQ(BLOCKS_Free(b, static_cast<BYTE*>(p) + 1), 0); // not a block start
    EXPECT_EQ(BLOCKS_Free(b, b->pSegments), 0);              // the header
    EXPECT_EQ(BLOCKS_Free(b, nullptr), 0);
    EXPECT_EQ(BLOCKS_Free(nullptr, p), 0);
    EXPECT_EQ(BLOCKS_Alloc(nullptr), nullptr);
    EXPECT_EQ(BLOCKS_Grow(nullptr), 0);
    BLOCKS fake{};
    EXPECT_EQ(BLOCKS_Destruct(&fake), 0);
    // Refused were five frees, one allocation, one growth and the destruction of a zeroed BLOCKS
    // that was never constructed. The real pool must still destruct normally afterwards.
    EXPECT_EQ(CountPre(capture.Take(), "BLOCKS"), 8);
    EXPECT_EQ(BLOCKS_Destruct(b), 1);
}

TEST(Stringer, ConstructAndAlloc) {
    DiagCapture capture;
    BYTE area[32];
    STRINGER s;
    struct Case {
        DWORD start, end, current;
        BOOL ok;
    };
    // The rule is start < end and start <= current < end, so an empty area and a current position
    // at the end are both refused.
    const Case cases[] = {{0, 32, 0, 1}, {4, 32, 31, 1}, {5, 5, 5, 0},
                          {6, 5, 6, 0},  {4, 32, 3, 0},  {4, 32, 32, 0}};
    for (const Case& c : cases) {
        EXPECT_EQ(STRINGER_Construct(&s, area, c.start, c.end, c.current), c.ok);
        EXPECT_EQ(CountPre(capture.Take(), "STRINGER"), c.ok ? 0 : 1);
    }
    // The area has 16 bytes. Ten go first, the request for 7 is refused without moving on, and the
    // 6 left go next. A request for 0 then still gives a pointer, the end of the area, which must
    // not be written through. Running out is not reported.
    ASSERT_EQ(STRINGER_Construct(&s, area, 8, 24, 8), 1);
    EXPECT_EQ(STRINGER_Alloc(&s, 10), area + 8);
    EXPECT_EQ(STRINGER_Alloc(&s, 7), nullptr); // 6 left
    EXPECT_EQ(STRINGER_Alloc(&s, 6), area + 18);
    EXPECT_EQ(STRINGER_Alloc(&s, 1), nullptr);
    EXPECT_EQ(STRINGER_Alloc(&s, 0), area + 24);
    EXPECT_EQ(capture.Take(), "");
}

TEST(StringsPool, PiecesFollowEachOtherAndTheNextSegment) {
    DiagCapture capture;
    STRINGS* pool = STRINGS_Construct(128);
    ASSERT_NE(pool, nullptr);
    BYTE* a = STRINGS_Alloc(pool, 10);
    BYTE* b = STRINGS_Alloc(pool, 10);
    EXPECT_EQ(b - a, 10);
    EXPECT_EQ(a, reinterpret_cast<BYTE*>(pool->pSegments) + SEGNODE_HEADER_SIZE);

    // The largest piece no longer fits behind the 20 bytes used, so it opens a second segment and
    // starts right after that one's header.
    const DWORD maxPiece = STRINGS_MaxPiece(128);
    EXPECT_EQ(maxPiece, 128 - 2 * SEGNODE_HEADER_SIZE);
    // Too big for what is left: a second segment.
    BYTE* c = STRINGS_Alloc(pool, maxPiece);
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(CountSegments(pool->pSegments), 2);
    EXPECT_EQ(c, reinterpret_cast<BYTE*>(pool->pSegments) + SEGNODE_HEADER_SIZE);
    EXPECT_EQ(capture.Take(), "");
    // Too big for any segment: refused without growing.
    EXPECT_EQ(STRINGS_Alloc(pool, maxPiece + 1), nullptr);
    EXPECT_EQ(CountSegments(pool->pSegments), 2);
    EXPECT_EQ(CountPre(capture.Take(), "STRINGS"), 1);
    EXPECT_EQ(STRINGS_Destruct(pool), 1);

    // A segment too small for any piece: the first growth fails.
    STRINGS* tiny = STRINGS_Construct(2 * SEGNODE_HEADER_SIZE, 0);
    // Two headers leave a largest piece of 0. The pool is returned all the same, so a caller
    // learns of the failed growth from the reports or from a later null allocation.
    ASSERT_NE(tiny, nullptr);
    std::string out = capture.Take();
    EXPECT_EQ(CountPre(out, "STRINGS"), 1);
    EXPECT_EQ(CountAssert(out, "STRINGS"), 1);
    EXPECT_EQ(STRINGS_Alloc(tiny, 1), nullptr);
    EXPECT_EQ(STRINGS_Destruct(tiny), 1);
    EXPECT_EQ(STRINGS_Alloc(nullptr, 1), nullptr);
}

// ---- TREE ----------------------------------------------------------------------

int CompareStrings(const void* a, const void* b) {
    return std::strcmp(static_cast<const char*>(a), static_cast<const char*>(b));
}

struct Item {
    int id;
    char key[12];
};

// Returning 1 keeps the walk going. The data pointers are stored, not the text, so a test can tell
// apart items with equal keys.
BOOL Collect(const void* data, void* user) {
    static_cast<std::vector<const void*>*>(user)->push_back(data);
    return 1;
}

class TreeTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(TREE_Construct(&m_Class, &m_Tree), 1); }
    void TearDown() override { EXPECT_EQ(TREE_Destruct(&m_Tree), 1); }
    std::vector<std::string> Walk() {
        std::vector<const void*> data;
        EXPECT_EQ(TREE_ForEach(&m_Tree, Collect, &data), 1);
        std::vector<std::string> v;
        for (const void* d : data)
            v.push_back(static_cast<const char*>(d));
        return v;
    }
    TREE_CLASS m_Class = {nullptr, 0, CompareStrings};
    TREE m_Tree{};
};

TEST_F(TreeTest, DuplicateKeysKeepTheFirst) {
    // Two named arrays have different addresses, where equal literals could share one, so the
    // check on data[0] shows which insert was kept.
    static const char a1[] = "a";
    static const char a2[] = "a";
    EXPECT_EQ(TREE_Insert(&m_Tree, "m"), 1);
    EXPECT_EQ(TREE_Insert(&m_Tree, a1), 1);
    EXPECT_EQ(TREE_Insert(&m_Tree, a2), 0);
    EXPECT_EQ(TREE_Insert(&m_Tree, "z"), 1);
    std::vector<const void*> data;
    TREE_ForEach(&m_Tree, Collect, &data);
    ASSERT_EQ(data.size(), 3u);
    EXPECT_EQ(data[0], a1);
    EXPECT_EQ(Walk(), (std::vector<std::string>{"a", "m", "z"}));
}

TEST_F(TreeTest, AscendingInsertsMakeAChainThatWalksInOrder) {
    std::vector<std::string> keys;
    for (int i = 0; i < 20000; ++i) {
        char sz[16];
        // Zero padding makes strcmp order equal number order: "k000009" comes before "k000010".
        std::snprintf(sz, sizeof(sz), "k%06d", i);
        keys.push_back(sz);
    }
    // The tree keeps the pointers it is given, so the inserts wait until keys is complete; a
    // push_back that moved the strings could leave earlier pointers dangling.
    for (const std::string& k : keys)
        ASSERT_EQ(TREE_Insert(&m_Tree, k.c_str()), 1);
    // A chain of greater-keys children.
    const TREE_NODE* n = m_Tree.pRoot;
    int depth = 0;
    for (; n != nullptr; n = n->pGreater, ++depth)
        EXPECT_EQ(n->pLesser, nullptr);
    // The tree is now 20000 levels deep, and Walk and TearDown must cope with it; one recursion
    // per level could exhaust the stack.
    EXPECT_EQ(depth, 20000);
    EXPECT_EQ(Walk(), keys);
}

TEST_F(TreeTest, WalkStopsWhenTheFunctionSaysSo) {
    for (const char* k : {"m", "c", "x", "a", "e"})
        TREE_Insert(&m_Tree, k);
    std::vector<const void*> seen;
    auto first = [](const void* data, void* user) -> BOOL {
        static_cast<std::vector<const void*>*>(user)->push_back(data);
        return 0;
    };
    // Stopping early is not a failure: the walk gives 1 after seeing "a", the smallest of the five
    // keys.
    EXPECT_EQ(TREE_ForEach(&m_Tree, first, &seen), 1);
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_STREQ(static_cast<const char*>(seen[0]), "a");
}

TEST(Tree, KeyOffsetAndKeyFunction) {
    Item items[] = {{1, "pear"}, {2, "apple"}, {3, "fig"}};
    // byOffset finds the text inside the item, so apple, fig, pear gives ids 2, 3, 1. byFunction
    // returns the address of id and compares b - a, which gives 3, 2, 1; ids this small cannot
    // overflow the subtraction.
    const TREE_CLASS byOffset = {nullptr, offsetof(Item, key), CompareStrings};
    const TREE_CLASS byFunction = {
        [](const void* d) -> const void* { return &static_cast<const Item*>(d)->id; }, 0,
        [](const void* a, const void* b) {
            return *static_cast<const int*>(b) - *static_cast<const int*>(a); // descending ids
        }};
    struct Case {
        const TREE_CLASS* c;
        std::vector<int> ids;
    };
    const Case cases[] = {{&byOffset, {2, 3, 1}}, {&byFunction, {3, 2, 1}}};
    for (const Case& c : cases) {
        TREE tree{};
        ASSERT_EQ(TREE_Construct(c.c, &tree), 1);
        for (const Item& it : items)
            EXPECT_EQ(TREE_Insert(&tree, &it), 1);
        std::vector<const void*> data;
        TREE_ForEach(&tree, Collect, &data);
        std::vector<int> ids;
        for (const void* d : data)
            ids.push_back(static_cast<const Item*>(d)->id);
        EXPECT_EQ(ids, c.ids);
        EXPECT_EQ(TREE_Destruct(&tree), 1);
    }
}

TEST(Tree, BadArguments) {
    DiagCapture capture;
    TREE tree{};
    const TREE_CLASS noCompare = {nullptr, 0, nullptr};
    const TREE_CLASS ok = {nullptr, 0, CompareStrings};
    EXPECT_EQ(TREE_Construct(&noCompare, &tree), 0);
    EXPECT_EQ(TREE_Construct(nullptr, &tree), 0);
    EXPECT_EQ(TREE_Construct(&ok, nullptr), 0);
    // The refused constructions left the tree unconstructed, so these three calls fail too and
    // make six refusals; the two null arguments below make eight.
    EXPECT_EQ(TREE_Insert(&tree, "a"), 0); // never constructed
    EXPECT_EQ(TREE_ForEach(&tree, Collect, nullptr), 0);
    EXPECT_EQ(TREE_Destruct(&tree), 0);
    ASSERT_EQ(TREE_Construct(&ok, &tree), 1);
    EXPECT_EQ(TREE_Insert(&tree, nullptr), 0);
    EXPECT_EQ(TREE_ForEach(&tree, nullptr, nullptr), 0);
    EXPECT_EQ(CountPre(capture.Take(), "TREE"), 8);
    EXPECT_EQ(TREE_Destruct(&tree), 1);
    EXPECT_EQ(TREE_Insert(&tree, "a"), 0); // destroyed
}

} // namespace
