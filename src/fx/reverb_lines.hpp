// The delay lines of the reverb: feedback combs and all-passes.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace quill {

struct Comb {
    std::vector<float> buffer;
    std::uint64_t index = 0;
    float filter_store = 0.0f;
};

struct Allpass {
    std::vector<float> buffer;
    std::uint64_t index = 0;
};

// One zero-filled line per base length L, in order, of (L + spread) * scale
// samples (computed in f32, saturated to an unsigned count) plus one.
// Thread: UI (allocates)
std::vector<Comb> make_comb_lines(std::span<const std::uint32_t> base_lengths, std::uint32_t spread,
                                  float scale);
std::vector<Allpass> make_allpass_lines(std::span<const std::uint32_t> base_lengths,
                                        std::uint32_t spread, float scale);

}  // namespace quill
