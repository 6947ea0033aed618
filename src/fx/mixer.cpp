/*
 * Mixes one block around the send effects: the external input is levelled, panned and added into
 * the compressor, direct and send buses; a compressor turns a bus down by the level of a sidechain
 * signal; the main mix is overdriven and then scaled. The input stage also leaves mono sums that
 * can serve as sidechains. Only the compressor carries state from block to block, so its blocks
 * must come in order with the same CompState.
 */
#include "fx/mixer.hpp"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <numbers>

#include "dsp/freq_law.hpp"
#include "dsp/tanh_lanes.hpp"
#include "fx/level_law.hpp"
#include "util/num.hpp"

namespace quill {

// Eight-lane vectors never cross a call: every function that takes or
// returns one is inlined.
#pragma GCC diagnostic ignored "-Wpsabi"

namespace {

// 10^(-dB/20) = exp(-dB * ln(10)/20)
constexpr float DB_TO_LN = std::numbers::ln10_v<float> / 20.0f;

struct Channel {
    float gain_l, gain_r;  // level times balance or pan
    float chorus, delay, reverb;
};

// Routes one input channel's frame pair.
void route(const Channel& c, bool to_main, bool through_comp, bool sends_on, float in_l,
           float in_r, std::size_t i, FxBuffer& mono, InputTargets& out) noexcept {
    const float l = in_l * c.gain_l;
    const float r = in_r * c.gain_r;
    // Taken before the routing tests, so a channel that is kept out of the main mix still has its
    // mono sum. This assigns where the buses accumulate.
    mono[i] = l + r;
    if (to_main) {
        StereoBus& bus = through_comp ? out.compressor : out.direct;
        bus.l[i] += l;
        bus.r[i] += r;
    }
    // The sends take the signal after level and pan, whether or not it goes to the main mix.
    if (sends_on) {
        out.sends.chorus.l[i] += c.chorus * l;
        out.sends.chorus.r[i] += c.chorus * r;
        out.sends.delay.l[i] += c.delay * l;
        out.sends.delay.r[i] += c.delay * r;
        out.sends.reverb.l[i] += c.reverb * l;
        out.sends.reverb.r[i] += c.reverb * r;
    }
}

// Equal-power pan: -64 gives angle 0 (left only), 0 gives pi/4, where both gains come to g, and
// +64 would give pi/2. `cho` is the first of three consecutive indexes, chorus, delay and reverb,
// so the order in fxid matters.
Channel mono_channel(const FxValues& fx, std::size_t in, std::size_t pan, std::size_t cho) noexcept {
    const float a = (float(fx[pan]) / 64.0f + 1.0f) * std::numbers::pi_v<float> / 4.0f;
    const float g = fx_level(fx[in]);
    return {g * std::cos(a) * PAN_CENTRE_GAIN, g * std::sin(a) * PAN_CENTRE_GAIN, fx_level(fx[cho]), fx_level(fx[cho + 1]),
            fx_level(fx[cho + 2])};
}

struct Attack {
    float coef_up, coef_down;
};

}  // namespace

void mix_external_input(const FxValues& fx, MixRouting routing, const StereoBus& input,
                        InputTargets out) noexcept {
    // Through uint16_t, so that a mask with its top bit set is not sign-extended. Bits 0 and 1
    // send inputs 1 and 2 through the compressor.
    const unsigned comp_oth = std::uint16_t(fx[fxid::COMP_OTH]);
    const bool main_1 = routing.main_oth(MAIN_INPUT_1), main_2 = routing.main_oth(MAIN_INPUT_2);
    const bool comp_1 = comp_oth & 1, comp_2 = (comp_oth >> 1) & 1;
    const bool send_1 = routing.fx_oth(FX_INPUT_1), send_2 = routing.fx_oth(FX_INPUT_2);
    if (fx[fxid::DUAL] < 1) {
        const float g = fx_level(fx[fxid::IN]);
        // Balance only turns the opposite side down: BAL 32 gives 0.5, so left is scaled by 0.5
        // and right stays at 1.
        const float bal = float(fx[fxid::BAL]) / 64.0f;
        const Channel c{g * std::min(1.0f, 1.0f - bal), g * std::min(1.0f, 1.0f + bal),
                        fx_level(fx[fxid::IN_CHO]), fx_level(fx[fxid::IN_DEL]), fx_level(fx[fxid::IN_REV])};
        for (std::size_t i = 0; i < FX_BLOCK_FRAMES; ++i)
            route(c, main_1, comp_1, send_1, input.l[i], input.r[i], i, out.channel_1, out);
        return;
    }
    const Channel left = mono_channel(fx, fxid::IN_L, fxid::PAN_L, fxid::L_CHO);
    const Channel right = mono_channel(fx, fxid::IN_R, fxid::PAN_R, fxid::R_CHO);
    for (std::size_t i = 0; i < FX_BLOCK_FRAMES; ++i) {
        // Each mono input feeds both sides and the pan gains place it. At centre pan and full
        // level the mono sum is therefore twice the input.
        route(left, main_1, comp_1, send_1, input.l[i], input.l[i], i, out.channel_1, out);
        route(right, main_2, comp_2, send_2, input.r[i], input.r[i], i, out.channel_2, out);
    }
}

namespace {

// Turns the knobs into per-frame constants. The clamps also keep the table indexes in range, and
// times are held to at least one frame so that the exponents stay finite. THR 0 to 127 spans -48
// to +6 dB.
CompConstants comp_constants(const FxValues& fx, float rate) noexcept {
    CompConstants c;
    c.threshold = float(clamp_int<int>(fx[fxid::THR], 0, 127)) * 54.0f / 127.0f - 48.0f;
    const float ratio = COMP_RATIOS[std::size_t(clamp_int<int>(fx[fxid::RAT], 0, 7))];
    const float attack = std::max(
        COMP_ATTACK_TIMES[std::size_t(clamp_int<int>(fx[fxid::ATK], 0, 6))] / 1000.0f * rate, 1.0f);
    const int rel = clamp_int<int>(fx[fxid::REL], 0, 7);
    const float release = std::max(COMP_RELEASE_S[std::size_t(rel)] * rate, 1.0f);
    // Seconds of slow release for the two automatic modes, 1 for REL 6 and 2.5 for REL 7; other
    // REL values never use the result.
    const float auto_factor = rel == 6 ? 1.0f : 2.5f;
    c.makeup = std::pow(10.0f, float(clamp_int<int>(fx[fxid::MUP], 0, 127)) / 127.0f * 24.0f / 20.0f);
    c.mix = float(clamp_int<int>(fx[fxid::MIX], 0, 127)) / 127.0f;
    // Reduction per dB above the threshold: a ratio of 4 gives 0.75, so 8 dB over is reduced by 6
    // dB.
    c.slope = 1.0f - 1.0f / ratio;
    c.fast_up = std::exp(-1.0f / attack), c.fast_down = std::exp(-1.0f / release);
    c.slow_up = std::exp(-1.0f / std::max(0.3f * rate, 1.0f));
    c.slow_down = std::exp(-1.0f / std::max(auto_factor * rate, 1.0f));

    // Sidechain filter: negative SCF low-passes, positive high-passes.
    const float v = 1.7f * float(fx[fxid::SCF]);
    c.sc_lp_coef = v < 0.0f ? one_pole_coef(std::min(param_frequency(clamp_nan(v + 127.0f, 0.0f, 127.0f)),
                                                     0.49f * rate), rate)
                            : 0.0f;
    c.sc_hp_coef = v > 0.0f ? one_pole_coef(std::min(param_frequency(std::min(v, 127.0f)), 0.49f * rate), rate)
                            : 0.0f;

    // Below this detector level the computed overshoot is certainly 0 dB:
    // 0.01 dB under the threshold is far beyond the rounding of the level in
    // decibels, so those frames skip the logarithm.
    c.quiet_level = float(std::pow(10.0, (double(c.threshold) - 0.01) / 20.0));
    return c;
}

}  // namespace

float run_compressor(CompState& s, const FxValues& fx, float rate, const StereoBus& sidechain,
                     StereoBus& bus) noexcept {
    // The constants change only with the knobs or the rate.
    const std::array<std::int64_t, 8> key{fx[fxid::THR], fx[fxid::RAT], fx[fxid::ATK], fx[fxid::REL],
                                          fx[fxid::MUP], fx[fxid::MIX], fx[fxid::SCF], std::bit_cast<std::int32_t>(rate)};
    // The key must hold each knob that comp_constants reads; one left out would keep stale
    // constants in use after it changes.
    if (!s.constants_valid || key != s.constants_key) {
        s.constants = comp_constants(fx, rate);
        s.constants_key = key;
        s.constants_valid = true;
    }
    const CompConstants& c = s.constants;
    const float threshold = c.threshold, makeup = c.makeup, mix = c.mix, slope = c.slope;
    const bool auto_release = clamp_int<int>(fx[fxid::REL], 0, 7) >= 6;
    const Attack fast{c.fast_up, c.fast_down};
    const Attack slow{c.slow_up, c.slow_down};
    // The same expression as in comp_constants, so the filter chosen here is the one whose
    // coefficient was computed. At SCF 0 neither runs.
    const float v = 1.7f * float(fx[fxid::SCF]);
    const bool lp = v < 0.0f, hp = v > 0.0f;
    if (lp) s.sc_lp_coef_l = s.sc_lp_coef_r = c.sc_lp_coef;
    if (hp) s.sc_hp_coef_l = s.sc_hp_coef_r = c.sc_hp_coef;

    // With no reduction either, the gain is exactly the make-up.
    const float quiet_level = c.quiet_level;

    float largest = 0.0f;
    for (std::size_t i = 0; i < FX_BLOCK_FRAMES; ++i) {
        // Frame i of the sidechain is read before frame i of the bus is written, so both may be
        // the same bus.
        float l = sidechain.l[i], r = sidechain.r[i];
        if (lp) {
            s.sc_lp_l += (l - s.sc_lp_l) * s.sc_lp_coef_l;
            s.sc_lp_r += (r - s.sc_lp_r) * s.sc_lp_coef_r;
            l = s.sc_lp_l;
            r = s.sc_lp_r;
        } else if (hp) {
            s.sc_hp_l += (l - s.sc_hp_l) * s.sc_hp_coef_l;
            s.sc_hp_r += (r - s.sc_hp_r) * s.sc_hp_coef_r;
            l -= s.sc_hp_l;
            r -= s.sc_hp_r;
        }
        // One detector for both channels: they get the same gain, which keeps the stereo image in
        // place.
        const float lvl = std::max(std::fabs(l), std::fabs(r));
        const float over =
            lvl < quiet_level
                ? 0.0f
                : std::max(0.0f, (20.0f * std::log10(std::max(lvl, 0.000001f)) - threshold) * slope);
        // Each active reduction must be exactly 0 here; skipping earlier would cut off a release
        // still in progress.
        if (over == 0.0f && s.reduction == 0.0f && (!auto_release || s.slow_reduction == 0.0f)) {
            // (0 - 0) * coef + 0: the reductions stay 0 and the gain is the make-up.
            s.reduction = 0.0f;
            if (auto_release) s.slow_reduction = 0.0f;
            bus.l[i] = bus.l[i] * makeup * mix + bus.l[i] * (1.0f - mix);
            bus.r[i] = bus.r[i] * makeup * mix + bus.r[i] * (1.0f - mix);
            continue;
        }
        // Moves towards `over` by a one-pole step, with the attack coefficient while rising and
        // the release one while falling. With a one-frame attack (coefficient 0.368), 0 towards 6
        // dB gives (0 - 6) * 0.368 + 6 = 3.8 dB.
        s.reduction = (s.reduction - over) * (s.reduction < over ? fast.coef_up : fast.coef_down) + over;
        if (auto_release) {
            // The slow envelope takes about 0.3 s to rise, so a short peak barely moves it and the
            // fast release applies. After sustained loudness, 70% of it holds the reduction up and
            // the release is slow.
            s.slow_reduction = (s.slow_reduction - over) *
                                   (s.slow_reduction < over ? slow.coef_up : slow.coef_down) +
                               over;
            s.reduction = std::max(s.reduction, 0.7f * s.slow_reduction);
        }
        largest = std::max(largest, s.reduction);
        // std::max would drop a NaN in its second argument, so it is stored explicitly. Once
        // there, a NaN or infinity survives the later std::max calls and reaches the check after
        // the loop.
        if (!std::isfinite(s.reduction)) largest = s.reduction;
        const float gain = std::exp(-s.reduction * DB_TO_LN) * makeup;
        // Make-up acts on the compressed share only; with MIX 0 the bus passes unchanged.
        bus.l[i] = bus.l[i] * gain * mix + bus.l[i] * (1.0f - mix);
        bus.r[i] = bus.r[i] * gain * mix + bus.r[i] * (1.0f - mix);
    }
    if (!std::isfinite(largest)) {
        // Clears constants_valid too, so the next block recomputes the constants.
        s = CompState{};
        return 0.0f;
    }
    return largest;
}

namespace {

// tanh(k x) / makeup over a block, eight frames at a time (tanh8 gives
// std::tanh's values), in 256-bit registers where the processor has them.
static_assert(FX_BLOCK_FRAMES % 8 == 0);
QUILL_WIDE_LOOPS void overdrive(FxBuffer& x, float k, float makeup) noexcept {
    for (std::size_t i = 0; i < FX_BLOCK_FRAMES; i += 8) store8(x.data() + i, tanh8(k * load8(x.data() + i)) / makeup);
}

}  // namespace

void run_master(const FxValues& fx, StereoBus& main) noexcept {
    const float movd = float(fx[fxid::MOVD]);
    const float vol = float(fx[fxid::VOL]) / 100.0f;
    const float gain = vol * vol;
    // Below 1 the tanh is skipped altogether, since even k = 1 would bend the signal. At 127, k is
    // 10^1.5 = 31.6 and makeup 3.35: quiet signals rise about 9.4 times while peaks stay within
    // 0.3.
    if (movd >= 1.0f) {
        const float k = std::pow(10.0f, 1.5f * movd / 127.0f);
        const float makeup = std::pow(k, 0.35f);
        overdrive(main.l, k, makeup);
        overdrive(main.r, k, makeup);
    }
    // Volume follows the overdrive, so it does not alter the amount of distortion. VOL 100 is
    // unity; 127 gives 1.27^2 = 1.61.
    for (std::size_t i = 0; i < FX_BLOCK_FRAMES; ++i) {
        main.l[i] *= gain;
        main.r[i] *= gain;
    }
}

}  // namespace quill
