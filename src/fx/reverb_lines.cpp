/*
 * Builds the reverb's comb and all-pass lines, zero-filled and in the order of their base lengths,
 * with each position starting at 0.
 */
#include "fx/reverb_lines.hpp"

#include "util/num.hpp"

namespace quill {

namespace {

std::size_t line_size(std::uint32_t base, std::uint32_t spread, float scale) {
    const float n = (static_cast<float>(base) + static_cast<float>(spread)) * scale;
    // The extra sample means a line is never empty, even if the scaled length comes to 0, so index
    // 0 exists. At scale 1, 1116 + 23 gives 1140 samples.
    return static_cast<std::size_t>(sat_cast<std::uint32_t>(n)) + 1;
}

}  // namespace

std::vector<Comb> make_comb_lines(std::span<const std::uint32_t> base_lengths, std::uint32_t spread,
                                  float scale) {
    std::vector<Comb> out;
    out.reserve(base_lengths.size());
    for (auto base : base_lengths)
        out.push_back(Comb{std::vector<float>(line_size(base, spread, scale), 0.0f), 0, 0.0f});
    return out;
}

std::vector<Allpass> make_allpass_lines(std::span<const std::uint32_t> base_lengths,
                                        std::uint32_t spread, float scale) {
    std::vector<Allpass> out;
    out.reserve(base_lengths.size());
    for (auto base : base_lengths)
        out.push_back(Allpass{std::vector<float>(line_size(base, spread, scale), 0.0f), 0});
    return out;
}

}  // namespace quill
