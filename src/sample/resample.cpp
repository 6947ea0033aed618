/*
 * Converts one channel between sample rates by walking the output and interpolating the input
 * around each output position. The length query and the conversion share the same rate check and
 * length formula, so a count obtained beforehand matches the converted size.
 */
#include "sample/resample.hpp"

#include "util/num.hpp"

#include <cmath>
#include <string>

namespace quill {

namespace {

// The ratio of input to output rate, or the error for an unusable pair of rates.
Result<double> rate_ratio(std::int64_t rate_in, std::int64_t rate_out) {
    for (const std::int64_t rate : {rate_in, rate_out}) {
        if (rate <= 0) return Error{"invalid sample rate " + std::to_string(rate)};
    }
    const double ratio = static_cast<double>(rate_in) / static_cast<double>(rate_out);
    if (!std::isfinite(ratio) || !(ratio > 0.0)) return Error{"invalid resampling ratio"};
    return ratio;
}

// Rounds down: 101 samples at ratio 2 (48000 to 24000 Hz) give 50.
std::uint64_t length_for(std::size_t n, double ratio) {
    if (n == 0) return 0;
    return sat_cast<std::uint64_t>(std::floor(static_cast<double>(n) / ratio));
}

}  // namespace

Result<std::uint64_t> resampled_length(std::size_t n, std::int64_t rate_in, std::int64_t rate_out) {
    const Result<double> ratio = rate_ratio(rate_in, rate_out);
    if (!ratio) return Error{ratio.error()};
    return length_for(n, *ratio);
}

Result<std::vector<float>> resample_cubic(std::span<const float> in, std::int64_t rate_in,
                                          std::int64_t rate_out) {
    const Result<double> ratio = rate_ratio(rate_in, rate_out);
    if (!ratio) return Error{ratio.error()};
    const std::uint64_t m = length_for(in.size(), *ratio);
    if (m > MAX_SAMPLE_FRAMES) return Error{"sample too long after resampling"};

    // This is -1 for empty input, but the output is then empty too, so `at` is not called.
    const auto last = static_cast<std::int64_t>(in.size()) - 1;
    // Positions before the first or past the last sample read the edge sample.
    const auto at = [&](std::int64_t k) {
        return in[static_cast<std::size_t>(clamp_int<std::int64_t>(k, 0, last))];
    };

    std::vector<float> out(static_cast<std::size_t>(m));
    for (std::size_t i = 0; i < out.size(); ++i) {
        // Multiplied out afresh for each sample rather than accumulated, so rounding errors do not
        // build up over a long channel.
        const double x = static_cast<double>(i) * *ratio;
        const double fl = std::floor(x);
        const auto f = sat_cast<std::int64_t>(fl);
        const auto t = static_cast<float>(x - fl);
        const float p0 = at(f - 1), p1 = at(f), p2 = at(f + 1), p3 = at(f + 2);
        // Coefficients of the cubic through p1 (t = 0) and p2 (t = 1). At ratio 0.5, output 3 lies
        // at 1.5: inputs 0 to 3 are read with t = 0.5 and weigh -1/16, 9/16, 9/16 and -1/16.
        const float a = 1.5f * p1 - 0.5f * p0 - 1.5f * p2 + 0.5f * p3;
        const float b = p0 - 2.5f * p1 + 2.0f * p2 - 0.5f * p3;
        const float c = 0.5f * p2 - 0.5f * p0;
        out[i] = ((a * t + b) * t + c) * t + p1;
    }
    return out;
}

}  // namespace quill
