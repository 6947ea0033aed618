// The MIDI machine as a timing probe: a MIDI track sends a note-on for every
// trig it plays, and the test notes the block in which it arrived. Each
// probed step locks its NOTE to its own index, so the note tells the step.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <vector>

#include "engine/engine_harness.hpp"

namespace quill::test {

inline constexpr std::uint64_t BLOCKS_PER_STEP = 250;  // 6000 frames at 120 BPM, 48 kHz

struct Hit {
    std::uint64_t block = 0;
    int track = 0;  // from the MIDI channel: track t sends on channel t + 1
    int step = 0;   // the note

    friend bool operator==(const Hit&, const Hit&) = default;
};

inline void PrintTo(const Hit& h, std::ostream* os) {
    *os << "{block " << h.block << ", track " << h.track << ", step " << h.step << '}';
}

// An empty pattern of `length` steps with 128 steps on every track.
inline std::unique_ptr<PlaySnapshot> probe_pattern(std::uint64_t length = 16,
                                                   std::uint64_t pattern = 0) {
    auto s = snapshot(pattern);
    s->length = length;
    for (auto& t : s->tracks) t.steps.resize(STEP_COUNT);
    return s;
}

// Track `t` becomes a probe with trigs on `steps`; `note_base` is added to
// the step index in the note (it tells patterns apart).
inline void probe_track(PlaySnapshot& s, std::size_t t, std::initializer_list<std::size_t> steps,
                        std::int16_t note_base = 0) {
    make_midi_track(s, t, std::int16_t(t + 1));
    for (std::size_t i : steps) {
        s.tracks[t].steps[i].on = true;
        s.tracks[t].steps[i].set_lock(pid::NOTE, std::int16_t(note_base + std::int16_t(i)));
    }
}

inline void probe_every_step(PlaySnapshot& s, std::size_t t, std::int16_t note_base = 0) {
    make_midi_track(s, t, std::int16_t(t + 1));
    for (std::size_t i = 0; i < STEP_COUNT; ++i) {
        s.tracks[t].steps[i].on = true;
        s.tracks[t].steps[i].set_lock(pid::NOTE, std::int16_t(note_base + std::int16_t(i)));
    }
}

// Runs blocks first..first+n-1 and collects the note-ons.
inline std::vector<Hit> run_blocks(Harness& h, std::uint64_t first, std::uint64_t n) {
    std::vector<Hit> hits;
    for (std::uint64_t b = first; b < first + n; ++b) {
        h.engine().process_block();
        for (const PackedMidi& m : h.midi())
            if ((m.byte(0) & 0xF0) == 0x90) hits.push_back({b, (m.byte(0) & 0x0F), m.byte(1)});
    }
    return hits;
}

// The hits of one track.
inline std::vector<Hit> of_track(const std::vector<Hit>& hits, int track) {
    std::vector<Hit> out;
    for (const Hit& h : hits)
        if (h.track == track) out.push_back(h);
    return out;
}

inline std::vector<int> steps_of(const std::vector<Hit>& hits) {
    std::vector<int> out;
    for (const Hit& h : hits) out.push_back(h.step);
    return out;
}

inline std::vector<std::uint64_t> blocks_of(const std::vector<Hit>& hits) {
    std::vector<std::uint64_t> out;
    for (const Hit& h : hits) out.push_back(h.block);
    return out;
}

}  // namespace quill::test
