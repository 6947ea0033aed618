// The triangle of a game-console sound chip: 32 four-bit steps per cycle at
// low pitch, crossfading into a smooth triangle between 1/64 and 1/32 cycle
// per sample. Steps and the smooth triangle's corners are band-limited.
#pragma once

#include <cstddef>
#include <cstdint>

namespace quill::treska {

class ChipTriangleOscillator {
public:
    void init() noexcept { *this = ChipTriangleOscillator{}; }

    // Writes `size` samples in [-1, 1] (plus step corrections).
    // Thread: audio
    void render(float frequency, float* out, std::size_t size) noexcept;

private:
    float phase_ = 0.0f;
    float next_sample_ = 0.0f;
    std::int32_t step_ = 0;  // 0..31
    float frequency_ = 0.001f;
    bool before_peak_ = true;
};

}  // namespace quill::treska
