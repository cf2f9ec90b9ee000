#include "platform/heap_reserve.h"

#include <gtest/gtest.h>
#include <sys/mman.h>
#include <sys/resource.h>

#include <cstdlib>
#include <vector>

#include "support/child_process.h"

namespace ledgrove::platform {
namespace {

constexpr std::size_t kMiB = std::size_t(1) << 20;

// In a child (the heap and the allocator's settings stay the test's own):
// reserves `reserve` bytes, then allocates `used` bytes in small blocks and
// returns the page faults those blocks took, or -1.
long faultsAfterReserve(std::size_t reserve, std::size_t used)
{
    return test::resultFromChild([&] {
        reserveHeap(reserve);
        rusage before{}, after{};
        getrusage(RUSAGE_SELF, &before);
        std::vector<void*> blocks;
        blocks.reserve(used / 64);
        for (std::size_t n = 0; n < used; n += 64) {
            char* b = static_cast<char*>(std::malloc(48));
            b[0] = 1;
            blocks.push_back(b);
        }
        getrusage(RUSAGE_SELF, &after);
        return after.ru_minflt - before.ru_minflt;
    });
}

TEST(HeapReserveTest, SmallBlocksAfterAReserveTakeFewPageFaults)
{
#ifdef LEDGROVE_UNDER_SANITIZER
    GTEST_SKIP() << "the sanitizer's allocator is not the one reserved in";
#endif
    // Pages are populated in one call only on kernels that offer it.
    void* probe = mmap(nullptr, 4096, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    ASSERT_NE(probe, MAP_FAILED);
    const bool populates = madvise(probe, 4096, MADV_POPULATE_WRITE) == 0;
    munmap(probe, 4096);
    if (!populates) GTEST_SKIP() << "the kernel can't populate pages on request";

    const std::size_t used = 8 * kMiB;  // 2048 pages when touched one by one
    const long without = faultsAfterReserve(0, used);
    ASSERT_GT(without, 1000) << "small blocks fault page by page without a reserve";
    // Reserves larger than the allocator serves from the heap are cut to fit.
    for (const std::size_t reserve : {16 * kMiB, 32 * kMiB, 200 * kMiB}) {
        SCOPED_TRACE(reserve / kMiB);
        const long faults = faultsAfterReserve(reserve, used);
        ASSERT_GE(faults, 0);
        EXPECT_LT(faults, without / 8);
    }
}

}  // namespace
}  // namespace ledgrove::platform
