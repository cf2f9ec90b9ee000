#pragma once

// Blocks of one size carved from large slabs. A statement brings tens of
// thousands of transactions at once; taking them from slabs spares the
// general allocator a search per object, packs them without per-block
// headers and takes each slab's fresh pages from the system in one call
// rather than one fault per page. Slabs grow from a few pages to the
// maximum, so a small statement stays small. Freed blocks are reused; once
// no block is in use carving starts again at the first slab.

#include <cstddef>
#include <mutex>
#include <vector>

namespace ledgrove {

class BlockPool {
public:
    // Blocks are aligned to `alignment` (a power of two, at most a page's).
    BlockPool(std::size_t blockSize, std::size_t maxSlabBytes,
              std::size_t alignment = alignof(std::max_align_t));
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
    struct Slab {
        char* memory;
        std::size_t bytes;
    };

    const std::size_t blockSize_;
    const std::size_t maxSlabBytes_;
    mutable std::mutex mutex_;
    void mapSlab();

    std::vector<Slab> slabs_;
    std::size_t current_ = 0;  // the slab blocks are carved from
    char* next_ = nullptr;     // its untouched rest
    char* end_ = nullptr;
    FreeBlock* free_ = nullptr;
    std::size_t inUse_ = 0;
};

}  // namespace ledgrove
