#pragma once

#include <cstddef>

namespace ledgrove::platform {

// Readies about `bytes` of heap for the many small blocks that reading a
// large statement allocates, at the top of the heap and with its pages
// already in place, and keeps the heap from shrinking afterwards. Memory
// first touched block by block costs a page fault per page; this costs one
// call. Capped at a size the allocator serves from the heap; does nothing
// where the system or allocator can't do it.
void reserveHeap(std::size_t bytes);

// Hands the heap's free memory back to the system, so that what a big
// piece of work allocated and freed stops counting against the process.
// Does nothing where the allocator can't do it.
void releaseFreedHeap();

}  // namespace ledgrove::platform
