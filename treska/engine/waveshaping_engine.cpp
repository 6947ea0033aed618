/*
 * Bends and folds two oscillator waves in place: out starts as the slope and aux as the triangle,
 * and each sample passes through the curve bank, then the folding tables. targets() derives the
 * three gains from the parameters alone, and render ramps the stored gains towards them. Those
 * start at zero after init.
 */
#include "treska/engine/waveshaping_engine.hpp"

#include <algorithm>
#include <cmath>

#include "treska/engine/waveshaper_tables.hpp"
#include "treska/utils/interpolate.hpp"
#include "treska/utils/pitch.hpp"
#include "treska/utils/units.hpp"
#include "util/num.hpp"

namespace quill::treska {
namespace {

constexpr auto SLOPE = static_cast<std::uint8_t>(BandLimitedShape::Slope);

// Curve `w` of the waveshaper bank at entry k plus fraction kf.
float shaper_value(std::size_t w, std::size_t k, float kf) noexcept {
    const auto& curve = WAVESHAPER_BANK[w];
    const float a = curve[k], b = curve[k + 1];
    return (a + (b - a) * kf) * (1.0f / 32768.0f);
}

// Four-point Hermite read of a folding curve: entries j..j+3, entry j+1 at f = 0.
float fold(const float* table, std::size_t j, float f) noexcept {
    return interpolate_hermite(table + j, f, 1.0f);
}

}  // namespace

void WaveshapingEngine::init(float sample_rate) {
    shape_ = 0.0f;
    wavefolder_gain_ = 0.0f;
    overtone_gain_ = 0.0f;
    slope_.init(sample_rate);
    triangle_.init(sample_rate);
}

WaveshapingEngine::Targets WaveshapingEngine::targets(const EngineParameters& p) {
    const float f0 = note_to_frequency(p.note, p.a0);
    const float a = 3.0f + 5.0f * std::fabs(p.morph - 0.5f);
    const float m = p.harmonics - 0.5f;
    // a * f0 estimates the bandwidth: o is 1 up to 0.03125 and reaches 0 at 0.5. As it falls,
    // shape returns to 0.5, the middle curve, whatever harmonics says.
    const float o = clamp_nan(1.0f - (a * f0 - 0.03125f) / 0.46875f, 0.0f, 1.0f);
    const float o3 = o * o * o;
    const float c = clamp_nan(
        1.0f - ((3.0f + 10.0f * std::fabs(m) * o3) * a * f0 - 0.041666668f) / 0.45833334f, 0.0f, 1.0f);
    const float u = p.timbre * (2.0f - p.timbre);
    // The fold gain peaks at 0.49, so a shaped sample within -1..1 stays inside the table. The
    // overtone curve rises early: timbre 0.5 gives u = 0.75 and a gain of 0.9375.
    return {0.5f + m * o3, 0.03f + 0.46f * p.timbre * c * c * c, u * (2.0f - u)};
}

void WaveshapingEngine::render(const EngineParameters& p, float* out, std::size_t out_size,
                               float* aux, std::size_t aux_size, std::uint8_t&) {
    const float f0 = note_to_frequency(p.note, p.a0);
    slope_.render(f0, 0.45f * p.morph + 0.5f, out, out_size, SLOPE);
    triangle_.render(f0, 0.5f, aux, aux_size, SLOPE);

    const Targets t = targets(p);
    const std::size_t size = std::min(out_size, aux_size);
    ParameterInterpolator shape_m(shape_, t.shape, size);
    ParameterInterpolator folder_m(wavefolder_gain_, t.wavefolder_gain, size);
    ParameterInterpolator overtone_m(overtone_gain_, t.overtone_gain, size);

    for (std::size_t i = 0; i < size; ++i) {
        const float shape = shape_m.next();
        const float folder_gain = folder_m.next();
        const float overtone_gain = overtone_m.next();

        // Just under 4, so that curve w + 1 exists even at shape 1.
        const float x = shape * 3.9999f;
        const auto w = static_cast<std::size_t>(clamp_int<std::int32_t>(sat_cast<std::int32_t>(x), 0, 3));
        const float wf = x - static_cast<float>(w);

        // Maps -1..1 to entries 1..255 with silence on 128; the clamp below keeps k + 1 within the
        // 257 entries.
        const float b = out[i] * 127.0f + 128.0f;
        const auto k = static_cast<std::size_t>(clamp_int<std::int32_t>(sat_cast<std::int32_t>(b), 0, 255));
        const float kf = b - static_cast<float>(k);
        const float v0 = shaper_value(w, k, kf);
        const float s = v0 + (shaper_value(w + 1, k, kf) - v0) * wf;

        const float y = clamp_nan(s * folder_gain + 0.5f, 0.0f, 1.0f) * 512.0f;
        // j may reach 512 because the fold reads up to j + 3 = 515, the last guard entry.
        const auto j = static_cast<std::size_t>(clamp_int<std::int32_t>(sat_cast<std::int32_t>(y), 0, 512));
        const float f = y - static_cast<float>(j);

        // A triangle from -1 to 1 sweeps phases 0.25 to 0.75, half a sine cycle from peak to
        // trough. It must be read before aux[i] is overwritten.
        const float z = sine(0.25f * aux[i] + 0.5f);
        out[i] = fold(FOLD_TABLE_B.data(), j, f);
        aux[i] = z + (-fold(FOLD_TABLE_A.data(), j, f) - z) * overtone_gain;
    }
}

}  // namespace quill::treska
