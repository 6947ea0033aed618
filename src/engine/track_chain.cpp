#include "engine/track_chain.hpp"

#include <bit>
#include <cmath>
#include <cstdint>

#include "dsp/tanh_lanes.hpp"
#include "engine/envelopes.hpp"

namespace quill {

// Eight-lane vectors never cross a call: every function that takes or
// returns one is inlined.
#pragma GCC diagnostic ignored "-Wpsabi"

namespace {

constexpr std::size_t N = BLOCK_FRAMES;

void quantise(FxBuffer& x, float q) noexcept {
    for (std::size_t i = 0; i < N; ++i) x[i] = std::round(x[i] * q) / q;
}

// Sample-rate reduction: holds a frame for `hold` frames.
void reduce_rate(TrackVoice& v, float hold, FxBuffer& l, FxBuffer& r) noexcept {
    for (std::size_t i = 0; i < N; ++i) {
        v.srr_count += 1.0f;
        if (v.srr_count >= hold) {
            v.srr_count -= hold;
            v.srr_hold = {l[i], r[i]};
        } else {
            l[i] = v.srr_hold[0];
            r[i] = v.srr_hold[1];
        }
    }
}

// Eight frames at a time (tanh8 gives std::tanh's values), in 256-bit
// registers where the processor has them.
static_assert(N % 8 == 0);
QUILL_WIDE_LOOPS void overdrive(FxBuffer& x, const TrackMix& m) noexcept {
    for (std::size_t i = 0; i < N; i += 8) store8(x.data() + i, tanh8(m.drive * load8(x.data() + i)) / m.makeup);
}

void effects_before_filters(TrackVoice& v, const TrackMix& m, FxBuffer& l, FxBuffer& r) noexcept {
    if (m.quantum > 0.0f) quantise(l, m.quantum), quantise(r, m.quantum);
    if (m.hold > 0.0f && !m.srr_after) reduce_rate(v, m.hold, l, r);
    if (m.drive > 0.0f && !m.od_after) overdrive(l, m), overdrive(r, m);
}

void effects_after_filters(TrackVoice& v, const TrackMix& m, FxBuffer& l, FxBuffer& r) noexcept {
    if (m.hold > 0.0f && m.srr_after) reduce_rate(v, m.hold, l, r);
    if (m.drive > 0.0f && m.od_after) overdrive(l, m), overdrive(r, m);
}

void usb_taps(const FxBuffer& env, const TrackMix& m, const TrackTaps& taps, const FxBuffer& l,
              const FxBuffer& r, StereoBus& usb) noexcept {
    for (std::size_t i = 0; i < N; ++i) {
        const float ul = env[i] * l[i] * m.usb_gain * m.pan_l;
        const float ur = env[i] * r[i] * m.usb_gain * m.pan_r;
        if (taps.usb_left && taps.usb_right) {
            usb.l[i] = ul;
            usb.r[i] = ur;
        } else if (taps.usb_left) {
            usb.l[i] = (ul + ur) / 2.0f;
        } else {
            usb.r[i] = (ul + ur) / 2.0f;
        }
    }
}

void add_scaled(FxBuffer& to, float gain, const FxBuffer& x) noexcept {
    for (std::size_t i = 0; i < N; ++i) to[i] += gain * x[i];
}

void add(FxBuffer& to, const FxBuffer& x) noexcept {
    for (std::size_t i = 0; i < N; ++i) to[i] += x[i];
}

// Whether some value of either block is infinite or NaN. Only the exponent
// bits are looked at, with integer operations that vectorise: an exponent of
// all ones carries into bit 31 when one is added to it.
bool any_non_finite(const FxBuffer& a, const FxBuffer& b) noexcept {
    std::uint32_t carry = 0;
    for (std::size_t i = 0; i < N; ++i) {
        carry |= (std::bit_cast<std::uint32_t>(a[i]) & 0x7F800000u) + 0x00800000u;
        carry |= (std::bit_cast<std::uint32_t>(b[i]) & 0x7F800000u) + 0x00800000u;
    }
    return (carry & 0x80000000u) != 0;
}

// A track that made something no speaker can play (an unstable filter, a
// sample of huge values turned up): its block becomes silence and its filters
// and effects forget what they held, so that the shared buses, and with them
// every other track, stay clean.
void silence_block(TrackVoice& v, FxBuffer& l, FxBuffer& r, FxBuffer& ol, FxBuffer& or_,
                   DeferredSvf& defer) noexcept {
    l.fill(0.0f), r.fill(0.0f), ol.fill(0.0f), or_.fill(0.0f);
    v.filter_l.clear_signal();
    v.filter_r.clear_signal();
    defer.silence_input(v.filter_l);
    defer.silence_input(v.filter_r);
    v.base_width.clear_signal();
    v.srr_hold = {0.0f, 0.0f};
}

}  // namespace

void start_track_chain(TrackVoice& v, TrackBlock& b) noexcept {
    if (v.env_bypass) b.env.fill(1.0f);
    else advance_envelope(v.amp_env, N, b.env.data());
    effects_before_filters(v, b.mix, b.l, b.r);
}

// Where the processor has 256-bit registers, the block loops take eight
// frames to an instruction: the same IEEE operations on the same values.
QUILL_WIDE_LOOPS void finish_track_chain(TrackVoice& v, TrackBlock& b, MixBlock& out,
                                                                   DeferredSvf& defer) noexcept {
    const TrackMix& m = b.mix;
    const TrackTaps& taps = b.taps;
    FxBuffer& l = b.l;
    FxBuffer& r = b.r;
    const FxBuffer& env = b.env;
    effects_after_filters(v, m, l, r);

    // The track output o = e * g * x * pan.
    FxBuffer ol, or_;
    for (std::size_t i = 0; i < N; ++i) {
        ol[i] = env[i] * m.gain * l[i] * m.pan_l;
        or_[i] = env[i] * m.gain * r[i] * m.pan_r;
    }
    // A non-finite x makes o non-finite too (0 x inf is NaN).
    if (any_non_finite(ol, or_)) [[unlikely]]
        silence_block(v, l, r, ol, or_, defer);

    if (taps.usb_left || taps.usb_right) usb_taps(env, m, taps, l, r, out.usb_out);
    if (taps.to_main) add(taps.main_bus->l, ol), add(taps.main_bus->r, or_);
    add_scaled(out.sends.delay.l, m.del, ol);
    add_scaled(out.sends.delay.r, m.del, or_);
    add_scaled(out.sends.reverb.l, m.rev, ol);
    add_scaled(out.sends.reverb.r, m.rev, or_);
    add_scaled(out.sends.chorus.l, m.chr, ol);
    add_scaled(out.sends.chorus.r, m.chr, or_);
    if (taps.record) out.record_tap.l = ol, out.record_tap.r = or_;
    if (taps.sidechain) out.sidechain.l = ol, out.sidechain.r = or_;
}

}  // namespace quill
