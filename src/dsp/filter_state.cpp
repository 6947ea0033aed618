#include "dsp/filter_state.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "dsp/freq_law.hpp"
#include "util/num.hpp"

namespace quill {

namespace {

constexpr float PI = std::numbers::pi_v<float>;
constexpr float BASE_WIDTH_DAMPING = 1.41442716f;

float limited_cutoff(float cutoff, float rate) noexcept {
    return std::min(param_frequency(cutoff), 0.45f * rate);
}

struct SvfCoefficients {
    float a1, a2, a3;
};

SvfCoefficients svf_coefficients(float hz, float k, float rate) noexcept {
    const float g = std::tan(PI * hz / rate);
    const float a1 = 1.0f / (1.0f + g * (g + k));
    const float a2 = g * a1;
    return {a1, a2, g * a2};
}

// Resonance knob to state-variable damping: Q from 0.707 to about 19.8.
float resonance_damping(float f) noexcept { return 1.0f / (0.707f * std::pow(28.0f, f / 127.0f)); }

}  // namespace

void FilterState::set_coefficients(std::uint64_t machine_number, float cutoff, float f, float g,
                                   float rate) noexcept {
    if (machine_number != machine) {
        machine = machine_number;
        svf_ic1 = svf_ic2 = svf_a1 = svf_a2 = svf_a3 = svf_k = 0.0f;
        svf_lp = svf_bp = svf_hp = 0.0f;
        svf_bypass = false;
        ladder_s.fill(0.0f);
        ladder_g = ladder_k = 0.0f;
        ladder_bypass = false;
        eq_b0 = eq_b1 = eq_b2 = eq_a1 = eq_a2 = eq_z1 = eq_z2 = 0.0f;
        std::fill(comb_line.begin(), comb_line.end(), 0.0f);
        comb_damp = 0.0f;
    }
    const float fc = limited_cutoff(cutoff, rate);
    switch (machine) {
        case FILTER_LOWPASS_4: {
            const float t = std::tan(PI * fc / rate);
            ladder_g = t / (1.0f + t);
            ladder_k = 3.9f * clamp_nan(f / 127.0f, 0.0f, 1.0f);
            ladder_bypass = f <= 0.0f && cutoff >= 127.0f;
            return;
        }
        case FILTER_EQ: {
            const float gain_db = f / 64.0f * 18.0f;
            const float a = std::pow(10.0f, gain_db / 40.0f);
            const float q = 0.5f * std::pow(40.0f, clamp_nan(g, 0.0f, 127.0f) / 127.0f);
            const float w = 2.0f * PI * fc / rate;
            const float alpha = std::sin(w) / (2.0f * q);
            const float d = 1.0f + alpha / a;
            eq_b0 = (1.0f + alpha * a) / d;
            eq_b1 = -2.0f * std::cos(w) / d;
            eq_b2 = (1.0f - alpha * a) / d;
            eq_a1 = -2.0f * std::cos(w) / d;
            eq_a2 = (1.0f - alpha / a) / d;
            return;
        }
        case FILTER_COMB_MINUS:
        case FILTER_COMB_PLUS: {
            comb_delay = std::min(rate / fc, COMB_MAX_DELAY);
            const float fb = std::min(0.99f * std::max(f / 127.0f, 1.0f / 128.0f), 0.99f);
            comb_feedback = machine == FILTER_COMB_MINUS ? -fb : fb;
            comb_damp_on = g < 127.0f;
            comb_damp_coef = one_pole_coef(std::min(param_frequency(g), 0.45f * rate), rate);
            return;
        }
        case FILTER_LEGACY: {
            svf_k = resonance_damping(f);
            const bool high = g >= 0.5f;
            svf_lp = high ? 0.0f : 1.0f;
            svf_bp = 0.0f;
            svf_hp = high ? 1.0f : 0.0f;
            svf_bypass = !high && f <= 0.0f && cutoff >= 127.0f;
            break;
        }
        default: {
            svf_k = resonance_damping(f);
            const float t = g / 127.0f;
            if (t < 0.5f) {
                svf_lp = 1.0f - 2.0f * t;
                svf_bp = 2.0f * t;
                svf_hp = 0.0f;
            } else {
                svf_lp = 0.0f;
                svf_bp = 1.0f - 2.0f * (t - 0.5f);
                svf_hp = 2.0f * (t - 0.5f);
            }
            svf_bypass = cutoff >= 127.0f && f <= 0.0f && g <= 0.0f;
            break;
        }
    }
    const SvfCoefficients c = svf_coefficients(fc, svf_k, rate);
    svf_a1 = c.a1;
    svf_a2 = c.a2;
    svf_a3 = c.a3;
}

float FilterState::process_ladder(float x) noexcept {
    const float g = ladder_g;
    const float k = ladder_k;
    const float h = 1.0f - g;
    const float g2 = g * g;
    const float g3 = g2 * g;
    const float g4 = g2 * g2;
    const float s = g3 * h * ladder_s[0] + g2 * h * ladder_s[1] + g * h * ladder_s[2] + h * ladder_s[3];
    const float in = x * std::sqrt(1.0f + k);
    const float y = (g4 * in + s) / (1.0f + k * g4);
    float u = in - k * y;
    for (float& state : ladder_s) {
        const float v = (u - state) * g;
        const float out = state + v;
        state = out + v;
        u = out;
    }
    return ladder_bypass ? x : u;
}

float FilterState::process_comb(float x) noexcept {
    const float p = float(comb_write) + float(COMB_LINE_FRAMES) - comb_delay;
    const auto i = sat_cast<std::uint64_t>(p);
    const float frac = p - float(i);
    const float a = comb_line[i % COMB_LINE_FRAMES];
    const float b = comb_line[(i + 1) % COMB_LINE_FRAMES];
    float d = a + (b - a) * frac;
    if (comb_damp_on) {
        comb_damp += (d - comb_damp) * comb_damp_coef;
        d = comb_damp;
    }
    const float y = std::clamp(x + d * comb_feedback, -8.0f, 8.0f);
    comb_line[comb_write] = y;
    comb_write = (comb_write + 1) % COMB_LINE_FRAMES;
    return y;
}

void SvfStage::set(float hz, float damping, bool high_pass, float rate) noexcept {
    k = damping;
    const SvfCoefficients c = svf_coefficients(std::min(hz, 0.45f * rate), k, rate);
    a1 = c.a1;
    a2 = c.a2;
    a3 = c.a3;
    lp = high_pass ? 0.0f : 1.0f;
    bp = 0.0f;
    hp = high_pass ? 1.0f : 0.0f;
    bypass = false;
}

void BaseWidthFilter::set(float base, float width, float rate) noexcept {
    const bool hp_on = base > 0.0f;
    const bool lp_on = base + width < 127.0f;
    base_on = {hp_on, hp_on};
    width_on = {lp_on, lp_on};
    if (hp_on) {
        base_hp_l.set(param_frequency(base), BASE_WIDTH_DAMPING, true, rate);
        base_hp_r.set(param_frequency(base), BASE_WIDTH_DAMPING, true, rate);
    }
    if (lp_on) {
        width_lp_l.set(param_frequency(base + width), BASE_WIDTH_DAMPING, false, rate);
        width_lp_r.set(param_frequency(base + width), BASE_WIDTH_DAMPING, false, rate);
    }
}

}  // namespace quill
