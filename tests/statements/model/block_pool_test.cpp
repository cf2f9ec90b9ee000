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
    BlockPool pool(40, 64 * 1024);
    EXPECT_EQ(pool.blockSize() % alignof(std::max_align_t), 0u);
    EXPECT_EQ(BlockPool(248, 4096, 8).blockSize(), 248u);
    std::vector<void*> blocks;
    for (int i = 0; i < 1000; ++i) {
        void* b = pool.allocate();
        EXPECT_EQ(reinterpret_cast<std::uintptr_t>(b) % alignof(std::max_align_t), 0u);
        std::memset(b, i & 0xff, 40);
        blocks.push_back(b);
    }
    EXPECT_EQ(std::set<void*>(blocks.begin(), blocks.end()).size(), blocks.size());
    for (int i = 0; i < 1000; ++i)
        ASSERT_EQ(static_cast<unsigned char*>(blocks[i])[39], i & 0xff) << "block " << i;

    // A freed block is the next one handed out; no new slab for it.
    const std::size_t slabs = pool.slabCount();
    pool.release(blocks[400]);
    EXPECT_EQ(pool.allocate(), blocks[400]);
    EXPECT_EQ(pool.slabCount(), slabs);
    EXPECT_EQ(pool.blocksInUse(), 1000u);
}

TEST(BlockPoolTest, SlabsGrowToTheMaximumAndAreReusedWhenAllAreFree)
{
    // Blocks of a page: the slabs hold 4, 8, 8, ... of them.
    BlockPool pool(4096, 32 * 1024);
    std::vector<void*> blocks;
    for (int i = 0; i < 20; ++i) blocks.push_back(pool.allocate());
    EXPECT_EQ(pool.slabCount(), 3u);
    for (void* b : blocks) pool.release(b);
    EXPECT_EQ(pool.blocksInUse(), 0u);
    EXPECT_EQ(pool.slabCount(), 3u);
    // The same blocks serve again, in the same order; a fourth slab comes
    // only beyond them.
    for (int i = 0; i < 20; ++i) ASSERT_EQ(pool.allocate(), blocks[i]) << "block " << i;
    EXPECT_EQ(pool.slabCount(), 3u);
    blocks.push_back(pool.allocate());
    EXPECT_EQ(pool.slabCount(), 4u);
    EXPECT_EQ(pool.blocksInUse(), 21u);
    for (void* b : blocks) pool.release(b);
}

}  // namespace
}  // namespace ledgrove
