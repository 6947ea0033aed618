#include "factory_library/tonal_recipes.hpp"

#include <array>
#include <cmath>

#include "factory_library/synth_parts.hpp"

namespace quill {

namespace {

using synth::decay;
using synth::smooth_rise;

// Attack, a slow fall while held, and a release over the last `release`
// seconds of a note `length` seconds long.
double held_note(double t, double length, double attack, double fall_tau, double release) {
    return smooth_rise(t, 0.0, attack) * decay(t, fall_tau) * (1.0 - smooth_rise(t, length - release, release));
}

}  // namespace

LibrarySound sub_bass() {
    constexpr double SECONDS = 1.5;
    const double hz = synth::note_hz(SUB_BASS_NOTE);
    LibrarySound out = blank_sound(SECONDS);
    const std::size_t n = out.frames();
    synth::Phase fundamental{};
    synth::Phase octave{};
    for (std::size_t i = 0; i < n; ++i) {
        const double t = library_time(i);
        // A sine, gently saturated, with a little of the octave so that the
        // note is heard on small speakers too.
        const double x = std::tanh(1.4 * fundamental.sine(hz)) / std::tanh(1.4) + 0.12 * octave.sine(2.0 * hz);
        out.left[i] = static_cast<float>(held_note(t, SECONDS, 0.006, 2.5, 0.25) * x);
    }
    return out;
}

LibrarySound saw_lead() {
    constexpr double SECONDS = 1.5;
    const double hz = synth::note_hz(SAW_LEAD_NOTE);
    LibrarySound out = blank_sound(SECONDS);
    const std::size_t n = out.frames();
    synth::Saw saw{};
    synth::Saw upper{};
    SvfStage filter{};
    for (std::size_t i = 0; i < n; ++i) {
        const double t = library_time(i);
        // The filter opens at the attack and settles lower: a bright start
        // that mellows while the note is held.
        const double cutoff = 2600.0 + 4400.0 * decay(t, 0.25);
        synth::tune_filter(filter, synth::Pass::Low, cutoff, 1.2);
        const double x = saw.next(hz) + 0.2 * upper.next(2.0 * hz);
        const double level = 0.85 + 0.15 * decay(t, 0.3);
        out.left[i] = static_cast<float>(level * held_note(t, SECONDS, 0.008, 8.0, 0.2) *
                                         filter.process(static_cast<float>(x)));
    }
    return out;
}

LibrarySound minor_chord() {
    // Three struck tones, an electric piano of sorts: each note's harmonics
    // fall away faster the higher they are, and a faint bell-like tine
    // marks the attack.
    constexpr double SECONDS = 2.0;
    constexpr std::size_t HARMONICS = 6;
    constexpr std::array<double, HARMONICS> LEVELS{1.0, 0.45, 0.2, 0.1, 0.05, 0.03};
    LibrarySound out = blank_sound(SECONDS);
    const std::size_t n = out.frames();
    std::array<std::array<synth::Phase, HARMONICS + 1>, 3> phases{};
    for (std::size_t i = 0; i < n; ++i) {
        const double t = library_time(i);
        double x = 0.0;
        for (std::size_t v = 0; v < 3; ++v) {
            const double hz = synth::note_hz(MINOR_CHORD_NOTES[v]);
            for (std::size_t h = 0; h < HARMONICS; ++h) {
                const double tau = 1.6 / (1.0 + 0.8 * double(h));
                x += LEVELS[h] * decay(t, tau) * phases[v][h].sine(hz * double(h + 1));
            }
            x += 0.06 * decay(t, 0.02) * phases[v][HARMONICS].sine(hz * 7.1);
        }
        out.left[i] = static_cast<float>(held_note(t, SECONDS, 0.003, 30.0, 0.3) * x);
    }
    return out;
}

}  // namespace quill
