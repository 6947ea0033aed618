// A value computed from one float and kept until that float changes, so that
// block-rate coefficients (powers, tangents, exponentials) are computed only
// when their input moved.
#pragma once

#include <bit>
#include <cstdint>

namespace quill {

// A value computed from one float, kept until that float changes (compared
// bit for bit, so the kept value is always the one the computation gives).
struct FloatMemo {
    std::uint32_t key = 0;
    float value = 0.0f;
    bool valid = false;

    template <class F>
    float get(float x, F&& compute) noexcept {
        const auto bits = std::bit_cast<std::uint32_t>(x);
        if (!valid || bits != key) {
            value = compute(x);
            key = bits;
            valid = true;
        }
        return value;
    }
};

}  // namespace quill
