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

TEST(BlockPoolTest, SlabsGrowToTheMaximumAndAllReleasedKeepsTheFirst)
{
    // Blocks of a page: the slabs hold 4, 8, 8, ... of them.
    BlockPool pool(4096, 32 * 1024);
    std::vector<void*> blocks;
    for (int i = 0; i < 20; ++i) blocks.push_back(pool.allocate());
    EXPECT_EQ(pool.slabCount(), 3u);
    for (void* b : blocks) pool.release(b);
    EXPECT_EQ(pool.blocksInUse(), 0u);
    EXPECT_EQ(pool.slabCount(), 1u);
    // The kept slab serves first, then the slabs grow from the start again.
    std::set<void*> again;
    for (int i = 0; i < 12; ++i) again.insert(pool.allocate());
    EXPECT_EQ(again.size(), 12u);
    EXPECT_EQ(pool.slabCount(), 2u);
    EXPECT_EQ(pool.blocksInUse(), 12u);
    for (void* b : again) pool.release(b);
}

}  // namespace
}  // namespace ledgrove
