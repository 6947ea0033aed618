// The factory sample library: one synthesised sample for every sound of the
// demo kit, row for row, with the recipe that makes it and how it is finished.
#pragma once

#include <array>
#include <string_view>

#include "factory_library/drum_recipes.hpp"
#include "factory_library/finishing.hpp"
#include "factory_library/fx_recipes.hpp"
#include "factory_library/metal_recipes.hpp"
#include "factory_library/tonal_recipes.hpp"
#include "model/demo.hpp"

namespace quill {

// One row of the library table. The two texts are views that own nothing, so the characters they
// point at must outlive the row and whatever copies the views, such as the writer's report.
struct LibrarySample {
    // Decides the file's place on disk, goes into the stamp's hash and forms the reference on the
    // listing page, so changing it affects all three.
    std::string_view path;         // inside the library, "/"-separated, no ".wav"
    std::string_view description;  // one sentence for the listing page
    // Takes no arguments: length, channels and noise seeds are fixed inside the recipe. It is
    // called without a null test, so a row must name one.
    LibrarySound (*recipe)();
    Finish finish;
};

namespace library_finish {
// The 0.5 ms fade-in is only 24 frames at 48 kHz, which leaves a drum's attack nearly whole; the
// fade-out is 480 frames.
inline constexpr Finish DRUM{-1.0, 0.0005, 0.01};
// The same fades as DRUM, with the peak 1 dB lower.
inline constexpr Finish SOFT_DRUM{-2.0, 0.0005, 0.01};
// Longer fades than the drums have, 96 frames in and 960 out.
inline constexpr Finish TONAL{-1.5, 0.002, 0.02};
}  // namespace library_finish

// Row i must describe DEMO_KIT[i], because the listing page takes the track name from the kit by
// the same index. The array's size comes from the kit: a surplus row does not compile, but a kit
// that grows without a new row here leaves an entry with a null recipe. Row order also feeds the
// stamp, so moving rows changes it even when the files stay the same.
inline constexpr std::array<LibrarySample, DEMO_KIT.size()> LIBRARY_SAMPLES{{
    {DEMO_KIT[0].path,
     "Kick drum: a sine body that falls from about 230 Hz to 47 Hz, softly saturated, with a faint click.",
     round_kick, library_finish::DRUM},
    {DEMO_KIT[1].path,
     "Snare drum: two head tones near 180 and 325 Hz under short, bright wire noise and a crisp snap.",
     tight_snare, library_finish::DRUM},
    {DEMO_KIT[2].path, "Low tom: a head tone that settles at 98 Hz, an overtone and a soft stick attack.",
     low_tom, {-1.5, 0.0005, 0.01}},
    {DEMO_KIT[3].path,
     "Hand clap in stereo: four quick bursts, timed a little differently left and right, and a short room tail.",
     wide_clap, {-1.5, 0.0005, 0.01}},
    {DEMO_KIT[4].path, "Wood block: a short, hollow knock of three resonant modes from 870 Hz up.", wood_block,
     library_finish::SOFT_DRUM},
    {DEMO_KIT[5].path, "Closed hi-hat: metallic partials and noise above 7 kHz, gone in a fifth of a second.",
     closed_hat, library_finish::SOFT_DRUM},
    {DEMO_KIT[6].path, "Open hi-hat: the closed hat's metal left to ring for about a second.", open_hat,
     {-2.0, 0.0005, 0.05}},
    {DEMO_KIT[7].path, "Ride cymbal: a bell-like ping of inharmonic partials over a shimmering wash.",
     ride_cymbal, {-2.0, 0.0005, 0.25}},
    {DEMO_KIT[8].path,
     "Sub bass at C2 (65.4 Hz), heard as recorded at NOTE 60: a round sine with a touch of its octave.",
     sub_bass, library_finish::TONAL},
    {DEMO_KIT[9].path,
     "Lead at C4 (261.6 Hz), heard as recorded at NOTE 60: a sawtooth and its octave through a low-pass that "
     "closes after the attack.",
     saw_lead, {-2.0, 0.002, 0.02}},
    {DEMO_KIT[10].path,
     "C minor chord (C4, Eb4, G4), heard as recorded at NOTE 60: struck, electric-piano-like tones.",
     minor_chord, {-2.0, 0.002, 0.02}},
    {DEMO_KIT[11].path, "Ghost snare: a soft, dark stroke of the snare for the quiet notes in between.",
     ghost_snare, {-3.0, 0.0005, 0.01}},
    {DEMO_KIT[12].path, "Riser in stereo: a resonant band of noise and a sine that climb for two seconds.",
     rising_sweep, {-2.0, 0.05, 0.04}},
    {DEMO_KIT[13].path, "Shaker: one short swish of bright, grainy noise.", shaker, {-2.5, 0.0005, 0.01}},
    {DEMO_KIT[14].path, "Laser zap: a buzzing tone that dives from 3.3 kHz to 150 Hz.", laser_zap,
     {-2.0, 0.0005, 0.02}},
    {DEMO_KIT[15].path, "Noise burst: white noise with a quick attack that dies away in half a second.",
     noise_burst, {-2.0, 0.0005, 0.02}},
}};

// The sample as it goes into the library: its recipe, finished.
LibrarySound make_library_sample(const LibrarySample& sample);

}  // namespace quill
