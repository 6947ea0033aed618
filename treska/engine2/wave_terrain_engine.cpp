/*
 * Turns a circular motion into sound by sampling a height map along it. Each block first writes
 * the orbit at two points per output sample into the orbit buffers, then shifts the points, blends
 * two neighbouring terrains at each and averages the pairs. The orbit position and the ramp values
 * persist between blocks, so the motion and the controls stay continuous.
 */
#include "treska/engine2/wave_terrain_engine.hpp"

#include <algorithm>
#include <bit>
#include <cmath>

#include "treska/engine/wave_bank.hpp"
#include "treska/utils/interpolate.hpp"
#include "treska/utils/pitch.hpp"
#include "treska/utils/units.hpp"
#include "util/num.hpp"

namespace quill::treska {
namespace {

float S(float v) noexcept { return sine(v); }

// Slope of a wave-bank grid read as a height map: rows are waves, columns
// samples. Row and column are clamped so every read stays inside the grid
// (the orbit can leave [-1, 1] between renormalisations).
float grid_height(std::size_t grid, float x, float y) noexcept {
    // x in [-1, 1] maps to rows 0 to 63 and y to columns 0 to 128. Row stops at 62 because row + 1
    // is read too, and column at 129 because samples c to c + 2 must fit in a wave of 132.
    const float a = 31.5f * (x + 1.0f);
    const auto r = static_cast<std::size_t>(clamp_int<std::int32_t>(sat_cast<std::int32_t>(a), 0, 62));
    const float fr = clamp_nan(a - static_cast<float>(r), 0.0f, 1.0f);
    const float b = 64.0f * (y + 1.0f);
    const auto c = static_cast<std::size_t>(clamp_int<std::int32_t>(sat_cast<std::int32_t>(b), 0, 129));
    const float fc = clamp_nan(b - static_cast<float>(c), 0.0f, 1.0f);
    float slope[2];
    for (std::size_t k = 0; k < 2; ++k) {
        const std::int16_t* s = wave_of(WAVE_BANK.data(), grid * 64 + r + k) + c;
        const float s0 = s[0], s1 = s[1], s2 = s[2];
        // Blends the difference s1 - s0 into s2 - s1 as fc goes from 0 to 1. The bank holds
        // integrated waves, so their differences recover the waveform.
        slope[k] = (s1 - s0) + fc * (s2 - 2.0f * s1 + s0);
    }
    return (slope[0] + (slope[1] - slope[0]) * fr) * (1.0f / 1024.0f);
}

// 1 / sqrt(v) by the bit-pattern estimate and one Newton step.
float fast_rsqrt(float v) noexcept {
    // v must be positive. For v = 4 the estimate is about 0.483 and the Newton step brings it to
    // 0.499, against an exact 0.5.
    const std::uint32_t i = 1597463007u - (std::bit_cast<std::uint32_t>(v) >> 1);
    const float m = std::bit_cast<float>(i);
    return m * (1.5f - 0.5f * v * m * m);
}

}  // namespace

float terrain_height(std::size_t index, float x, float y) noexcept {
    // The + 4 keeps the sine arguments positive for x and y in [-1, 1]; in case 0, 1.273 x + 4 is
    // at least 2.727. The constants added to the denominators keep them away from zero.
    switch (index) {
    case 0: {
        const float t = S(1.273f * x + 4.0f);
        const float u = S(0.637f * y * (x + 1.571f) + 4.0f);
        return 0.57f * (2.0f * t / (std::fabs(2.0f * t) + 1.0f) - u);
    }
    case 1: {
        const float xy = x * y;
        return S(S(0.637f * (x + y) + 4.0f) / (xy * xy + 0.2f) * 0.159f + 4.0f);
    }
    case 2: {
        const float xy = x * y;
        return S(S(2.387f * xy + 4.0f) / (xy * xy + 0.35f) * 0.159f + 4.0f);
    }
    case 3:
        return S(x * y / (std::fabs(5.0f * (y + 0.25f) * (x - 0.25f)) + 2.0f) * 6.366f + 4.0f);
    case 4:
        return S(0.159f / (std::fabs(y - 0.25f) + 0.17f) +
                 0.477f / (std::fabs((1.5f + y) * (x + 0.5f)) + 0.35f) + 4.0f);
    case 5: return grid_height(2, x, y);
    case 6: return grid_height(1, x, y);
    default: return grid_height(0, x, y);
    }
}

WaveTerrainEngine::WaveTerrainEngine(std::size_t block_size)
    : orbit_x_(2 * block_size, 0.0f), orbit_y_(2 * block_size, 0.0f) {
    init(48000.0f);
}

// The orbit buffers need no clearing, as render() writes each point before reading it.
void WaveTerrainEngine::init(float) {
    x_ = 1.0f;
    y_ = 0.0f;
    step_ramp_ = radius_ramp_ = 0.0f;
    user_terrain_ = nullptr;
    offset_ramp_ = terrain_ramp_ = 0.0f;
}

void WaveTerrainEngine::render(const EngineParameters& p, float* out, std::size_t out_size,
                               float* aux, std::size_t aux_size, std::uint8_t&) {
    const float f0 = note_to_frequency(p.note, p.a0);
    const float d = f0 * 0.5f;

    float radius = 0.0f;
    if (d < 0.25f) {
        // The orbit shrinks as the pitch rises, so high notes cross less terrain detail per turn.
        // At TIMB 1 the radius nears 1 for low notes, is about 0.68 at f0 = 0.0625 and reaches 0
        // at f0 = 0.5.
        const float c = std::fmax(1.0f - 8.0f * f0, 0.0f);
        radius = (1.0f - 4.0f * d) * ((2.0f - c) * 0.9f * p.timbre * c + 0.1f);
    }
    const float dd = d >= 0.25f ? 0.7853982f : 3.1415927f * d;
    // Approximates 2 sin(dd), the coefficient that turns the point by 2 dd per step; two steps per
    // sample then make f0 turns.
    const float step = dd * (2.0f - 0.32f * dd * dd);

    const float norm = x_ * x_ + y_ * y_;
    if (norm <= 0.5f || norm >= 2.0f) {
        const float m = fast_rsqrt(norm);
        x_ *= m;
        y_ *= m;
    }

    const std::size_t size = std::min({out_size, aux_size, orbit_x_.size() / 2});
    const std::size_t n = 2 * size;
    ParameterInterpolator step_m(step_ramp_, step, n);
    ParameterInterpolator radius_m(radius_ramp_, radius, n);
    for (std::size_t j = 0; j < n; ++j) {
        const float s = step_m.next();
        const float r = radius_m.next();
        x_ += y_ * s;
        orbit_x_[j] = r * x_;
        // Uses the x just updated; with the old x the orbit would spiral outwards.
        y_ -= s * x_;
        orbit_y_[j] = r * y_;
    }

    ParameterInterpolator offset_m(offset_ramp_, 1.9f * p.morph - 1.0f, size);
    // The factor 6.9999 keeps the position below 7, so D + 1 is at most 7, the last terrain. HARM
    // 0.5 gives about 3.67: terrains 3 and 4, two thirds of the way across.
    ParameterInterpolator terrain_m(terrain_ramp_, 6.9999f * std::fmin(1.05f * p.harmonics, 1.0f), size);
    for (std::size_t k = 0; k < size; ++k) {
        const float offset = offset_m.next();
        const float position = terrain_m.next();
        const auto D = static_cast<std::size_t>(clamp_int<std::int32_t>(sat_cast<std::int32_t>(position), 0, 6));
        const float fr = position - static_cast<float>(D);
        // Narrows the orbit as it shifts, so px stays in [-1, 1] while the orbit does. At MORP 1
        // the offset is 0.9 and g is 0.1, so px spans 0.8 to 1.
        const float g = 1.0f - std::fabs(offset);
        float h_sum = 0.0f, py_sum = 0.0f;
        for (std::size_t j = 2 * k; j < 2 * k + 2; ++j) {
            const float px = orbit_x_[j] * g + offset;
            const float py = orbit_y_[j];
            const float h0 = terrain_height(D, px, py);
            h_sum += h0 + (terrain_height(D + 1, px, py) - h0) * fr;
            py_sum += py;
        }
        out[k] = h_sum * 0.5f;
        // Both sums hold two points, so a quarter of their total is the mean of average height and
        // average y, halved to a phase swing of half a unit each.
        aux[k] = S((h_sum + py_sum) * 0.25f + 1.0f);
    }
}

}  // namespace quill::treska
