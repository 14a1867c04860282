// Objects made from fixed-size blocks: blocks come back for reuse, and a
// larger derived class goes to the usual heap.
#include "lib/fw/FixedAlloc.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <set>
#include <vector>

namespace {

class CRecord {
    DECLARE_FIXED_ALLOC(CRecord)
public:
    virtual ~CRecord() = default;
    std::uint64_t m_n[5] = {};
};
IMPLEMENT_FIXED_ALLOC(CRecord, 4)

class CBiggerRecord : public CRecord {
public:
    std::uint64_t m_more[40] = {};
};

TEST(FixedAlloc, BlocksAreDistinctAlignedAndReused) {
    std::vector<std::unique_ptr<CRecord>> records;
    std::set<const void*> seen;
    for (int i = 0; i < 10; ++i) { // more than two chunks of four
        records.push_back(std::make_unique<CRecord>());
        records.back()->m_n[4] = static_cast<std::uint64_t>(i);
        const void* p = records.back().get();
        EXPECT_TRUE(seen.insert(p).second);
        EXPECT_EQ(reinterpret_cast<std::uintptr_t>(p) % alignof(std::max_align_t), 0u);
    }
    for (int i = 0; i < 10; ++i) {
        EXPECT_EQ(records[static_cast<std::size_t>(i)]->m_n[4], static_cast<std::uint64_t>(i));
    }
    const void* freed = records[3].get();
    records[3].reset();
    auto again = std::make_unique<CRecord>();
    if (VHX_FIXED_ALLOC_ENABLED) {
        EXPECT_EQ(again.get(), freed); // the block just given back
    }
}

// Nine words: blocks follow each other at the class's own alignment, not
// rounded up to the heap's.
class CNineWords {
    DECLARE_FIXED_ALLOC(CNineWords)
public:
    void* m_p[9] = {};
};
IMPLEMENT_FIXED_ALLOC(CNineWords, 8)

TEST(FixedAlloc, BlocksTakeTheClassSizeAtItsAlignment) {
    std::vector<std::unique_ptr<CNineWords>> objects;
    for (int i = 0; i < 8; ++i) {
        objects.push_back(std::make_unique<CNineWords>());
        EXPECT_EQ(reinterpret_cast<std::uintptr_t>(objects.back().get()) % alignof(CNineWords), 0u);
    }
    if (VHX_FIXED_ALLOC_ENABLED) {
        const auto first = reinterpret_cast<std::uintptr_t>(objects[0].get());
        EXPECT_EQ(reinterpret_cast<std::uintptr_t>(objects[1].get()) - first, sizeof(CNineWords));
    }
    const CFixedAlloc byDefault(sizeof(CNineWords), 4);
    EXPECT_EQ(byDefault.GetBlockSize() % alignof(std::max_align_t), 0u);
}

TEST(FixedAlloc, ALargerDerivedClassUsesTheHeap) {
    // Deleting through the base pointer passes the derived size: the block
    // goes back where it came from.
    std::vector<std::unique_ptr<CRecord>> mixed;
    for (int i = 0; i < 20; ++i) {
        if (i % 2 == 0) {
            mixed.push_back(std::make_unique<CRecord>());
        } else {
            auto big = std::make_unique<CBiggerRecord>();
            big->m_more[39] = static_cast<std::uint64_t>(i);
            mixed.push_back(std::move(big));
        }
    }
    for (int i = 1; i < 20; i += 2) {
        EXPECT_EQ(static_cast<CBiggerRecord*>(mixed[static_cast<std::size_t>(i)].get())->m_more[39],
                  static_cast<std::uint64_t>(i));
    }
    mixed.clear(); // under the sanitizers, a block freed the wrong way shows here
}

} // namespace
