#include "factory_library/fx_recipes.hpp"

#include <cmath>

#include "factory_library/synth_parts.hpp"

namespace quill {

namespace {

using synth::decay;
using synth::Pass;

// `from` at u = 0 to `to` at u = 1, evenly in octaves.
double glide(double from, double to, double u) { return from * std::pow(to / from, u); }

}  // namespace

LibrarySound rising_sweep() {
    // Noise through a resonant band that climbs from 180 Hz to 8 kHz, with a
    // sine that climbs four octaves beneath it, growing louder to the end.
    // Each channel has its own noise, so the riser is wide.
    constexpr double SECONDS = 2.0;
    LibrarySound out = blank_sound(SECONDS, true);
    const std::size_t n = out.frames();
    synth::Noise noise_l(0x5fee0020u);
    synth::Noise noise_r(0x5fee0021u);
    SvfStage band_l{};
    SvfStage band_r{};
    synth::Phase tone{};
    for (std::size_t i = 0; i < n; ++i) {
        const double u = library_time(i) / SECONDS;
        const double centre = glide(180.0, 8000.0, u);
        synth::tune_filter(band_l, Pass::Band, centre, 2.0);
        synth::tune_filter(band_r, Pass::Band, centre, 2.0);
        // A band of fixed Q passes more noise the higher it sits: even that out, so
        // the rise is the level curve's alone and the start is already heard when a
        // track plays only its first fraction of a second.
        const double band_gain = 3.0 * std::pow(1000.0 / centre, 0.25);
        const double level = 0.3 + 0.7 * std::pow(u, 1.5);
        const double sine = 0.25 * tone.sine(glide(110.0, 1760.0, u));
        out.left[i] = static_cast<float>(level * (band_gain * band_l.process(noise_l.next()) + sine));
        out.right[i] = static_cast<float>(level * (band_gain * band_r.process(noise_r.next()) + sine));
    }
    return out;
}

LibrarySound laser_zap() {
    // A tone that dives from about 3.3 kHz to 150 Hz in a tenth of a second,
    // its own second partial modulating it for a buzzing edge.
    LibrarySound out = blank_sound(0.45);
    const std::size_t n = out.frames();
    synth::Phase carrier{};
    synth::Phase modulator{};
    for (std::size_t i = 0; i < n; ++i) {
        const double t = library_time(i);
        const double hz = 150.0 + 3200.0 * decay(t, 0.045);
        const double index = 1.5 * decay(t, 0.08);
        const double mod = index * modulator.sine(2.01 * hz);
        const double x = std::sin(synth::TWO_PI * carrier.advance(hz) + mod);
        out.left[i] = static_cast<float>(decay(t, 0.065) * std::tanh(2.5 * x));
    }
    return out;
}

LibrarySound noise_burst() {
    // White noise with the extremes softened, falling away in half a second.
    LibrarySound out = blank_sound(0.6);
    const std::size_t n = out.frames();
    synth::Noise noise(0x0b5e0022u);
    SvfStage top = synth::make_filter(Pass::Low, 14000.0);
    SvfStage bottom = synth::make_filter(Pass::High, 100.0);
    for (std::size_t i = 0; i < n; ++i) {
        const double t = library_time(i);
        const double env = synth::strike(t, 0.0, 0.002, 0.085);
        out.left[i] = static_cast<float>(env * bottom.process(top.process(noise.next())));
    }
    return out;
}

}  // namespace quill
