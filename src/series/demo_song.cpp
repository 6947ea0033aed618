#include "series/demo_song.hpp"

#include <algorithm>
#include <cassert>

#include "params/param_defs.hpp"
#include "series/series_project.hpp"
#include "series/step_edits.hpp"

namespace quill {
namespace {

using namespace kit_track;

constexpr std::uint8_t LABEL_INTRO = 1, LABEL_VERSE = 2;
constexpr std::uint16_t INTRO_SLOT = 4;  // A05 while the intro is built
constexpr std::size_t ROTATED = 5;       // A01..A05 move round by one

void ghost_on_step(Pattern& i, std::size_t step) {
    set_value(i.tracks, GHOST, pid::LEN, 16);
    trig_on(i.tracks, GHOST, {step});
}

// Percussion, hats, noise and a tom run into the first bar.
void intro_busy(Pattern& i, const Pattern&) {
    trig_on(i.tracks, PERC, {4, 7, 10, 12, 15, 20, 23, 26, 28});
    trig_on(i.tracks, HAT_2, {15});
    trig_on_locked(i.tracks, HAT_1, {1, 5, 9, 13, 17, 21, 25, 29}, pid::VEL, 45);
    trig_on_locked(i.tracks, NOISE, {5, 13, 21, 29}, pid::VEL, 80);
    trig_on(i.tracks, KICK, {16, 27});
    constexpr std::int16_t TOM_NOTES[] = {60, 57, 55, 53};
    for (std::size_t k = 0; k < 4; ++k) {
        trig_on_locked(i.tracks, TOM, {29 + k}, pid::NOTE, TOM_NOTES[k]);
        trig_on_locked(i.tracks, TOM, {29 + k}, pid::COND, TRIG_COND_LAST);
    }
}

// The main beat's bass line and snare fill over the intro beat.
void intro_bass(Pattern& i, const Pattern& main) {
    if (BASS < i.tracks.size() && BASS < main.tracks.size()) i.tracks[BASS].steps = main.tracks[BASS].steps;
    ghost_on_step(i, 1);
    trig_on(i.tracks, HAT_2, {15});
    if (SNARE < i.tracks.size() && SNARE < main.tracks.size())
        copy_steps(i.tracks[SNARE], 30, main.tracks[SNARE], 30, 3);
}

// The lead melody over the intro beat.
void intro_lead(Pattern& i, const Pattern&) {
    add_lead_melody(i.tracks);
    trig_on(i.tracks, PERC, {4, 12, 20, 28});
    trig_on(i.tracks, HAT_2, {15});
}

// Four bars: the kick comes in on the second, the bass on the third.
void intro_long(Pattern& i, const Pattern& main) {
    i.length = 64;
    for (Track& t : i.tracks) copy_steps(t, 33, t, 1, 32);
    empty_steps(i.tracks, KICK, 1, 16);
    trig_on(i.tracks, PERC, {20, 28, 36, 44, 52, 60});
    if (BASS < i.tracks.size() && BASS < main.tracks.size())
        copy_steps(i.tracks[BASS], 33, main.tracks[BASS], 1, 32);
    ghost_on_step(i, 33);
    trig_on(i.tracks, HAT_2, {47});
    trig_on(i.tracks, SNARE, {53, 61, 62, 63, 64});
}

// The main beat with the lead melody.
void intro_main_lead(Pattern& i, const Pattern&) {
    add_lead_melody(i.tracks);
    trig_on(i.tracks, PERC, {4, 12, 20, 28});
    ghost_on_step(i, 1);
    trig_on(i.tracks, HAT_2, {15});
}

// Pattern indexes after the rotation: A01..A04 move up one, A05 becomes A01.
std::uint64_t rotated_index(std::uint64_t n) noexcept {
    if (n < ROTATED - 1) return n + 1;
    if (n == ROTATED - 1) return 0;
    return n;
}

// Puts intro version `v` in front of song 1 as pattern A01.
void add_intro(Project& p, const IntroVersion& v) {
    p.store_pattern();
    const Pattern main = p.patterns[0];
    Pattern intro = v.start == IntroStart::MainBeat ? main : p.patterns[3];
    v.make(intro, main);

    Row row;
    row.for_pattern(intro);
    row.pattern = INTRO_SLOT;
    row.label = LABEL_INTRO;
    row.count = v.count;
    p.patterns.set(INTRO_SLOT, std::move(intro));
    std::vector<Row>& rows = p.songs[0].rows;
    assert(!rows.empty() && "the tutorial song has rows");
    if (!rows.empty()) rows.front() = row;
    p.store_pattern();

    p.patterns.rotate(0, INTRO_SLOT, ROTATED);
    for (Song& song : p.songs)
        for (Row& r : song.rows) r.pattern = static_cast<std::uint16_t>(rotated_index(r.pattern));
    p.current = rotated_index(p.current);

    p.switch_pattern(0);
    p.normalize();
}

}  // namespace

const std::array<IntroVersion, 5> INTROS{{
    {IntroStart::IntroBeat, 2, intro_busy},
    {IntroStart::IntroBeat, 2, intro_bass},
    {IntroStart::IntroBeat, 2, intro_lead},
    {IntroStart::IntroBeat, 1, intro_long},
    {IntroStart::MainBeat, 2, intro_main_lead},
}};

void add_lead_melody(std::span<Track> tracks) {
    set_value(tracks, LEAD, pid::DEL, 45);
    set_value(tracks, LEAD, pid::REV, 25);
    set_value(tracks, LEAD, pid::PAN, 10);
    struct Note {
        std::size_t step;
        std::int16_t note;
    };
    constexpr Note MELODY[] = {{3, 67},  {5, 70},  {7, 72},  {11, 70}, {13, 67},
                               {19, 65}, {21, 67}, {23, 63}, {27, 62}, {31, 60}};
    for (const Note& n : MELODY) trig_on_locked(tracks, LEAD, {n.step}, pid::NOTE, n.note);
}

Project build_demo_song(std::uint8_t intro) {
    Project p = build_series_project(8);
    if (intro >= 1 && intro <= INTROS.size()) add_intro(p, INTROS[intro - 1]);
    for (Row& r : p.songs[0].rows)
        if (r.label == LABEL_VERSE) r.count = 2;
    return p;
}

}  // namespace quill
