#include "statements/model/block_pool.h"

#include <cstdlib>
#include <new>

namespace ledgrove {

namespace {

std::size_t roundedBlockSize(std::size_t size)
{
    constexpr std::size_t align = alignof(std::max_align_t);
    if (size < sizeof(void*)) size = sizeof(void*);
    return (size + align - 1) / align * align;
}

}  // namespace

BlockPool::BlockPool(std::size_t blockSize, std::size_t blocksPerSlab)
    : blockSize_(roundedBlockSize(blockSize)),
      slabBytes_(blockSize_ * (blocksPerSlab > 0 ? blocksPerSlab : 1))
{
}

BlockPool::~BlockPool()
{
    for (char* slab : slabs_) std::free(slab);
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
    if (next_ == end_) {
        slabs_.push_back(nullptr);  // room first, so a new slab is never lost
        auto* slab = static_cast<char*>(std::malloc(slabBytes_));
        if (!slab) {
            slabs_.pop_back();
            throw std::bad_alloc();
        }
        slabs_.back() = slab;
        next_ = slab;
        end_ = slab + slabBytes_;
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
        // Everything is free: keep the newest slab for the next statement,
        // hand back the others.
        char* keep = slabs_.back();
        slabs_.pop_back();
        for (char* slab : slabs_) std::free(slab);
        slabs_.assign(1, keep);
        next_ = keep;
        end_ = keep + slabBytes_;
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
