// Counts the allocations and frees made on the calling thread while counting
// is switched on, and the bytes they hold; refuses large allocations on
// other threads, or on every thread, on demand. The test program replaces the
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

// While one lives, every allocation through operator new of at least `bytes`
// fails with std::bad_alloc, on every thread: memory that gives no large
// block to anything. One at a time (of this and the one below).
class FailLargeAllocations {
public:
    explicit FailLargeAllocations(std::size_t bytes) noexcept;
    ~FailLargeAllocations();
    FailLargeAllocations(const FailLargeAllocations&) = delete;
    FailLargeAllocations& operator=(const FailLargeAllocations&) = delete;

    // The allocations refused so far.
    std::size_t refused() const noexcept;
};

// The same on other threads than the one that made it: memory that gives no
// large block to the work done beside the test's own thread, which goes on
// as before.
class FailLargeAllocationsElsewhere : public FailLargeAllocations {
public:
    explicit FailLargeAllocationsElsewhere(std::size_t bytes) noexcept;
    ~FailLargeAllocationsElsewhere();
};

}  // namespace quill::test
