// A divide-down organ voice: saws of periods 8, 4, 2 and 1 segments of one
// 8-segment cycle, mixed by a registration of 8', 4' and 2' saws and
// squares. Steps are corrected at their sub-sample position. Adds to out.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace quill::treska {

// Amplitudes of 8' saw, 8' square, 4' saw, 4' square, 2' saw, 2' square and
// a seventh, empty slot that higher notes shift registrations into.
using OrganRegistration = std::array<float, 7>;

class StringSynthOscillator {
public:
    void init() noexcept { *this = StringSynthOscillator{}; }

    // Frequency `a` in cycles per sample; notes more than three octaves up
    // from the lowest range render nothing.
    void render(float a, const OrganRegistration& registration, float gain, float* out,
                std::size_t size) noexcept;

private:
    float phase_ = 0.0f;
    float next_sample_ = 0.0f;
    std::int32_t segment_ = 0;
    float frequency_ = 0.001f;
    float saw_1_ = 0.0f;
    float saw_2_ = 0.0f;
    float saw_4_ = 0.0f;
    float saw_8_ = 0.0f;
};

}  // namespace quill::treska
