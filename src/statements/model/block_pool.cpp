/*
 * Implements the pool with anonymous mmap slabs guarded by one mutex. allocate takes a block from
 * the free list first. Otherwise it carves the next blockSize_ bytes from the current slab, moving
 * on to the next slab when the rest is too small and mapping a new one only when none is left.
 * release pushes a block on the free list, but the release that brings the count to zero rewinds
 * carving to the first slab and drops the free list. Slabs are unmapped only by the destructor.
 */
#include "statements/model/block_pool.h"

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <new>

namespace ledgrove {

namespace {

constexpr std::size_t kFirstSlabBytes = 16 * 1024;

std::size_t roundUp(std::size_t size, std::size_t unit)
{
    return (size + unit - 1) / unit * unit;
}

std::size_t pageSize()
{
    static const std::size_t size = [] {
        const long s = sysconf(_SC_PAGESIZE);
        return s > 0 ? static_cast<std::size_t>(s) : std::size_t{4096};
    }();
    return size;
}

}  // namespace

// The block size is raised to hold a free-list link and rounded up to the alignment, so blockSize
// 20 with alignment 16 gives 32. The slab cap is raised to at least one block and rounded to whole
// pages.
BlockPool::BlockPool(std::size_t blockSize, std::size_t maxSlabBytes, std::size_t alignment)
    : blockSize_(
          roundUp(std::max(blockSize, sizeof(FreeBlock)), std::max(alignment, alignof(FreeBlock)))),
      maxSlabBytes_(roundUp(std::max(maxSlabBytes, blockSize_), pageSize()))
{
}

BlockPool::~BlockPool()
{
    for (const Slab& s : slabs_) munmap(s.memory, s.bytes);
}

void BlockPool::mapSlab()
{
    // Slab sizes double from 16 KiB, so the third slab is 64 KiB, until maxSlabBytes_ caps them;
    // from the 33rd slab on the cap is used without shifting.
    const std::size_t grown = slabs_.size() < 32 ? kFirstSlabBytes << slabs_.size() : maxSlabBytes_;
    const std::size_t bytes =
        roundUp(std::max(std::min(grown, maxSlabBytes_), blockSize_), pageSize());
    // Room first, so that a slab once mapped is never lost.
    if (slabs_.size() == slabs_.capacity()) slabs_.reserve(slabs_.size() * 2 + 4);
    void* m = mmap(nullptr, bytes, PROT_READ | PROT_WRITE,
                   MAP_PRIVATE | MAP_ANONYMOUS | MAP_POPULATE, -1, 0);
    if (m == MAP_FAILED) throw std::bad_alloc();
    slabs_.push_back(Slab{static_cast<char*>(m), bytes});
}

void* BlockPool::allocate()
{
    std::lock_guard<std::mutex> lock(mutex_);
    if (free_) {
        FreeBlock* b = free_;
        free_ = b->next;
        ++inUse_;
        return b;
    }
    if (static_cast<std::size_t>(end_ - next_) < blockSize_) {
        // next_ is null only before the first carve, so the first refill starts at slab 0; after a
        // rewind, refills move on to slabs that are already mapped.
        const std::size_t slab = next_ ? current_ + 1 : 0;
        if (slab == slabs_.size()) mapSlab();
        current_ = slab;
        next_ = slabs_[slab].memory;
        end_ = next_ + slabs_[slab].bytes;
    }
    void* b = next_;
    next_ += blockSize_;
    ++inUse_;
    return b;
}

void BlockPool::release(void* block) noexcept
{
    if (!block) return;
    std::lock_guard<std::mutex> lock(mutex_);
    if (--inUse_ == 0) {
        // Everything is free: carving starts again at the first slab. The
        // slabs stay, written pages that a next statement reuses without
        // faults, as the general allocator keeps its freed memory.
        current_ = 0;
        next_ = slabs_.front().memory;
        end_ = next_ + slabs_.front().bytes;
        free_ = nullptr;
        return;
    }
    auto* b = static_cast<FreeBlock*>(block);
    b->next = free_;
    free_ = b;
}

std::size_t BlockPool::blocksInUse() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return inUse_;
}

std::size_t BlockPool::slabCount() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return slabs_.size();
}

}  // namespace ledgrove
