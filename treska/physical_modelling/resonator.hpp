// A bank of 24 band-pass modes whose spacing follows a stiffness curve: 0
// puts the partials at whole multiples, negative values compress them and
// positive ones stretch them. Brightness tilts the Q of the upper modes,
// damping lowers every Q.
#pragma once

#include <array>
#include <cstddef>

namespace quill::treska {

inline constexpr std::size_t MODAL_MODE_COUNT = 24;

// Stiffness by HARM x 64 (65 entries).
extern const std::array<float, 65> MODAL_STIFFNESS;

class ModalResonator {
public:
    void init() noexcept;

    // Adds the modes' response to `excitation` into `out`. `frequency` is the
    // fundamental in cycles per sample.
    // Thread: audio
    void render(float frequency, float stiffness, float brightness, float damping,
                float smoothed_harmonics, const float* excitation, float* out,
                std::size_t size) noexcept;

private:
    // Four modes side by side: state-variable states and per-block coefficients.
    struct ModeGroup {
        std::array<float, 4> state_1{};
        std::array<float, 4> state_2{};
    };
    std::array<ModeGroup, MODAL_MODE_COUNT / 4> groups_;
    std::array<float, MODAL_MODE_COUNT> mode_amplitudes_{};
    std::size_t resolution_ = MODAL_MODE_COUNT;
};

}  // namespace quill::treska
