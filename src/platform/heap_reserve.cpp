#include "platform/heap_reserve.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>

#if defined(__GLIBC__)
#include <malloc.h>
#include <sys/mman.h>
#include <unistd.h>
#endif

namespace ledgrove::platform {

void reserveHeap(std::size_t bytes)
{
#if defined(__GLIBC__) && defined(M_MMAP_THRESHOLD) && defined(MADV_POPULATE_WRITE)
    // The allocator serves blocks up to this size from the heap at most.
    constexpr std::size_t kMost = std::size_t(32) << 20;
    // Strictly below the threshold, or the block would be mapped apart.
    bytes = std::min(bytes, kMost - (std::size_t(1) << 20));
    const long page = sysconf(_SC_PAGESIZE);
    if (page <= 0 || bytes < std::size_t(page) * 16) return;
    // Blocks of this size come from the heap, and a heap top freed stays
    // (the default trims anything above 128 KB).
    mallopt(M_MMAP_THRESHOLD, int(kMost));
    mallopt(M_TRIM_THRESHOLD, int(kMost * 2));
    char* block = static_cast<char*>(std::malloc(bytes));
    if (!block) return;
    const std::uintptr_t mask = std::uintptr_t(page) - 1;
    const std::uintptr_t first = (reinterpret_cast<std::uintptr_t>(block) + mask) & ~mask;
    const std::uintptr_t end = (reinterpret_cast<std::uintptr_t>(block) + bytes) & ~mask;
    // Linux 5.14 and later; older kernels refuse it and the pages fault in as used.
    if (end > first) madvise(reinterpret_cast<void*>(first), end - first, MADV_POPULATE_WRITE);
    std::free(block);
#else
    (void)bytes;
#endif
}

void releaseFreedHeap()
{
#if defined(__GLIBC__)
    malloc_trim(0);
#endif
}

}  // namespace ledgrove::platform
