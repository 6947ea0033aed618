// A delay line of N samples written backwards: the write index moves down by
// one per write, so a read at delay d is d samples after the write position.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "treska/utils/hermite.hpp"
#include "util/num.hpp"

namespace quill::treska {

template <std::size_t N>
class DelayLine {
    static_assert(N > 0);

public:
    void reset() noexcept {
        line_.fill(0.0f);
        write_ = 0;
    }

    void write(float x) noexcept {
        line_[write_] = x;
        write_ = (write_ + N - 1) % N;
    }

    float read(std::size_t delay) const noexcept { return line_[(write_ + delay) % N]; }

    // Linear interpolation between the two neighbouring whole delays.
    float read(float delay) const noexcept {
        const std::size_t i = sat_cast<std::uint32_t>(delay);
        const float t = delay - static_cast<float>(i);
        const float a = line_[(write_ + i) % N];
        const float b = line_[(write_ + i + 1) % N];
        return a + (b - a) * t;
    }

    float read_hermite(float delay) const noexcept {
        const std::size_t i = sat_cast<std::uint32_t>(delay);
        const float t = delay - static_cast<float>(i);
        const std::size_t base = write_ + i % N + N;
        return hermite(line_[(base - 1) % N], line_[base % N], line_[(base + 1) % N],
                       line_[(base + 2) % N], t);
    }

    // All-pass section around the whole delay `delay`.
    float allpass(float x, std::size_t delay, float coefficient) noexcept {
        const float read = line_[(write_ + delay) % N];
        const float stored = x + coefficient * read;
        line_[write_] = stored;
        write_ = (write_ + N - 1) % N;
        return read - coefficient * stored;
    }

private:
    std::array<float, N> line_{};
    std::size_t write_ = 0;
};

}  // namespace quill::treska
