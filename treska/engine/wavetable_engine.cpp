#include "treska/engine/wavetable_engine.hpp"

#include <algorithm>
#include <cmath>

#include "treska/engine/wave_bank.hpp"
#include "treska/utils/interpolate.hpp"
#include "treska/utils/pitch.hpp"
#include "treska/utils/units.hpp"
#include "util/num.hpp"

namespace quill::treska {
namespace {

// Bound of the scaled difference: full-scale waves stay near 1; only a wave
// morph at a sub-audio pitch comes near it.
constexpr float DIFFERENTIATOR_LIMIT = 2.0f;

// Whole-wave snapping of a position as q goes from 0 to 1: the fraction
// then only moves between 0.46875 and 0.53125.
float snapped(float value, float q) noexcept {
    const float n = std::trunc(value);
    const float r = value - n;
    const float s = clamp_nan(16.0f * (r - 0.5f), -0.5f, 0.5f) + 0.5f;
    return n + r + (s - r) * q;
}

// Integer part clamped to 0..6 and the fraction that goes with it.
std::size_t cell(float value, float& fraction) noexcept {
    const auto i = clamp_int<std::int32_t>(sat_cast<std::int32_t>(value), 0, 6);
    fraction = value - static_cast<float>(i);
    return static_cast<std::size_t>(i);
}

}  // namespace

float read_wave(const std::int16_t* bank, std::size_t x, std::size_t y, std::size_t z,
                std::size_t i, float f) noexcept {
    const std::int16_t* s = wave_of(bank, wave_index(x, y, z)) + std::min<std::size_t>(i, 127);
    return hermite(s[0], s[1], s[2], s[3], f);
}

WavetableEngine::WavetableEngine() : waves_(WAVE_BANK.data()) { init(48000.0f); }

void WavetableEngine::init(float sample_rate) {
    differentiator_ = previous_ = phase_ = 0.0f;
    x_smooth_ = y_smooth_ = z_smooth_ = 0.0f;
    x_lp_ = y_lp_ = z_lp_ = 0.0f;
    x_ramp_ = y_ramp_ = z_ramp_ = 0.0f;
    frequency_ramp_ = 55.0f / sample_rate;
}

void WavetableEngine::render(const EngineParameters& p, float* out, std::size_t out_size,
                             float* aux, std::size_t aux_size, std::uint8_t&) {
    const float f0 = note_to_frequency(p.note, p.a0);
    one_pole(x_smooth_, 6.9999f * p.timbre, 0.2f);
    one_pole(y_smooth_, 6.9999f * p.morph, 0.2f);
    one_pole(z_smooth_, 6.9999f * p.harmonics, 0.05f);

    const float q = clamp_nan(z_smooth_ - 3.0f, 0.0f, 1.0f);
    const float c = clamp_nan(2.0f * (4.0f - 3.0f * q) * f0, 0.01f, 0.1f);

    const std::size_t size = std::min(out_size, aux_size);
    ParameterInterpolator x_m(x_ramp_, snapped(x_smooth_, q), size);
    ParameterInterpolator y_m(y_ramp_, snapped(y_smooth_, q), size);
    ParameterInterpolator z_m(z_ramp_, snapped(z_smooth_, q), size);
    ParameterInterpolator f_m(frequency_ramp_, f0, size);

    for (std::size_t i = 0; i < size; ++i) {
        one_pole(x_lp_, x_m.next(), c);
        one_pole(y_lp_, y_m.next(), c);
        one_pole(z_lp_, z_m.next(), c);
        const float f = f_m.next();

        float fx, fy, fz;
        const std::size_t i0 = cell(x_lp_, fx);
        const std::size_t j0 = cell(y_lp_, fy);
        const std::size_t k = cell(z_lp_, fz);

        phase_ += f;
        if (phase_ >= 1.0f) phase_ -= 1.0f;
        const float pos = 128.0f * phase_;
        const auto n = static_cast<std::size_t>(clamp_int<std::int32_t>(sat_cast<std::int32_t>(pos), 0, 127));
        const float pf = pos - static_cast<float>(n);

        const std::size_t z1 = k < 4 ? k : 7 - k;
        const std::size_t z2 = k + 1 < 4 ? k + 1 : 6 - k;
        float layer[2];
        const std::size_t grids[2] = {z1, z2};
        for (int g = 0; g < 2; ++g) {
            const std::size_t z = grids[g];
            const float a00 = read_wave(waves_, i0, j0, z, n, pf);
            const float a10 = read_wave(waves_, i0 + 1, j0, z, n, pf);
            const float a01 = read_wave(waves_, i0, j0 + 1, z, n, pf);
            const float a11 = read_wave(waves_, i0 + 1, j0 + 1, z, n, pf);
            const float row0 = a00 + (a10 - a00) * fx;
            const float row1 = a01 + (a11 - a01) * fx;
            layer[g] = row0 + (row1 - row0) * fy;
        }
        const float v = layer[0] + (layer[1] - layer[0]) * fz;

        // The difference is scaled to the frequency before it is smoothed, so
        // that a fall in pitch cannot leave a large smoothed value behind to
        // be multiplied by the new, smaller frequency's large gain.
        const float difference = (v - previous_) / (131072.0f * f);
        differentiator_ += (difference - differentiator_) * std::fmin(128.0f * f, 1.0f);
        differentiator_ = clamp_nan(differentiator_, -DIFFERENTIATOR_LIMIT, DIFFERENTIATOR_LIMIT);
        previous_ = v;
        out[i] = (0.95f - f) * differentiator_;
        const float stepped = std::trunc(32.0f * out[i]) / 32.0f;
        aux[i] = std::isfinite(stepped) ? stepped : 0.0f;
    }
}

}  // namespace quill::treska
