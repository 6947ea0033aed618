/*
 * Backs each recording channel with its own anonymous mapping behind a shared pointer, so moving a
 * channel hands over the pointer and size without copying samples, and a holder of the pages can
 * still populate them after the channel has let go.
 */
#include "engine/record_buffer.hpp"

#include <algorithm>
#include <new>
#include <utility>

#include <sys/mman.h>
#include <unistd.h>

namespace quill {

#ifndef MADV_POPULATE_WRITE
#define MADV_POPULATE_WRITE 23  // Linux 5.14
#endif

RecordPages::~RecordPages() {
    if (data) ::munmap(data, bytes);
}

RecordChannel::RecordChannel(std::size_t frames) : size_(frames) {
    // mmap rejects a length of zero, so an empty channel has no pages and a null data().
    if (frames == 0) return;
    if (frames > SIZE_MAX / sizeof(float)) throw std::bad_alloc();
    const std::size_t bytes = frames * sizeof(float);
    void* p = ::mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (p == MAP_FAILED) throw std::bad_alloc();
    // Small pages: a write that maps a page never clears a huge one at once.
    (void)::madvise(p, bytes, MADV_NOHUGEPAGE);
    pages_ = std::make_shared<RecordPages>(static_cast<float*>(p), bytes);
}

RecordChannel::RecordChannel(RecordChannel&& other) noexcept
    : pages_(std::move(other.pages_)), size_(std::exchange(other.size_, 0)) {}

RecordChannel& RecordChannel::operator=(RecordChannel&& other) noexcept {
    pages_ = std::move(other.pages_);
    // Size and pages leave together, or the source would report frames behind a null pointer.
    size_ = std::exchange(other.size_, 0);
    return *this;
}

void RecordChannel::assign(std::size_t frames, float value) {
    *this = RecordChannel(frames);
    if (value != 0.0f) std::fill(begin(), end(), value);
}

bool populate_record_pages(const RecordPages& pages, std::size_t from, std::size_t bytes) noexcept {
    if (!pages.data || from >= pages.bytes) return true;
    const auto page = static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
    // madvise needs a page-aligned start: with 4096-byte pages, from = 5000 and bytes = 3000 give
    // first = 4096 and last = 8000.
    const std::size_t first = from / page * page;
    // Clamping before the addition keeps a huge `bytes` from overflowing.
    const std::size_t last = std::min(pages.bytes, from + std::min(bytes, pages.bytes - from));
    if (last <= first) return true;
    return ::madvise(reinterpret_cast<char*>(pages.data) + first, last - first, MADV_POPULATE_WRITE) == 0;
}

}  // namespace quill
