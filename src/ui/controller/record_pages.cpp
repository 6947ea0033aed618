#include "ui/controller/record_pages.hpp"

#include <array>
#include <atomic>
#include <memory>
#include <utility>

namespace quill {

namespace {

// The first second of a buffer's pages is mapped at once, the rest by a job,
// a piece at a time so that a freed buffer or a closing program stops it soon.
constexpr std::size_t MAP_PIECE_BYTES = std::size_t{1} << 20;

}  // namespace

void map_record_pages(const RecordBuffer& buffer, WorkBeside<void>& jobs) {
    const std::size_t first = std::size_t{buffer.rate} * sizeof(float);
    std::array<std::shared_ptr<RecordPages>, 2> pages{buffer.left.pages(), buffer.right.pages()};
    for (const auto& p : pages)
        if (p && !populate_record_pages(*p, 0, first)) return;  // the kernel cannot: the writes map them
    if (!pages[0] || pages[0]->bytes <= first) return;
    // Without a thread for it the writes map the pages.
    jobs.post([pages = std::move(pages), first](const std::atomic<bool>& stopping) {
        for (std::size_t at = first; at < pages[0]->bytes; at += MAP_PIECE_BYTES) {
            for (const auto& p : pages) {
                // The job's own reference is the last: the buffer was freed.
                if (stopping.load() || p.use_count() == 1) return;
                populate_record_pages(*p, at, MAP_PIECE_BYTES);
            }
        }
    });
}

}  // namespace quill
