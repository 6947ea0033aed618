/*
 * Batches the state updates of bypassed filters: add() copies a left and right input block beside
 * pointers to their states, and run() advances them all in four-lane vectors, writes the states
 * back and empties the batch. The filter states must stay alive and in place between the two
 * calls, while the input buffers may be overwritten at once.
 */
#include "dsp/deferred_svf.hpp"

#include "dsp/filter_state.hpp"
#include "dsp/lanes.hpp"

namespace quill {

bool DeferredSvf::add(FilterState& left, FilterState& right, const float* l, const float* r) noexcept {
    if (count_ + 2 > CHANNELS) return false;
    filters_[count_] = &left;
    filters_[count_ + 1] = &right;
    for (std::size_t i = 0; i < FRAMES; ++i) {
        input_[i][count_] = l[i];
        input_[i][count_ + 1] = r[i];
    }
    count_ += 2;
    return true;
}

void DeferredSvf::run() noexcept {
    if (count_ == 0) return;
    constexpr std::size_t GROUPS = CHANNELS / 4;
    const std::size_t groups = (count_ + 3) / 4;
    // Channels past count_ in the last group run on zeros and are not kept.
    std::array<Lanes, GROUPS> s1{}, s2{}, a1{}, a2{}, a3{};
    for (std::size_t c = 0; c < count_; ++c) {
        const FilterState& f = *filters_[c];
        s1[c / 4][c % 4] = f.svf_ic1;
        s2[c / 4][c % 4] = f.svf_ic2;
        a1[c / 4][c % 4] = f.svf_a1;
        a2[c / 4][c % 4] = f.svf_a2;
        a3[c / 4][c % 4] = f.svf_a3;
    }
    // With 6 channels taken, two groups run and channels 6 and 7 are zeroed, since input_ may
    // still hold samples from an earlier block.
    for (std::size_t c = count_; c < groups * 4; ++c) input_column_zero(c);
    const Lanes two = splat(2.0f);
    for (std::size_t i = 0; i < FRAMES; ++i) {
        for (std::size_t g = 0; g < groups; ++g) {
            const Lanes x = load4(&input_[i][4 * g]);
            const Lanes d = x - s2[g];
            const Lanes band = a1[g] * s1[g] + a2[g] * d;
            const Lanes low = s2[g] + a2[g] * s1[g] + a3[g] * d;
            s1[g] = two * band - s1[g];
            s2[g] = two * low - s2[g];
        }
    }
    for (std::size_t c = 0; c < count_; ++c) {
        filters_[c]->svf_ic1 = s1[c / 4][c % 4];
        filters_[c]->svf_ic2 = s2[c / 4][c % 4];
    }
    count_ = 0;
}

}  // namespace quill
