// A recording: made by the user interface, filled by the engine's block render
// and handed back through the record ring.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>


namespace quill {

// Pages taken from the system for one channel of a recording. They read as
// zero until written; the kernel maps each on its first write, or earlier
// through populate_record_pages.
struct RecordPages {
    float* data = nullptr;
    std::size_t bytes = 0;  // the mapping's length
    RecordPages(float* d, std::size_t b) noexcept : data(d), bytes(b) {}
    RecordPages(const RecordPages&) = delete;
    RecordPages& operator=(const RecordPages&) = delete;
    ~RecordPages();
};

// The samples of one channel: `size()` frames that read as zero until
// written, with no pass that writes the zeros. The pages are shared with
// whoever populates them (the last owner unmaps them); copying is not offered.
// Thread: made and freed outside the audio thread; written by the engine.
class RecordChannel {
public:
    RecordChannel() noexcept = default;
    // Throws std::bad_alloc when the system has no room for the mapping.
    explicit RecordChannel(std::size_t frames);
    RecordChannel(RecordChannel&& other) noexcept;
    RecordChannel& operator=(RecordChannel&& other) noexcept;
    RecordChannel(const RecordChannel&) = delete;
    RecordChannel& operator=(const RecordChannel&) = delete;
    ~RecordChannel() = default;

    // Fresh pages for `frames` frames, each `value` (zero writes nothing).
    void assign(std::size_t frames, float value);

    std::size_t size() const noexcept { return size_; }
    bool empty() const noexcept { return size_ == 0; }
    float* data() noexcept { return pages_ ? pages_->data : nullptr; }
    const float* data() const noexcept { return pages_ ? pages_->data : nullptr; }
    float* begin() noexcept { return data(); }
    float* end() noexcept { return data() + size_; }
    const float* begin() const noexcept { return data(); }
    const float* end() const noexcept { return data() + size_; }
    float& operator[](std::size_t i) noexcept { return data()[i]; }
    const float& operator[](std::size_t i) const noexcept { return data()[i]; }

    const std::shared_ptr<RecordPages>& pages() const noexcept { return pages_; }

private:
    std::shared_ptr<RecordPages> pages_;
    std::size_t size_ = 0;
};

// Has the kernel map the pages of bytes [from, from + bytes) of `pages` for
// writing now, so that writing them later takes no page fault; the contents
// stay as they are, so this may run while the engine writes into them. False
// when the kernel cannot (the writes then fault the pages in one by one).
// Thread: any but the audio thread
bool populate_record_pages(const RecordPages& pages, std::size_t from, std::size_t bytes) noexcept;

// Record source modes, as in SetRecordSource; -1 = no source.
inline constexpr std::int64_t RECORD_NONE = -1;
inline constexpr std::int64_t RECORD_MAIN = 0;
inline constexpr std::int64_t RECORD_TRACK = 1;
inline constexpr std::int64_t RECORD_INPUT = 2;
inline constexpr std::int64_t RECORD_USB_IN = 3;

// The longest recording, in seconds: a buffer holds at most rate x this many
// frames per channel.
inline constexpr std::uint64_t RECORD_SECONDS_MAX = 66;

struct RecordBuffer {
    // -1: the buffer names no source and the engine's record source applies.
    std::int64_t source_mode = RECORD_NONE;
    std::int64_t source_index = 0;  // the track for mode 1
    RecordChannel left;             // zero at full size
    RecordChannel right;            // the same size
    bool armed = false;             // waits for the input to reach the threshold
    float threshold = 0.0f;         // linear level 0..1
    std::uint64_t written = 0;      // frames written so far
    std::uint64_t length = 0;       // frames to record; never above left.size()
    std::uint64_t rate = 0;         // the sample rate the buffer was sized for
};

}  // namespace quill
