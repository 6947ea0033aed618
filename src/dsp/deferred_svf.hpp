// Bypassed state-variable filter machines of a block, run together.
//
// A bypassed "MULTI-MODE" or "LEGACY" machine passes its input unchanged, but
// its state still advances with that input. Nothing reads that state until
// the filter runs again, so the state update can wait until every track of
// the block has been rendered; then the filters of all tracks advance side by
// side, four channels to a vector, so that their recurrences overlap instead
// of each waiting on its own. Each channel does exactly svf_step's state
// arithmetic on the same input.
#pragma once

#include <array>
#include <cstddef>

namespace quill {

struct FilterState;

class DeferredSvf {
public:
    static constexpr std::size_t FRAMES = 24;
    static constexpr std::size_t CHANNELS = 32;  // 16 tracks, left and right

    // Takes a track's bypassed machine (`left`, `right`) with its input for
    // this block; false when there is no room (the caller then runs it).
    // Thread: audio
    bool add(FilterState& left, FilterState& right, const float* l, const float* r) noexcept;

    // Advances every filter taken since the last run, then forgets them.
    // Thread: audio
    void run() noexcept;

    bool empty() const noexcept { return count_ == 0; }

    // The filter `f`, when taken, advances on silence instead of its input.
    // Thread: audio
    void silence_input(const FilterState& f) noexcept {
        for (std::size_t c = 0; c < count_; ++c)
            if (filters_[c] == &f) input_column_zero(c);
    }

private:
    void input_column_zero(std::size_t channel) noexcept {
        for (auto& frame : input_) frame[channel] = 0.0f;
    }

    std::array<FilterState*, CHANNELS> filters_{};
    alignas(16) std::array<std::array<float, CHANNELS>, FRAMES> input_{};  // [frame][channel]
    std::size_t count_ = 0;  // channels taken
};

}  // namespace quill
