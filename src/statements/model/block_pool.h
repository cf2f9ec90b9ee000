#pragma once

// Blocks of one size carved from large slabs. A statement brings tens of
// thousands of transactions at once; taking them from slabs spares the
// general allocator a search per object and packs them without per-block
// headers. Freed blocks are reused; once no block is in use the slabs go
// back, all but one.

#include <cstddef>
#include <mutex>
#include <vector>

namespace ledgrove {

class BlockPool {
public:
    BlockPool(std::size_t blockSize, std::size_t blocksPerSlab);
    ~BlockPool();
    BlockPool(const BlockPool&) = delete;
    BlockPool& operator=(const BlockPool&) = delete;

    std::size_t blockSize() const { return blockSize_; }
    // Throws std::bad_alloc when no slab can be had.
    void* allocate();
    void release(void* block) noexcept;

    std::size_t blocksInUse() const;
    std::size_t slabCount() const;

private:
    struct FreeBlock {
        FreeBlock* next;
    };

    const std::size_t blockSize_;
    const std::size_t slabBytes_;
    mutable std::mutex mutex_;
    std::vector<char*> slabs_;
    char* next_ = nullptr;  // the newest slab's untouched rest
    char* end_ = nullptr;
    FreeBlock* free_ = nullptr;
    std::size_t inUse_ = 0;
};

}  // namespace ledgrove
