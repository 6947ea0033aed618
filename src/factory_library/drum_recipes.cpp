#include "factory_library/drum_recipes.hpp"

#include <array>
#include <cmath>

#include "factory_library/synth_parts.hpp"

namespace quill {

namespace {

using synth::decay;
using synth::Pass;

// A sine whose pitch falls from `hz + drop` towards `hz` with time constant
// `drop_tau`, fading with time constant `tau` after `hold` seconds.
struct FallingSine {
    double hz, drop, drop_tau, hold, tau;
    synth::Phase phase{};
    double next(double t) noexcept {
        const double f = hz + drop * decay(t, drop_tau);
        const double level = t < hold ? 1.0 : decay(t - hold, tau);
        return level * phase.sine(f);
    }
};

// Snare body: two drum-head modes with a short pitch fall, and the wires as
// band-limited noise with a sharp snap on top.
struct SnareVoice {
    double tone_hz;       // lower head mode; the upper one is 1.78 times higher
    double tone_level;
    double tone_tau;
    double wire_low_hz;   // high-pass of the wires
    double wire_high_hz;  // low-pass of the wires
    double wire_tau;
    double snap_level;
    double seconds;
};

LibrarySound snare(const SnareVoice& v, std::uint32_t seed) {
    LibrarySound out = blank_sound(v.seconds);
    const std::size_t n = out.frames();
    synth::Noise noise(seed);
    FallingSine low{v.tone_hz, 0.4 * v.tone_hz, 0.012, 0.0, v.tone_tau};
    FallingSine high{1.78 * v.tone_hz, 0.3 * v.tone_hz, 0.010, 0.0, 0.7 * v.tone_tau};
    SvfStage wire_hp = synth::make_filter(Pass::High, v.wire_low_hz);
    SvfStage wire_lp = synth::make_filter(Pass::Low, v.wire_high_hz);
    SvfStage snap_bp = synth::make_filter(Pass::Band, 4200.0, 1.2);
    for (std::size_t i = 0; i < n; ++i) {
        const double t = library_time(i);
        const float white = noise.next();
        const double tone = v.tone_level * (0.75 * low.next(t) + 0.4 * high.next(t));
        const double wires = wire_lp.process(wire_hp.process(white)) * decay(t, v.wire_tau);
        const double snap = v.snap_level * snap_bp.process(white) * decay(t, 0.005);
        out.left[i] = static_cast<float>(tone + 1.1 * wires + snap);
    }
    return out;
}

}  // namespace

LibrarySound round_kick() {
    LibrarySound out = blank_sound(0.9);
    const std::size_t n = out.frames();
    // The body starts near 230 Hz and settles at 47 Hz within a few
    // hundredths of a second: the pitch drop that makes the thump.
    synth::Phase body{};
    synth::Noise noise(0x4b1c0001u);
    SvfStage click_lp = synth::make_filter(Pass::Low, 3500.0);
    for (std::size_t i = 0; i < n; ++i) {
        const double t = library_time(i);
        const double f = 47.0 + 120.0 * decay(t, 0.032) + 60.0 * decay(t, 0.004);
        const double level = t < 0.04 ? 1.0 : decay(t - 0.04, 0.13);
        const double thump = level * body.sine(f);
        const double click = 0.12 * click_lp.process(noise.next()) * decay(t, 0.0015);
        // A soft saturation rounds the body and adds a little harmonic weight.
        out.left[i] = static_cast<float>(std::tanh(1.8 * (thump + click)) / std::tanh(1.8));
    }
    return out;
}

LibrarySound tight_snare() {
    return snare({.tone_hz = 182.0,
                  .tone_level = 0.8,
                  .tone_tau = 0.05,
                  .wire_low_hz = 1800.0,
                  .wire_high_hz = 9500.0,
                  .wire_tau = 0.07,
                  .snap_level = 0.6,
                  .seconds = 0.5},
                 0x5d0e0002u);
}

LibrarySound ghost_snare() {
    // A soft stroke: less head, darker wires, hardly any snap.
    return snare({.tone_hz = 196.0,
                  .tone_level = 0.35,
                  .tone_tau = 0.035,
                  .wire_low_hz = 1200.0,
                  .wire_high_hz = 6000.0,
                  .wire_tau = 0.05,
                  .snap_level = 0.1,
                  .seconds = 0.35},
                 0x6a050003u);
}

LibrarySound low_tom() {
    LibrarySound out = blank_sound(1.2);
    const std::size_t n = out.frames();
    FallingSine head{98.0, 34.0, 0.06, 0.0, 0.17};
    FallingSine overtone{155.0, 40.0, 0.04, 0.0, 0.07};
    synth::Noise noise(0x70a40004u);
    SvfStage stick = synth::make_filter(Pass::Band, 900.0, 1.5);
    for (std::size_t i = 0; i < n; ++i) {
        const double t = library_time(i);
        const double hit = 0.35 * stick.process(noise.next()) * decay(t, 0.008);
        out.left[i] = static_cast<float>(head.next(t) + 0.25 * overtone.next(t) + hit);
    }
    return out;
}

LibrarySound wide_clap() {
    // Four hands a few milliseconds apart, then the room. The two channels
    // hear the hands at slightly different times and through their own noise.
    constexpr std::array<double, 4> LEFT_HANDS{0.0, 0.0095, 0.0205, 0.0310};
    constexpr std::array<double, 4> RIGHT_HANDS{0.0, 0.0110, 0.0190, 0.0318};
    constexpr std::array<double, 4> LEVELS{1.0, 0.95, 0.85, 1.0};
    LibrarySound out = blank_sound(0.85, true);
    const std::size_t n = out.frames();
    auto channel = [&](std::vector<float>& dst, const std::array<double, 4>& hands, std::uint32_t seed) {
        synth::Noise noise(seed);
        SvfStage body = synth::make_filter(Pass::Band, 1150.0, 1.3);
        SvfStage low_cut = synth::make_filter(Pass::High, 500.0);
        for (std::size_t i = 0; i < n; ++i) {
            const double t = library_time(i);
            double env = 0.0;
            for (std::size_t h = 0; h < hands.size(); ++h)
                env += LEVELS[h] * synth::strike(t, hands[h], 0.0003, 0.005);
            env += 0.45 * synth::strike(t, hands.back(), 0.004, 0.11);
            dst[i] = static_cast<float>(env * low_cut.process(body.process(noise.next())));
        }
    };
    channel(out.left, LEFT_HANDS, 0xc1a90005u);
    channel(out.right, RIGHT_HANDS, 0xc1a90006u);
    return out;
}

LibrarySound wood_block() {
    // A hollow block: three resonant modes struck once, the highest dying first.
    constexpr std::array<double, 3> MODES_HZ{870.0, 2350.0, 4180.0};
    constexpr std::array<double, 3> LEVELS{1.0, 0.45, 0.2};
    constexpr std::array<double, 3> TAUS{0.03, 0.015, 0.008};
    LibrarySound out = blank_sound(0.25);
    const std::size_t n = out.frames();
    std::array<synth::Phase, 3> modes{};
    synth::Noise noise(0x300d0007u);
    SvfStage knock = synth::make_filter(Pass::Band, 3000.0, 1.0);
    for (std::size_t i = 0; i < n; ++i) {
        const double t = library_time(i);
        double x = 0.25 * knock.process(noise.next()) * decay(t, 0.0015);
        for (std::size_t m = 0; m < modes.size(); ++m)
            x += LEVELS[m] * decay(t, TAUS[m]) * modes[m].sine(MODES_HZ[m]);
        out.left[i] = static_cast<float>(x);
    }
    return out;
}

LibrarySound shaker() {
    // One swish of beads: bright noise that swells for 18 ms and falls away,
    // with a grainy flutter from a slow random level.
    LibrarySound out = blank_sound(0.26);
    const std::size_t n = out.frames();
    synth::Noise noise(0x5ea40008u);
    synth::Noise grains(0x5ea40009u);
    SvfStage low_cut = synth::make_filter(Pass::High, 4500.0);
    SvfStage body = synth::make_filter(Pass::Band, 8000.0, 0.8);
    SvfStage flutter = synth::make_filter(Pass::Low, 300.0);
    for (std::size_t i = 0; i < n; ++i) {
        const double t = library_time(i);
        const double swell = t < 0.018 ? std::pow(t / 0.018, 2.0) : decay(t - 0.018, 0.035);
        const double grain = 0.65 + 2.0 * std::fabs(flutter.process(grains.next()));
        const double x = body.process(low_cut.process(noise.next()));
        out.left[i] = static_cast<float>(swell * grain * x);
    }
    return out;
}

}  // namespace quill
