// Each episode's changes as one function, applied in episode order.
#include "series/series_project.hpp"

#include <array>
#include <cassert>

#include "params/param_defs.hpp"
#include "series/step_edits.hpp"

namespace quill {
namespace {

using namespace kit_track;


// Episode 2: the demo's beat is cleared and a first beat is set.
void first_beat(Project& p) {
    for (Track& t : p.tracks)
        for (Trig& trig : t.steps) trig = Trig{};
    trig_on(p.tracks, KICK, {1, 5, 9, 13});
    trig_on(p.tracks, SNARE, {5, 13});
    trig_on(p.tracks, HAT_1, {3, 7, 11, 15});
}

// Episode 3: the bass gets a darker, resonant filter.
void shape_sounds(Project& p) {
    set_value(p.tracks, BASS, pid::FREQ, 70);
    set_value(p.tracks, BASS, pid::RESO, 50);
}

// Episode 4: a bass line and two chords.
void bass_and_chords(Project& p) {
    trig_on(p.tracks, BASS, {1, 4, 7, 11});
    trig_on_locked(p.tracks, BASS, {7}, pid::NOTE, 63);
    trig_on(p.tracks, CHORD, {1, 7});
}

// Episode 5: a second bar that repeats the first with a varied ending.
void make_it_move(Project& p) {
    p.length = 32;
    for (Track& t : p.tracks) copy_steps(t, 17, t, 1, 16);
    empty_steps(p.tracks, HAT_1, 31, 31);
    trig_on(p.tracks, HAT_2, {31});
    trig_on_locked(p.tracks, BASS, {31}, pid::NOTE, 55);
    trig_on_locked(p.tracks, HAT_1, {32}, pid::PROB, 50);
}

// Episode 6: sends, panning, overdrive, the effects and swing.
void space_and_mix(Project& p) {
    set_value(p.tracks, SNARE, pid::REV, 45);
    set_value(p.tracks, HAT_1, pid::REV, 12);
    set_value(p.tracks, HAT_1, pid::PAN, 12);
    set_value(p.tracks, HAT_2, pid::PAN, 20);
    set_value(p.tracks, CHORD, pid::DEL, 55);
    set_value(p.tracks, CHORD, pid::REV, 35);
    set_value(p.tracks, CHORD, pid::PAN, -12);
    set_value(p.tracks, BASS, pid::OVER, 25);
    p.fx[0] = 24;   // delay TIME
    p.fx[3] = 45;   // delay FDBK
    p.fx[10] = 70;  // reverb DEC
    p.swing = 54;
}

// Episode 7: A01 gets the fill; A02 and A03 are chorus variations, A04 the beat
// without snare and bass.
void more_patterns(Project& p) {
    p.store_pattern();
    const Pattern p1 = p.patterns[0];

    Pattern p2 = p1;
    for (std::size_t t : {BASS, CHORD, GHOST}) set_value(p2.tracks, t, pid::TUNE, 5);
    set_value(p2.tracks, GHOST, pid::LEN, 16);
    trig_on(p2.tracks, GHOST, {1});
    trig_on(p2.tracks, HAT_2, {15});

    Pattern p3 = p2;
    set_value(p3.tracks, BASS, pid::TUNE, -5);
    set_value(p3.tracks, CHORD, pid::TUNE, 7);
    set_value(p3.tracks, GHOST, pid::TUNE, 7);

    Pattern p4 = p1;
    empty_steps(p4.tracks, SNARE, 1, STEP_COUNT);
    empty_steps(p4.tracks, BASS, 1, STEP_COUNT);

    add_snare_fill(p.tracks);
    add_snare_fill(p3.tracks);

    p.store_pattern();
    p.patterns.set(1, std::move(p2));
    p.patterns.set(2, std::move(p3));
    p.patterns.set(3, std::move(p4));
}

struct SongRow {
    std::uint8_t label;    // ROW_LABELS index
    std::uint16_t pattern;
    std::uint8_t count;
    std::uint16_t mutes;   // added to the pattern's own mutes
};

constexpr std::uint8_t INTRO = 1, VERSE = 2, CHORUS = 3, BREAK = 5, OUTRO = 11;

constexpr std::array<SongRow, 9> SONG_ROWS{{
    {INTRO, 3, 2, 0},
    {VERSE, 0, 4, 0},
    {CHORUS, 1, 2, 0},
    {CHORUS, 2, 2, 0},
    {VERSE, 0, 4, 0},
    {BREAK, 0, 1, 0x0101},  // KICK and BASS rest
    {CHORUS, 1, 2, 0},
    {CHORUS, 2, 2, 0},
    {OUTRO, 3, 2, 0},
}};

// Episode 8: song 1 arranges the four patterns and stops at its end.
void make_the_song(Project& p) {
    Song& song = p.songs[0];
    song.rows.clear();
    for (const SongRow& r : SONG_ROWS) {
        Row row;
        row.label = r.label;
        row.pattern = r.pattern;
        row.count = r.count;
        row.for_pattern(p.patterns[r.pattern]);
        row.mutes = static_cast<std::uint16_t>(row.mutes | r.mutes);
        song.rows.push_back(row);
    }
    song.end_loop = false;
    p.song = 0;
}

}  // namespace

void add_snare_fill(std::span<Track> tracks) {
    trig_on_locked(tracks, SNARE, {30, 31, 32}, pid::COND, TRIG_COND_LAST);
}

Project build_series_project(std::uint8_t stage) {
    Project p = Project::demo();
    if (stage < 2) return p;
    // The stored patterns the later episodes fill in are those of a normalised project.
    assert(p.patterns.size() == PATTERN_COUNT && p.current == 0 && "the demo project is normalised");

    first_beat(p);
    if (stage >= 3) shape_sounds(p);
    if (stage >= 4) bass_and_chords(p);
    if (stage >= 5) make_it_move(p);
    if (stage >= 6) space_and_mix(p);
    if (stage >= 7) more_patterns(p);
    if (stage >= 8) make_the_song(p);
    p.normalize();
    return p;
}

}  // namespace quill
