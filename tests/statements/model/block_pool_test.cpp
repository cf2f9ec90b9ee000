#include "statements/model/block_pool.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <set>
#include <vector>

namespace ledgrove {
namespace {

TEST(BlockPoolTest, BlocksAreDistinctAlignedAndReused)
{
    BlockPool pool(40, 4);
    EXPECT_EQ(pool.blockSize() % alignof(std::max_align_t), 0u);
    std::vector<void*> blocks;
    for (int i = 0; i < 10; ++i) {
        void* b = pool.allocate();
        EXPECT_EQ(reinterpret_cast<std::uintptr_t>(b) % alignof(std::max_align_t), 0u);
        std::memset(b, i, 40);
        blocks.push_back(b);
    }
    EXPECT_EQ(std::set<void*>(blocks.begin(), blocks.end()).size(), blocks.size());
    EXPECT_EQ(pool.slabCount(), 3u);
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(static_cast<unsigned char*>(blocks[i])[39], i) << "block " << i;

    // A freed block is the next one handed out; no new slab for it.
    pool.release(blocks[4]);
    EXPECT_EQ(pool.allocate(), blocks[4]);
    EXPECT_EQ(pool.slabCount(), 3u);
    EXPECT_EQ(pool.blocksInUse(), 10u);
}

TEST(BlockPoolTest, AllReleasedKeepsOneSlabAndStartsAfresh)
{
    BlockPool pool(300, 2);
    std::vector<void*> blocks;
    for (int i = 0; i < 7; ++i) blocks.push_back(pool.allocate());
    for (void* b : blocks) pool.release(b);
    EXPECT_EQ(pool.blocksInUse(), 0u);
    EXPECT_EQ(pool.slabCount(), 1u);
    // The kept slab serves first, then new slabs as before.
    std::set<void*> again;
    for (int i = 0; i < 5; ++i) again.insert(pool.allocate());
    EXPECT_EQ(again.size(), 5u);
    EXPECT_EQ(pool.slabCount(), 3u);
    EXPECT_EQ(pool.blocksInUse(), 5u);
    for (void* b : again) pool.release(b);
}

}  // namespace
}  // namespace ledgrove
