// The demo song: the finished tutorial project with an optional intro pattern in
// front and the VERSE rows played twice.
#pragma once

#include <array>
#include <cstdint>
#include <span>

#include "model/pattern.hpp"
#include "model/project.hpp"

namespace quill {

// What an intro pattern starts from: the main beat (A01 of the tutorial song) or
// the intro/outro beat without snare and bass (its A04).
enum class IntroStart : std::uint8_t { MainBeat, IntroBeat };

// One intro version: its starting pattern, how often the intro row plays, and the
// changes that make the intro (`main` is the main beat, for the parts it lends).
struct IntroVersion {
    IntroStart start;
    std::uint8_t count;
    void (*make)(Pattern& intro, const Pattern& main);
};

// Intro versions 1 to 5 (element v - 1); version 0 and versions above 5 have no
// intro pattern.
extern const std::array<IntroVersion, 5> INTROS;

// The demo song with intro version `intro`. With intro 1-5 the intro pattern is
// A01 and opens song 1, the tutorial's patterns move up to A02..A05 and the
// working pattern is the intro; every VERSE row of song 1 plays twice.
// Thread: UI
Project build_demo_song(std::uint8_t intro);

// The LEAD melody (track 10): its delay and reverb sends and pan, and ten notes
// between steps 3 and 31. Tracks or steps the list does not have are skipped.
void add_lead_melody(std::span<Track> tracks);

}  // namespace quill
