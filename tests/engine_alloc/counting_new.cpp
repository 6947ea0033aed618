/*
 * Stands in for the global allocator so that a test can count what its own thread allocates and
 * make large requests fail. Each operator new runs through allocate, which may refuse, then takes
 * memory from a raw layer and counts it; each operator delete runs through release. The raw layer
 * reaches past the replaced malloc and free, so a block is counted once. Counts are kept per
 * thread, while the refusal limit is shared by all threads with a per-thread exemption. The guard
 * classes only set and clear this state, so guards of one kind must not overlap.
 */
#include "counting_new.hpp"

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <new>

#include <malloc.h>

#ifndef QUILL_SANITIZED
// glibc's own allocator under its second name, for the replacements below.
extern "C" {
void* __libc_malloc(std::size_t);
void* __libc_calloc(std::size_t, std::size_t);
void* __libc_realloc(void*, std::size_t);
void* __libc_memalign(std::size_t, std::size_t);
void __libc_free(void*);
}
#endif

namespace quill::test {
namespace {

// These have constant initialisers, so no constructor has to run when an allocation first reads
// them.
thread_local bool counting = false;
thread_local AllocationCounts counts_here;

// FailLargeAllocationsElsewhere and FailLargeAllocations: the smallest size
// refused (0: none is), and the thread spared.
std::atomic<std::size_t> refused_from{0};
std::atomic<std::size_t> refused_count{0};
thread_local bool spared = false;

void count_allocation(void* p) noexcept {
    if (!counting || !p) return;
    ++counts_here.allocations;
    // The usable size can exceed the size asked for; count_free measures the same way, so a
    // block's allocation and free cancel out.
    counts_here.live_bytes += static_cast<std::int64_t>(malloc_usable_size(p));
    // The peak starts at 0 and live_bytes can go below it: freeing an earlier block of 104 and
    // then allocating 72 gives -104, then -32, and the peak stays 0.
    if (counts_here.live_bytes > counts_here.peak_bytes) counts_here.peak_bytes = counts_here.live_bytes;
}

// Has to run before the block is really freed, since its size is read from the block itself.
void count_free(void* p) noexcept {
    if (!counting || !p) return;
    ++counts_here.frees;
    counts_here.live_bytes -= static_cast<std::int64_t>(malloc_usable_size(p));
}

#ifdef QUILL_SANITIZED
void* raw_malloc(std::size_t n) { return std::malloc(n); }
// aligned_alloc wants a size that is a multiple of the alignment, so it is rounded up: 100 bytes
// at alignment 64 become 128.
void* raw_aligned(std::size_t align, std::size_t n) { return std::aligned_alloc(align, (n + align - 1) / align * align); }
void raw_free(void* p) { std::free(p); }
#else
void* raw_malloc(std::size_t n) { return __libc_malloc(n); }
void* raw_aligned(std::size_t align, std::size_t n) { return __libc_memalign(align, n); }
void raw_free(void* p) { __libc_free(p); }
#endif

void* allocate(std::size_t size, std::size_t align) {
    // With a limit of 1000, a request for 999 passes and one for 1000 is refused. The check sits
    // only on the operator new path, so direct malloc calls are never refused.
    if (const std::size_t from = refused_from.load(std::memory_order_relaxed); from != 0 && size >= from && !spared) {
        refused_count.fetch_add(1, std::memory_order_relaxed);
        throw std::bad_alloc();
    }
    // malloc(0) may return null, which would be taken for a failure below, while operator new must
    // return a real pointer even for size 0.
    if (size == 0) size = 1;
    // The plain forms pass an alignment of 0 and so take the malloc branch, whose blocks already
    // suit every type up to max_align_t.
    void* p = align > alignof(std::max_align_t) ? raw_aligned(align, size) : raw_malloc(size);
    if (!p) throw std::bad_alloc();
    count_allocation(p);
    return p;
}

void release(void* p) noexcept {
    if (!p) return;
    count_free(p);
    raw_free(p);
}

}  // namespace

bool counts_c_allocations() noexcept {
#ifdef QUILL_SANITIZED
    return false;
#else
    return true;
#endif
}

CountAllocations::CountAllocations() noexcept {
    counts_here = {};
    counting = true;
}

CountAllocations::~CountAllocations() { counting = false; }

AllocationCounts CountAllocations::counts() const noexcept { return counts_here; }

FailLargeAllocations::FailLargeAllocations(std::size_t bytes) noexcept {
    // The count is cleared before the limit is switched on, so a refusal on another thread right
    // after that is not wiped out.
    refused_count.store(0);
    refused_from.store(bytes);
}

FailLargeAllocations::~FailLargeAllocations() { refused_from.store(0); }

std::size_t FailLargeAllocations::refused() const noexcept { return refused_count.load(); }

FailLargeAllocationsElsewhere::FailLargeAllocationsElsewhere(std::size_t bytes) noexcept
    : FailLargeAllocations(bytes) {
    // The exemption is thread-local, so this guard has to be destroyed on the thread that made it.
    spared = true;
}

FailLargeAllocationsElsewhere::~FailLargeAllocationsElsewhere() { spared = false; }

}  // namespace quill::test

using quill::test::allocate;
using quill::test::release;

void* operator new(std::size_t n) { return allocate(n, 0); }
void* operator new[](std::size_t n) { return allocate(n, 0); }
void* operator new(std::size_t n, std::align_val_t a) { return allocate(n, std::size_t(a)); }
void* operator new[](std::size_t n, std::align_val_t a) { return allocate(n, std::size_t(a)); }
void* operator new(std::size_t n, const std::nothrow_t&) noexcept {
    try { return allocate(n, 0); } catch (...) { return nullptr; }
}
void* operator new[](std::size_t n, const std::nothrow_t&) noexcept {
    try { return allocate(n, 0); } catch (...) { return nullptr; }
}
void operator delete(void* p) noexcept { release(p); }
void operator delete[](void* p) noexcept { release(p); }
void operator delete(void* p, std::size_t) noexcept { release(p); }
void operator delete[](void* p, std::size_t) noexcept { release(p); }
void operator delete(void* p, std::align_val_t) noexcept { release(p); }
void operator delete[](void* p, std::align_val_t) noexcept { release(p); }
void operator delete(void* p, std::size_t, std::align_val_t) noexcept { release(p); }
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept { release(p); }

#ifndef QUILL_SANITIZED
// The sanitizers bring allocators of their own, which these would bypass.
namespace {
using quill::test::count_allocation;
using quill::test::count_free;
}  // namespace

extern "C" {
void* malloc(std::size_t n) {
    void* p = __libc_malloc(n);
    count_allocation(p);
    return p;
}
void* calloc(std::size_t n, std::size_t size) {
    void* p = __libc_calloc(n, size);
    count_allocation(p);
    return p;
}
void* realloc(void* old, std::size_t n) {
    // Counted before the call because the old block may be gone afterwards. A successful realloc
    // counts as one free and one allocation, even if the block stays in place; a failed one counts
    // the old block back in. A null result for size 0 means the block was freed, so nothing is
    // added.
    count_free(old);
    void* p = __libc_realloc(old, n);
    // A failed realloc keeps the old block.
    count_allocation(p ? p : (n == 0 ? nullptr : old));
    return p;
}
void free(void* p) {
    count_free(p);
    __libc_free(p);
}
void* memalign(std::size_t align, std::size_t n) {
    void* p = __libc_memalign(align, n);
    count_allocation(p);
    return p;
}
void* aligned_alloc(std::size_t align, std::size_t n) { return memalign(align, n); }
int posix_memalign(void** out, std::size_t align, std::size_t n) {
    // The alignment must be a multiple of the pointer size and a power of two: with 8-byte
    // pointers 24 passes the first test, but 24 & 23 is 16, so it is rejected.
    if (align % sizeof(void*) != 0 || (align & (align - 1)) != 0) return EINVAL;
    void* p = memalign(align, n);
    if (!p) return ENOMEM;
    *out = p;
    return 0;
}
}
#endif
