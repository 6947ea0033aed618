// Counts the allocations and frees made on the calling thread while counting
// is switched on, and the bytes they hold. The test program replaces the
// global operator new and delete with counting versions (counting_new.cpp);
// outside the sanitizer trees it replaces the C allocation functions (malloc,
// calloc, realloc, free and the aligned ones) too, so that an allocation that
// bypasses operator new is counted as well.
#pragma once

#include <cstddef>
#include <cstdint>

namespace quill::test {

struct AllocationCounts {
    std::size_t allocations = 0;
    std::size_t frees = 0;
    // Bytes held by the blocks allocated minus those freed while counting (a
    // block allocated before and freed while counting lowers it), and the
    // highest that reached.
    std::int64_t live_bytes = 0;
    std::int64_t peak_bytes = 0;
};

// True when the C allocation functions are counted too.
bool counts_c_allocations() noexcept;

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
