// Counts the allocations and frees made on the calling thread while counting
// is switched on. The test program replaces the global operator new and
// delete with counting versions (counting_new.cpp).
#pragma once

#include <cstddef>

namespace quill::test {

struct AllocationCounts {
    std::size_t allocations = 0;
    std::size_t frees = 0;
};

// Counts on this thread for the guard's lifetime.
class CountAllocations {
public:
    CountAllocations() noexcept;
    ~CountAllocations();
    CountAllocations(const CountAllocations&) = delete;
    CountAllocations& operator=(const CountAllocations&) = delete;

    AllocationCounts counts() const noexcept;
};

}  // namespace quill::test
