/*
 * Turns knob positions into filter coefficients and runs stereo blocks through a ladder, an EQ, a
 * comb or a state-variable filter, plus a separate high-pass and low-pass stage in series.
 * Coefficients are computed first, cached against the bits of their inputs, and can be copied from
 * one channel to the other. The block functions then hold them fixed for the block while each
 * channel's own memories advance. Both state-variable users share one coefficient formula and one
 * two-lane loop. Changing the machine wipes the memories, whereas changing a knob keeps them, so
 * sound carries on through parameter moves.
 */
#include "dsp/filter_state.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "dsp/freq_law.hpp"
#include "dsp/lanes.hpp"
#include "util/num.hpp"

namespace quill {

namespace {

// Equals 1 / 0.707, the same damping resonance_damping gives at f = 0, so the band edges have no
// resonant peak.
constexpr float BASE_WIDTH_DAMPING = 1.41442716f;

// The cap keeps the cutoff below half the sample rate, where tan(PI * hz / rate) blows up. At
// 48000 Hz it is 21600 Hz, and the tangent there is about 6.3.
float limited_cutoff(float cutoff, float rate) noexcept {
    return std::min(param_frequency(cutoff), 0.45f * rate);
}

struct SvfCoefficients {
    float a1, a2, a3;
};

// Trapezoidal state-variable filter with its feedback solved in advance: a1 is the closed-loop
// divisor, and a2 and a3 are a1 times g and g squared. hz must already be below rate / 2; callers
// cap it at 0.45 * rate.
SvfCoefficients svf_coefficients(float hz, float k, float rate) noexcept {
    const float g = std::tan(PI * hz / rate);
    const float a1 = 1.0f / (1.0f + g * (g + k));
    const float a2 = g * a1;
    return {a1, a2, g * a2};
}

// Resonance knob to state-variable damping: Q from 0.707 to about 19.8.
float resonance_damping(float f) noexcept { return 1.0f / (0.707f * std::pow(28.0f, f / 127.0f)); }

}  // namespace

// Clearing inputs_valid_ matters because the coefficients are now zero: without it, a
// set_coefficients call with the old knob values would match the cache and leave them at zero.
void FilterState::change_machine(std::uint64_t machine_number) noexcept {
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
    inputs_valid_ = false;
}

// Coefficients and the input cache stay, so playing can resume without another set_coefficients
// call.
void FilterState::clear_signal() noexcept {
    svf_ic1 = svf_ic2 = 0.0f;
    ladder_s.fill(0.0f);
    eq_z1 = eq_z2 = 0.0f;
    std::fill(comb_line.begin(), comb_line.end(), 0.0f);
}

// Carries over the settings and leaves this channel's signal memories alone when the machines
// match. The machine check has to come first, since change_machine zeroes coefficients that the
// lines below fill in. Copying the cached inputs too lets a later set_coefficients with the same
// values return early.
void FilterState::copy_coefficients(const FilterState& other) noexcept {
    if (other.machine != machine) change_machine(other.machine);
    comb_delay = other.comb_delay;
    comb_feedback = other.comb_feedback;
    comb_damp_coef = other.comb_damp_coef;
    comb_damp_on = other.comb_damp_on;
    svf_a1 = other.svf_a1, svf_a2 = other.svf_a2, svf_a3 = other.svf_a3, svf_k = other.svf_k;
    svf_lp = other.svf_lp, svf_bp = other.svf_bp, svf_hp = other.svf_hp;
    svf_bypass = other.svf_bypass;
    ladder_g = other.ladder_g, ladder_k = other.ladder_k, ladder_bypass = other.ladder_bypass;
    eq_b0 = other.eq_b0, eq_b1 = other.eq_b1, eq_b2 = other.eq_b2;
    eq_a1 = other.eq_a1, eq_a2 = other.eq_a2;
    inputs_ = other.inputs_;
    inputs_valid_ = other.inputs_valid_;
}

// Returns true when coefficients were recomputed and false when the inputs were unchanged. The
// meaning of f and g depends on the machine: f is resonance, gain or feedback, and g is Q, damping
// or response shape.
bool FilterState::set_coefficients(std::uint64_t machine_number, float cutoff, float f, float g,
                                   float rate) noexcept {
    if (machine_number != machine) change_machine(machine_number);
    // Comparing bit patterns rather than floats lets an identical NaN count as unchanged; it would
    // otherwise force a recompute on each call.
    const Inputs in{machine_number, std::bit_cast<std::uint32_t>(cutoff), std::bit_cast<std::uint32_t>(f),
                    std::bit_cast<std::uint32_t>(g), std::bit_cast<std::uint32_t>(rate)};
    if (inputs_valid_ && in == inputs_) return false;
    if (!inputs_valid_ || in.rate != inputs_.rate) comb_damp_ = {};  // depends on the rate too
    inputs_ = in;
    inputs_valid_ = true;
    const float fc = limited_cutoff(cutoff, rate);
    switch (machine) {
        case FILTER_LOWPASS_4: {
            const float t = std::tan(PI * fc / rate);
            // One-pole gain with its own feedback already solved. At fc = rate / 4, t is 1 and the
            // gain is 0.5.
            ladder_g = t / (1.0f + t);
            // Stops at 3.9 because a four-pole ladder starts to oscillate by itself at a feedback
            // of 4.
            ladder_k = 3.9f * clamp_nan(f / 127.0f, 0.0f, 1.0f);
            ladder_bypass = f <= 0.0f && cutoff >= 127.0f;
            return true;
        }
        case FILTER_EQ: {
            // Peaking EQ, where the gain at the centre is a squared: f = 64 gives a = 10^0.45, or
            // +18 dB, and negative f cuts. At f = 0, a is 1 and the numerator equals the
            // denominator, so the signal passes unchanged.
            const float a = eq_gain_.get(f, [](float v) { return std::pow(10.0f, v / 64.0f * 18.0f / 40.0f); });
            // Q runs exponentially from 0.5 at g = 0 to 20 at g = 127.
            const float q = eq_q_.get(g, [](float v) { return 0.5f * std::pow(40.0f, clamp_nan(v, 0.0f, 127.0f) / 127.0f); });
            const float w = 2.0f * PI * fc / rate;
            const float alpha = std::sin(w) / (2.0f * q);
            const float d = 1.0f + alpha / a;
            eq_b0 = (1.0f + alpha * a) / d;
            eq_b1 = -2.0f * std::cos(w) / d;
            eq_b2 = (1.0f - alpha * a) / d;
            eq_a1 = -2.0f * std::cos(w) / d;
            eq_a2 = (1.0f - alpha / a) / d;
            return true;
        }
        case FILTER_COMB_MINUS:
        case FILTER_COMB_PLUS: {
            // One period of the cutoff in samples, for example 48000 / 480 = 100. The cap on fc
            // keeps it above 2.2 samples, and COMB_MAX_DELAY bounds it for low cutoffs.
            comb_delay = std::min(rate / fc, COMB_MAX_DELAY);
            // Stays below 1 so the echoes die away. f = 0 still leaves 0.99 / 128, about 0.008,
            // and the outer min holds 0.99 for f above 127.
            const float fb = std::min(0.99f * std::max(f / 127.0f, 1.0f / 128.0f), 0.99f);
            comb_feedback = machine == FILTER_COMB_MINUS ? -fb : fb;
            comb_damp_on = g < 127.0f;
            comb_damp_coef = comb_damp_.get(g, [rate](float v) {
                return one_pole_coef(std::min(param_frequency(v), 0.45f * rate), rate);
            });
            return true;
        }
        // g acts as a switch here, low-pass below 0.5 and high-pass from there up. Bypass is
        // limited to the low-pass, since a fully open high-pass would remove nearly everything.
        case FILTER_LEGACY: {
            svf_k = damping_.get(f, resonance_damping);
            const bool high = g >= 0.5f;
            svf_lp = high ? 0.0f : 1.0f;
            svf_bp = 0.0f;
            svf_hp = high ? 1.0f : 0.0f;
            svf_bypass = !high && f <= 0.0f && cutoff >= 127.0f;
            break;
        }
        // g sweeps from low-pass through band-pass to high-pass. g = 31.75 gives t = 0.25 and
        // equal halves of low and band; both branches meet at t = 0.5 with pure band-pass.
        default: {
            svf_k = damping_.get(f, resonance_damping);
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
    // Reached by the two state-variable cases alone, which have set svf_k by now; the other
    // machines returned above.
    const SvfCoefficients c = svf_coefficients(fc, svf_k, rate);
    svf_a1 = c.a1;
    svf_a2 = c.a2;
    svf_a3 = c.a3;
    return true;
}

// Each stage outputs g * input + h * state, so the four in series give g4 * u + s, with s the part
// due to stored state. Putting u = in - k * y into that and solving for y yields the feedback
// without a one-sample delay.
float FilterState::process_ladder(float x) noexcept {
    const float g = ladder_g;
    const float k = ladder_k;
    const float h = 1.0f - g;
    const float g2 = g * g;
    const float g3 = g2 * g;
    const float g4 = g2 * g2;
    const float s = g3 * h * ladder_s[0] + g2 * h * ladder_s[1] + g * h * ladder_s[2] + h * ladder_s[3];
    // Makes up part of the level lost to feedback. At k = 3 a steady input is doubled, then
    // divided by 1 + k, and leaves at 0.5 instead of 0.25.
    const float in = x * std::sqrt(1.0f + k);
    const float y = (g4 * in + s) / (1.0f + k * g4);
    float u = in - k * y;
    for (float& state : ladder_s) {
        const float v = (u - state) * g;
        const float out = state + v;
        state = out + v;
        u = out;
    }
    // The stages were updated even in bypass, so leaving it continues from current state rather
    // than old audio.
    return ladder_bypass ? x : u;
}

namespace {

// One channel's state-variable filter as the block loops see it.
struct SvfRef {
    float& ic1;
    float& ic2;
    float a1, a2, a3, k, lp, bp, hp;
    bool bypass;
};

// Both channels' state-variable filters over a block, in place, the left in
// lane 0 and the right in lane 1; a bypassed filter passes its input and its
// state still advances. Each lane does svf_step's arithmetic.
void svf_pair(SvfRef a, SvfRef b, float* l, float* r, std::size_t frames) noexcept {
    Lanes s1{a.ic1, b.ic1, 0.0f, 0.0f}, s2{a.ic2, b.ic2, 0.0f, 0.0f};
    const Lanes a1{a.a1, b.a1, 0.0f, 0.0f}, a2{a.a2, b.a2, 0.0f, 0.0f}, a3{a.a3, b.a3, 0.0f, 0.0f};
    const Lanes two = splat(2.0f);
    if (a.bypass && b.bypass) {
        for (std::size_t i = 0; i < frames; ++i) {
            const Lanes x{l[i], r[i], 0.0f, 0.0f};
            const Lanes d = x - s2;
            const Lanes band = a1 * s1 + a2 * d;
            const Lanes low = s2 + a2 * s1 + a3 * d;
            s1 = two * band - s1;
            s2 = two * low - s2;
        }
    } else {
        const Lanes k{a.k, b.k, 0.0f, 0.0f}, lp{a.lp, b.lp, 0.0f, 0.0f}, bp{a.bp, b.bp, 0.0f, 0.0f},
            hp{a.hp, b.hp, 0.0f, 0.0f};
        for (std::size_t i = 0; i < frames; ++i) {
            const Lanes x{l[i], r[i], 0.0f, 0.0f};
            const Lanes d = x - s2;
            const Lanes band = a1 * s1 + a2 * d;
            const Lanes low = s2 + a2 * s1 + a3 * d;
            s1 = two * band - s1;
            s2 = two * low - s2;
            // Scaling the band by k gives it unity gain at the cutoff whatever the resonance. Low,
            // scaled band and high add up to x, so the three weights mix parts of the same signal.
            const Lanes kb = k * band;
            const Lanes y = (x - kb - low) * hp + kb * bp + low * lp;
            // Tested per channel, because this loop also runs when just one of them is bypassed;
            // that one's samples stay untouched.
            if (!a.bypass) l[i] = y[0];
            if (!b.bypass) r[i] = y[1];
        }
    }
    // The loops work on local copies, so the memories must be stored here for the next block to
    // continue smoothly.
    a.ic1 = s1[0], a.ic2 = s2[0], b.ic1 = s1[1], b.ic2 = s2[1];
}

SvfRef ref(SvfStage& s) noexcept { return {s.ic1, s.ic2, s.a1, s.a2, s.a3, s.k, s.lp, s.bp, s.hp, false}; }

}  // namespace

// The left channel's machine picks the path for both, so the two must be set to the same machine
// beforehand.
void FilterState::process_pair(FilterState& left, FilterState& right, float* l, float* r,
                               std::size_t frames) noexcept {
    switch (left.machine) {
        case FILTER_LOWPASS_4:
            for (std::size_t i = 0; i < frames; ++i) {
                l[i] = left.process_ladder(l[i]);
                r[i] = right.process_ladder(r[i]);
            }
            return;
        case FILTER_EQ:
            for (std::size_t i = 0; i < frames; ++i) {
                l[i] = left.process_eq(l[i]);
                r[i] = right.process_eq(r[i]);
            }
            return;
        case FILTER_COMB_MINUS:
        case FILTER_COMB_PLUS:
        {
            CombRun cl(left), cr(right);
            cl.run(l, frames);
            cr.run(r, frames);
            cl.finish(), cr.finish();
            return;
        }
        default:
            svf_pair({left.svf_ic1, left.svf_ic2, left.svf_a1, left.svf_a2, left.svf_a3, left.svf_k, left.svf_lp,
                      left.svf_bp, left.svf_hp, left.svf_bypass},
                     {right.svf_ic1, right.svf_ic2, right.svf_a1, right.svf_a2, right.svf_a3, right.svf_k,
                      right.svf_lp, right.svf_bp, right.svf_hp, right.svf_bypass},
                     l, r, frames);
            return;
    }
}

// High-pass first, then low-pass on its result. A stage that is switched off does not run, so its
// memories stay frozen until it is on again.
void BaseWidthFilter::process_block(float* l, float* r, std::size_t frames) noexcept {
    if (!base_on[0] && !base_on[1] && !width_on[0] && !width_on[1]) return;  // fully open
    // Both channels have the same switches (set()).
    if (base_on[0] && base_on[1]) {
        svf_pair(ref(base_hp_l), ref(base_hp_r), l, r, frames);
    } else if (base_on[0] || base_on[1]) {
        for (std::size_t i = 0; i < frames; ++i) {
            if (base_on[0]) l[i] = base_hp_l.process(l[i]);
            if (base_on[1]) r[i] = base_hp_r.process(r[i]);
        }
    }
    if (!width_on[0] && !width_on[1]) return;
    if (width_on[0] && width_on[1]) {
        svf_pair(ref(width_lp_l), ref(width_lp_r), l, r, frames);
    } else {
        for (std::size_t i = 0; i < frames; ++i) {
            if (width_on[0]) l[i] = width_lp_l.process(l[i]);
            if (width_on[1]) r[i] = width_lp_r.process(r[i]);
        }
    }
}

// Leaves ic1 and ic2 alone, so a moving cutoff does not cut the sound.
void SvfStage::set(float hz, float damping, bool high_pass, float rate) noexcept {
    k = damping;
    const SvfCoefficients c = svf_coefficients(std::min(hz, 0.45f * rate), k, rate);
    a1 = c.a1;
    a2 = c.a2;
    a3 = c.a3;
    lp = high_pass ? 0.0f : 1.0f;
    bp = 0.0f;
    hp = high_pass ? 1.0f : 0.0f;
}

void BaseWidthFilter::set(float base, float width, float rate) noexcept {
    const std::array<std::uint32_t, 3> in{std::bit_cast<std::uint32_t>(base), std::bit_cast<std::uint32_t>(width),
                                          std::bit_cast<std::uint32_t>(rate)};
    if (inputs_valid_ && in == inputs_) return;
    inputs_ = in;
    inputs_valid_ = true;
    const bool hp_on = base > 0.0f;
    // The low-pass sits at base + width: base 40 and width 60 put it at 100, while base 64 and
    // width 63 reach 127 and switch it off.
    const bool lp_on = base + width < 127.0f;
    base_on = {hp_on, hp_on};
    width_on = {lp_on, lp_on};
    // Both channels take the same coefficients.
    if (hp_on) {
        base_hp_l.set(param_frequency(base), BASE_WIDTH_DAMPING, true, rate);
        base_hp_r.copy_coefficients(base_hp_l);
    }
    if (lp_on) {
        width_lp_l.set(param_frequency(base + width), BASE_WIDTH_DAMPING, false, rate);
        width_lp_r.copy_coefficients(width_lp_l);
    }
}

}  // namespace quill
