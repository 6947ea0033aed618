/*
 * Renders a six-operator FM note block by block from a patch, a note, a gate and LFO outputs.
 * set_patch works out the LFO settings at once but leaves envelopes and frequency ratios to the
 * next render, which spends that block on them. Later renders step the envelopes, turn log levels
 * into target amplitudes and run the operators through the buses. LFO outputs have to be refreshed
 * by step_lfo or copy_lfo before render, which otherwise reuses the last ones.
 */
#include "treska/fm/voice.hpp"

#include <algorithm>
#include <cmath>

#include "treska/fm/algorithms.hpp"
#include "treska/fm/dx_units.hpp"
#include "treska/utils/interpolate.hpp"
#include "treska/utils/random.hpp"
#include "util/num.hpp"

namespace quill::treska {
namespace {

constexpr float LFO_UNIT = 0.005865f;

// Output and envelope level values on the 0..127 scale of the operator
// levels; the curve is steeper below 20.
std::uint8_t level_code(std::uint8_t level) noexcept {
    if (level > 19) return static_cast<std::uint8_t>(level + 28);
    if (level < 15) return static_cast<std::uint8_t>(((36 - level) * level) >> 3);
    return static_cast<std::uint8_t>(level + 27);
}

// Progress per sample of a pitch-envelope segment for rate R (0..99), per octave.
float pitch_rate_curve(std::uint8_t rate) noexcept {
    const float e = static_cast<float>(rate) / 100.0f;
    const float e2 = e * e;
    return ((e2 * e2 + 0.3333f) * 192.0f * e + 1.0f) / 939329.94f;
}

// Pitch-envelope level (0..99, 50 is no shift) in octaves.
float pitch_level(std::uint8_t level) noexcept {
    // Levels 18 to 81 are linear at 1/32 octave per step. Beyond them the squared term bends the
    // curve outwards, so that 0 and 99 land near -4 and +4 octaves.
    const float x = (static_cast<float>(level) - 50.0f) / 32.0f;
    const float b = std::fmax(std::fabs(x + 0.02f) - 1.0f, 0.0f);
    return x * (1.0f + 5.3056f * b * b);
}

// Operator envelope rate (0..99) as a progress per sample per level unit.
float operator_rate_base(std::uint8_t rate) noexcept {
    // Builds a small floating-point number: the low two bits of q are the mantissa under an
    // implied 4, the rest the exponent, so the rate doubles every four steps of q. Rate 99 gives q
    // = 63 and base 7 << 17, about 0.055; rate 0 still gives 16 / 2^24, so no segment stands
    // still.
    const unsigned q = (static_cast<unsigned>(rate) * 41u) >> 6;
    const unsigned base = ((q & 3u) | 4u) << ((q >> 2) + 2u);
    return static_cast<float>(base) * (1.0f / 16777216.0f);
}

}  // namespace

void FmVoice::init(float sample_rate) noexcept {
    *this = FmVoice{};
    sample_rate_ = sample_rate;
    sample_rate_recip_ = 1.0f / sample_rate;
    a0_ = 55.0f / sample_rate;
    for (auto& e : envelopes_) e.init(sample_rate);
    pitch_envelope_.init(sample_rate);
    lfo_delay_increment_ = {0.1f, 0.1f};
}

void FmVoice::set_patch(const FmPatch& patch) noexcept {
    // Taking an equal patch again would cost a silent block, since a change makes the next render
    // derive instead of play.
    if (has_patch_ && patch == patch_) return;
    patch_ = patch;
    has_patch_ = true;
    patch_changed_ = true;

    const unsigned r = patch.lfo_rate;
    // Rate 0 still runs, at about 0.065 Hz. Rate 99 gives b = 255 and multiplier 16, so 4080 units
    // or about 23.9 Hz.
    const unsigned b = r == 0 ? 1u : (r * 165u) >> 6;
    const unsigned multiplier = b < 160 ? 11u : 11u + ((b - 160u) >> 4);
    lfo_increment_ = static_cast<float>(b * multiplier) * LFO_UNIT * sample_rate_recip_;

    if (patch.lfo_delay == 0) {
        // At 48 kHz this is more than 2 per sample, so the first LFO step already completes the
        // delay.
        lfo_delay_increment_ = {100000.0f * sample_rate_recip_, 100000.0f * sample_rate_recip_};
    } else {
        // Needs a delay of at most 99, or the unsigned subtraction wraps. Delay 50 gives e = 49
        // and c = 17 << 4 = 272; the second half then uses 256, the multiple of 128 below it, and
        // never less than 128.
        const unsigned e = 99u - patch.lfo_delay;
        const unsigned c = ((e & 15u) | 16u) << ((e >> 4) + 1u);
        lfo_delay_increment_[0] = static_cast<float>(c) * LFO_UNIT * sample_rate_recip_;
        lfo_delay_increment_[1] =
            static_cast<float>(std::max(c & 0xFF80u, 128u)) * LFO_UNIT * sample_rate_recip_;
    }
    lfo_waveform_ = patch.lfo_waveform < 6 ? patch.lfo_waveform : 0;
    lfo_restart_ = patch.lfo_reset != 0;
    amp_mod_depth_ = static_cast<float>(patch.lfo_amp_depth) / 100.0f;
    pitch_mod_depth_ = static_cast<float>(patch.lfo_pitch_depth) / 100.0f *
                       FM_PITCH_MOD_SENSITIVITY[patch.pitch_mod_sensitivity & 7u];
}

void FmVoice::clear_patch() noexcept {
    // patch_ keeps its old contents, but render stays silent and the next set_patch skips the
    // equality test.
    has_patch_ = false;
    patch_changed_ = true;
}

void FmVoice::restart_lfo() noexcept {
    if (lfo_restart_) lfo_phase_ = 0.0f;
    lfo_delay_ = 0.0f;
}

void FmVoice::step_lfo(std::size_t n) noexcept {
    const float block = static_cast<float>(n);
    lfo_phase_ += lfo_increment_ * block;
    if (lfo_phase_ >= 1.0f) {
        // floor removes several whole cycles at once if a long block spans them. The random value
        // is redrawn once per wrapping block, whatever the waveform.
        lfo_phase_ -= std::floor(lfo_phase_);
        lfo_random_ = Random::get_float();
    }
    const float p = lfo_phase_;
    switch (lfo_waveform_) {
    case 0: lfo_value_ = (p < 0.5f ? 0.5f - p : p - 0.5f) * 2.0f; break;
    case 1: lfo_value_ = 1.0f - p; break;
    case 2: lfo_value_ = p; break;
    case 3: lfo_value_ = p < 0.5f ? 0.0f : 1.0f; break;
    case 4: lfo_value_ = sine(p + 0.5f) * 0.5f + 0.5f; break;
    default: lfo_value_ = lfo_random_; break;
    }
    // The delay counter runs from 0 to 1. Its first half is silent and its second fades the
    // modulation in, so 0.75 gives a ramp of 0.5.
    lfo_delay_ += lfo_delay_increment_[lfo_delay_ < 0.5f ? 0 : 1] * block;
    lfo_delay_ = std::fmin(lfo_delay_, 1.0f);
    const float ramp = lfo_delay_ < 0.5f ? 0.0f : (lfo_delay_ - 0.5f) * 2.0f;
    // Pitch modulation swings both ways around zero, while amplitude modulation only goes one way
    // and vanishes when the LFO value is 1.
    lfo_pitch_mod_ = (lfo_value_ - 0.5f) * ramp * pitch_mod_depth_;
    lfo_amp_mod_ = ramp * (1.0f - lfo_value_) * amp_mod_depth_;
}

void FmVoice::derive_from_patch() noexcept {
    // Pitch envelope, in octaves.
    std::array<float, 4> level{}, increment{};
    for (std::size_t k = 0; k < 4; ++k) level[k] = pitch_level(patch_.pitch_level[k]);
    for (std::size_t k = 0; k < 4; ++k) {
        // Segment k runs from the level before it to its own, and segment 0 starts from level 3,
        // where the release ends.
        const float from = level[(k + 3) % 4], to = level[k];
        const float rate = pitch_rate_curve(patch_.pitch_rate[k]);
        // Equal levels would divide by zero, so a flat segment gets a fixed progress instead.
        if (from == to) {
            increment[k] = k < 3 ? 0.2f : rate;
        } else {
            increment[k] = rate / std::fabs(to - from);
        }
    }
    pitch_envelope_.set(increment, level);

    for (std::size_t op = 0; op < FM_OPERATOR_COUNT; ++op) {
        const FmOperatorPatch& p = patch_.op[op];
        const unsigned o = level_code(p.level_out);
        // Headroom left above the output level. At level 99 it is 0, so velocity, key scaling and
        // brightness can only lower that operator.
        level_cap_[op] = static_cast<float>(127u - std::min(o, 127u));
        for (std::size_t k = 0; k < 4; ++k) {
            // Sums output and envelope level in eighths of an octave of amplitude. With both at
            // 99, d = 127 + 126 = 253 and the level is 15; sums below 134 share the floor of 1/16.
            const unsigned d = o + (level_code(p.level[k]) & 0xFEu);
            level[k] = d < 134 ? 0.0625f : static_cast<float>(d - 133u) / 8.0f;
        }
        for (std::size_t k = 0; k < 4; ++k) {
            const float base = operator_rate_base(p.rate[k]);
            const float a = level[(k + 3) % 4], b = level[k];
            if (a == b) {
                increment[k] = base * 0.6f;
                if (k == 0 && p.level[0] == 0) increment[k] *= 20.0f;
            } else if (a > b) {
                increment[k] = base / (a - b);
            } else {
                // Rises count only the part above 6.7, so one that stays below it gets a progress
                // of 1 per sample.
                const float a1 = std::fmax(a, 6.7f), b1 = std::fmax(b, 6.7f);
                increment[k] = b1 > a1 ? 7.2f * base / (b1 - a1) : 1.0f;
            }
        }
        envelopes_[op].set(increment, level);

        float semitones, factor;
        if (p.mode != 0) {
            // A hundred units are 39.864 semitones, a factor of ten, so the ratio is a frequency
            // in Hz: coarse 2 with fine 0 gives about 100 Hz.
            semitones = static_cast<float>((p.coarse & 3u) * 100u + p.fine) * 0.39864f;
            factor = 1.0f;
        } else {
            semitones = FM_COARSE_SEMITONES[p.coarse & 31u];
            factor = 1.0f + static_cast<float>(p.fine) / 100.0f;
        }
        semitones += (static_cast<float>(p.detune) - 7.0f) * 0.015f;
        const float ratio = factor * wide_semitones_to_ratio(semitones);
        // The sign carries the mode to render: negative marks a fixed frequency in Hz, positive a
        // multiple of the note frequency.
        ratio_[op] = p.mode != 0 ? -ratio : ratio;
    }
}

void FmVoice::render(std::span<float> bus0) noexcept {
    if (!has_patch_) return;
    // This block leaves bus0 untouched and previous_gate_ as it was, so a gate that rose together
    // with the new patch still counts as a rise in the next render.
    if (patch_changed_) {
        derive_from_patch();
        patch_changed_ = false;
        return;
    }
    const std::size_t n = std::min(bus0.size(), FM_MAX_BLOCK);
    const float block = static_cast<float>(n);

    // Both factors scale envelope time. Attack runs from 16 times faster at morph 0 to 16 times
    // slower at morph 1; release is fastest at morph 0.3.
    const float attack = fast_pow2((0.5f - morph_) * 8.0f);
    const float release = fast_pow2(-8.0f * std::fabs(morph_ - 0.3f));
    if (gate_ && !previous_gate_) {
        const float v = interpolate(FM_VELOCITY_CURVE.data(), clamp_nan(accent_, 0.0f, 0.99f), 16.0f);
        velocity_level_ = (v - 0.918f) * 16.0f;
        // Key and rate scaling use the note held here, so later changes of note_ move only the
        // pitch.
        note_at_start_ = note_;
        if (patch_.reset_phase != 0) {
            for (auto& op : operators_) op.phase = 0;
        }
    }
    previous_gate_ = gate_;
    const float stretch = gate_ ? attack : release;

    const float pitch = pitch_envelope_.step(gate_, block * stretch, FmEnvelope::Shape::Linear);
    // Note 9 is the 13.75 Hz reference: an unmodulated note 69 lies 60 semitones above it, at 440
    // Hz.
    const float semitones = (pitch + lfo_pitch_mod_) * 12.0f + note_ - 9.0f;
    const float base_frequency = a0_ * 0.25f * wide_semitones_to_ratio(semitones);

    const auto& row = FM_ALGORITHMS[patch_.algorithm & 31u];
    std::array<float, 6> frequency{}, target{};
    for (std::size_t k = 0; k < FM_OPERATOR_COUNT; ++k) {
        const FmOperatorPatch& p = patch_.op[k];
        const float scaling_time =
            fast_pow2(static_cast<float>(p.rate_scaling) * (note_at_start_ * 0.33333f - 7.0f) * 0.03125f);
        const float envelope =
            envelopes_[k].step(gate_, scaling_time * block * stretch, FmEnvelope::Shape::Operator);

        frequency[k] = ratio_[k] > 0.0f ? base_frequency * ratio_[k] : -ratio_[k] * sample_rate_recip_;

        const float w = note_at_start_ - static_cast<float>(p.break_point) - 15.0f;
        const bool left = w <= 0.0f;
        const unsigned curve = left ? p.left_curve : p.right_curve;
        const float depth = static_cast<float>(left ? p.left_depth : p.right_depth);
        float s = std::fabs(w);
        // Curves 1 and 2 are cubic, 0 and 3 linear; 0 and 1 lower the level away from the break
        // point, 2 and 3 raise it.
        if (curve == 1 || curve == 2) {
            const float u = std::fmin(s * 0.010467f, 1.0f);
            s = u * u * u * 96.0f;
        }
        const float scaling = depth * (curve >= 2 ? s : -s) * 0.02677f;
        // Timbre acts only on operators that write to a modulation bus, by up to 16 units or 2
        // octaves of amplitude either way.
        const float brightness = fm_destination(row[k]) != 0 ? (timbre_ - 0.5f) * 32.0f : 0.0f;
        const float offset = static_cast<float>(p.velocity_sensitivity) * velocity_level_ + scaling + brightness;
        log_level_[k] = envelope + std::fmin(offset, level_cap_[k]) / 8.0f;

        const float tremolo =
            pow2_approx((FM_AMP_MOD_SENSITIVITY[p.amp_mod_sensitivity & 3u] * lfo_amp_mod_ - 1.0f) * 6.4f);
        target[k] = pow2_approx(log_level_[k] * (1.0f - tremolo) - 14.0f);
    }
    render_operators(bus0.first(n), frequency, target);
}

void FmVoice::render_operators(std::span<float> bus0, const std::array<float, 6>& frequency,
                               const std::array<float, 6>& target) noexcept {
    const std::size_t n = bus0.size();
    if (n == 0) return;
    const std::size_t algorithm = patch_.algorithm & 31u;
    const auto& row = FM_ALGORITHMS[algorithm];
    const FmRenderPlan& plan = FM_RENDER_PLANS[algorithm];
    const float feedback_scale =
        patch_.feedback == 0 ? 0.0f : static_cast<float>(1u << (patch_.feedback & 7u)) / 512.0f;

    std::array<FmOperatorRun, FM_OPERATOR_COUNT> run{};
    for (std::size_t k = 0; k < FM_OPERATOR_COUNT; ++k) {
        run[k].increment = sat_cast<std::uint32_t>(std::fmin(frequency[k], 0.5f) * PHASE_WORD);
        const float to = std::fmin(target[k], 4.0f);
        // The ramp starts from the amplitude the last block reached, which avoids a jump at the
        // block edge. The early return above keeps n from being zero here.
        run[k].amplitude_step = (to - operators_[k].amplitude) / static_cast<float>(n);
    }
    const std::array<float*, 3> bus = {bus0.data(), bus_[0].data(), bus_[1].data()};

    std::size_t begin = 0;
    for (std::size_t g = 0; g < plan.group_count; ++g) {
        const std::size_t end = plan.group_end[g];
        // A group finishes the whole block before the next one starts, so later groups read
        // completed buses. Inside a group the operators advance together sample by sample, which
        // lets feedback pass between them.
        for (std::size_t i = 0; i < n; ++i) {
            for (std::size_t k = begin; k < end; ++k) {
                const std::uint8_t routing = row[k];
                const unsigned source = fm_source(routing);
                float pm = 0.0f;
                if (source == FM_SOURCE_FEEDBACK) {
                    pm = feedback_scale * (feedback_history_[0] + feedback_history_[1]);
                } else if (source != 0) {
                    pm = bus[source][i];
                }
                const float y = fm_operator_sample(operators_[k], run[k], pm);
                if (fm_feeds_back(routing)) {
                    feedback_history_[1] = feedback_history_[0];
                    feedback_history_[0] = y;
                }
                float& destination = bus[std::min(fm_destination(routing), 2u)][i];
                // Writing without adding replaces what a bus held, so buses 1 and 2 are not
                // cleared between blocks.
                destination = fm_adds(routing) ? destination + y : y;
            }
        }
        begin = end;
    }
}

}  // namespace quill::treska
