/*
 * Computes coefficients for all modes once per block, then runs every input sample through the
 * modes in parallel and adds their weighted band-pass outputs to out. Only the filter states
 * survive between calls, so parameter changes take effect at block boundaries. init() has to come
 * before the first render(), since the mode amplitudes are zero until then and the bank would be
 * silent.
 */
#include "treska/physical_modelling/resonator.hpp"

#include <algorithm>

#include "treska/utils/filter.hpp"
#include "treska/utils/pitch.hpp"
#include "util/num.hpp"

namespace quill::treska {
namespace {

constexpr std::array<float, MODAL_MODE_COUNT> MODE_AMPLITUDES = {
    0.25f,        0.249549985f, 0.248203203f, 0.245969325f, 0.242864475f, 0.238910973f,
    0.234137312f, 0.228577852f, 0.222272605f, 0.215267003f, 0.207611457f, 0.199361116f,
    0.190575346f, 0.181317449f, 0.171654046f, 0.161654741f, 0.151391506f, 0.140938237f,
    0.130370229f, 0.119763546f, 0.109194562f, 0.0987393856f, 0.0884732902f, 0.0784701928f,
};

// Partials are spread a little less for negative stiffness.
float spread_factor(float stiffness) noexcept {
    return stiffness < 0.0f ? 0.93f : 0.98f;
}

}  // namespace

// Entries 16 to 19 are zero, giving a stretch of the control where the partials stay harmonic. The
// last two entries are equal, so the final segment is flat.
const std::array<float, 65> MODAL_STIFFNESS = {
    -0.0625f,      -0.05859375f,  -0.0546875f,   -0.05078125f,  -0.046875f,    -0.04296875f,
    -0.0390625f,   -0.03515625f,  -0.03125f,     -0.02734375f,  -0.0234375f,   -0.01953125f,
    -0.015625f,    -0.01171875f,  -0.0078125f,   -0.00390625f,  0.0f,          0.0f,
    0.0f,          0.0f,          0.00100958208f, 0.00241607637f, 0.00400225306f, 0.00579106621f,
    0.00780840404f, 0.0100834602f, 0.0126491589f, 0.015542631f, 0.0188057479f, 0.0224857368f,
    0.026635848f,  0.0313161463f, 0.0365943573f, 0.042546872f, 0.0492598303f, 0.0568303838f,
    0.0653680861f, 0.0749965012f, 0.085854955f,  0.0981006026f, 0.111910656f, 0.127484962f,
    0.145048916f,  0.164856702f,  0.187194973f,  0.212386996f, 0.240797341f, 0.272837162f,
    0.308970124f,  0.349719137f,  0.395673901f,  0.447499514f, 0.505945921f, 0.571858943f,
    0.646192491f,  0.730022252f,  0.824561477f,  0.931178212f, 1.00003767f,  1.0056392f,
    1.04800534f,   1.1839906f,    1.45710135f,   2.0f,          2.0f,
};

void ModalResonator::init() noexcept {
    groups_.fill(ModeGroup{});
    mode_amplitudes_ = MODE_AMPLITUDES;
    resolution_ = MODAL_MODE_COUNT;
}

void ModalResonator::render(float frequency, float stiffness, float brightness, float damping,
                            float smoothed_harmonics, const float* excitation, float* out,
                            std::size_t size) noexcept {
    // The divisor is the stretch that the third mode will reach, which pins that mode to three
    // times the frequency whatever the stiffness. With stiffness 0.1 the divisor is 1.198, and the
    // first three modes land at about 0.83, 1.84 and 3 times the frequency.
    const float base = frequency / (1.0f + stiffness + spread_factor(stiffness) * stiffness);
    const float q_root = semitones_to_ratio(clamp_nan(79.7f * damping, -128.0f, 127.0f));
    // Squaring the root spans a wide range while its exponent stays inside the clamp. The scale is
    // 500 at damping 0 and about 5 million at 1, so a larger argument makes the modes ring longer.
    float q_scale = 500.0f * q_root * q_root;
    const float l = (1.0f - 0.3f * damping) * (1.0f - 0.3f * smoothed_harmonics) * brightness;
    // This factor is applied once per mode. It is 1 when l is 1, leaving the scale equal for all
    // modes, and 0.15 when l is 0, so upper modes die out quickly.
    const float q_decay = (2.0f - l) * l * 0.85f + 0.15f;

    std::array<float, MODAL_MODE_COUNT> g{}, r{}, h{}, gain{};
    float partial = base, stretch = 1.0f, step = stiffness;
    for (std::size_t i = 0; i < resolution_; ++i) {
        // Partials that would pass half the sample rate are held at 0.499, where the gain factor
        // below is only 0.002, so they practically vanish.
        const float f = fmin_nan(partial * stretch, 0.499f);
        const float q = q_scale * f + 1.0f;
        gain[i] = (1.0f - 2.0f * f) * mode_amplitudes_[i];
        g[i] = tan_approx(f, FrequencyApprox::Fast);
        r[i] = 1.0f / q;
        h[i] = 1.0f / (g[i] * g[i] + r[i] * g[i] + 1.0f);
        q_scale *= q_decay;
        partial += base;
        stretch += step;
        // Shrinking steps keep the stretch bounded. For the lowest table value, -0.0625, they add
        // up to no less than -0.0625 / 0.07, about -0.89, so the stretch stays positive.
        step *= spread_factor(step);
    }

    for (std::size_t j = 0; j < size; ++j) {
        const float x = excitation[j];
        float sum = 0.0f;
        for (std::size_t group = 0; group < groups_.size(); ++group) {
            ModeGroup& m = groups_[group];
            for (std::size_t lane = 0; lane < 4; ++lane) {
                // Lanes map to consecutive modes, group 2 lane 1 being mode 9, which relies on the
                // mode count being a multiple of four.
                const std::size_t i = group * 4 + lane;
                const float s1 = m.state_1[lane], s2 = m.state_2[lane];
                // h solves the filter's feedback loop in closed form, so high depends only on the
                // input and the two stored states. Band and low then follow in that order, each
                // updating its state from the fresh value.
                const float high = (x - r[i] * s1 - g[i] * s1 - s2) * h[i];
                const float band = g[i] * high + s1;
                m.state_1[lane] = g[i] * high + band;
                const float low = g[i] * band + s2;
                m.state_2[lane] = g[i] * band + low;
                sum += band * gain[i];
            }
        }
        out[j] += sum;
    }
}

}  // namespace quill::treska
