// Random normalised projects for round trips and corrupt-input tests: every
// field set, texts with quotes, backslashes, control and non-ASCII characters.
#pragma once

#include <random>
#include <string>

#include "model/project.hpp"
#include "params/counts.hpp"

namespace quill::testing {

// Builds a Project from one seeded generator. make() sets the project's own fields and hands
// tracks, patterns, samples and presets to the private helpers, which draw from the same rng_,
// then normalises the result. Each draw moves the generator on, so adding, removing or reordering
// one changes what a seed gives from that point. The standard fixes the numbers of mt19937 but not
// those of the distributions, so a seed repeats a project within one standard library, not across
// all of them.
class RandomProjectMaker {
public:
    explicit RandomProjectMaker(std::uint32_t seed) : rng_(seed) {}

    Project make() {
        Project p = Project::create();
        p.bpm = real(30.0f, 300.0f);
        p.swing = static_cast<std::int16_t>(num(50, 80));
        p.length = static_cast<std::uint64_t>(num(1, 128));
        p.master = static_cast<std::int16_t>(num(0, 127));
        for (Track& t : p.tracks) fill_track(t);
        // The count is drawn once in the loop header; a draw in the condition would change the
        // limit on each pass.
        for (int i = 0, n = num(0, 6); i < n; ++i) p.samples.push_back(maybe_sample());
        // About one pattern in four is filled, and edit() is called only for those, so most slots
        // stay as create() left them.
        for (std::size_t i = 0; i < p.patterns.size(); ++i)
            if (chance(4)) fill_pattern(p.patterns.edit(i));
        p.current = static_cast<std::uint64_t>(num(0, 127));
        p.metro = {chance(2), static_cast<std::int16_t>(num(0, 127)), 3, 8, 2};
        p.kb = {static_cast<std::uint8_t>(num(0, 35)), static_cast<std::int16_t>(num(0, 11)), chance(2)};
        p.quant.trk[3] = 127;
        p.euc[2] = {true, 5, 3, -2, 4, 1, 2};
        p.setup.per_track = chance(2);
        p.setup.tlen[15] = 64;
        // The song is picked at random and may be song 0, which then also gets the name and tempo
        // below. One row sets its fields and the other is a default row.
        p.songs[num(0, 15)].rows = {Row{1, 2, 3, 64, real(30.0f, 300.0f), 5, std::int16_t{60}}, Row{}};
        p.songs[0].name = text();
        p.songs[0].bpm = 98.5f;
        p.song = static_cast<std::uint64_t>(num(0, 15));
        for (auto& slot : p.pool)
            if (chance(8)) slot = preset();
        p.name = text();
        p.protected_ = chance(2);
        p.pname = text();
        if (chance(2)) p.kit_slot = static_cast<std::uint16_t>(num(0, 1023));
        p.ptn_tempo = chance(2);
        if (chance(2)) p.pbpm = real(30.0f, 300.0f);
        if (chance(2)) p.pswing = static_cast<std::int16_t>(num(50, 80));
        // Has to stay last, because a field set after it would not be normalised.
        p.normalize();
        return p;
    }

private:
    // Both ends are included, so an index draw needs the size minus one as its upper bound, and lo
    // must not exceed hi.
    int num(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng_); }
    // True about once in one_in draws: chance(4) holds when a draw from 1 to 4 gives 1. The
    // argument must be at least 1.
    bool chance(int one_in) { return num(1, one_in) == 1; }
    float real(float lo, float hi) { return std::uniform_real_distribution<float>(lo, hi)(rng_); }

    std::string text() {
        // Each piece is complete UTF-8 by itself, so any joining of them is valid UTF-8 too.
        static const char* const PARTS[] = {"KICK", "a\"b", "c\\d", "\xC3\xA9t\xC3\xA9", "\t\n", "\x01", "/", "\xF0\x9F\x8E\xB5", " "};
        std::string s;
        // Eight is the last index of the nine pieces and must follow the array if it changes. No
        // pass at all gives an empty text.
        for (int i = 0, n = num(0, 3); i < n; ++i) s += PARTS[num(0, 8)];
        return s;
    }

    std::optional<SampleRef> maybe_sample() {
        if (chance(3)) return std::nullopt;
        return SampleRef{text(), chance(2) ? "factory:Drums/Kick " + text() : "/tmp/" + text() + ".wav"};
    }

    std::vector<Slice> slices() {
        std::vector<Slice> out;
        // The end is the largest 32-bit unsigned value, so a reader or writer that goes through a
        // signed 32-bit number would show up.
        for (int i = 0, n = num(0, 2); i < n; ++i)
            out.push_back({static_cast<std::uint32_t>(num(0, 1000)), 4294967295u, static_cast<std::uint32_t>(num(0, 9))});
        return out;
    }

    void fill_track(Track& t) {
        t.name = text();
        t.machine = static_cast<Machine>(num(0, 7));
        for (auto& v : t.values)
            if (chance(10)) v = static_cast<std::int16_t>(num(-32768, 32767));
        t.level = static_cast<std::int16_t>(num(0, 127));
        t.muted = chance(3);
        // The same step can be drawn twice; the later pass then overwrites its flags and micro and
        // calls set_lock on it again.
        for (int i = 0, n = num(0, 12); i < n; ++i) {
            Trig& trig = t.steps[static_cast<std::size_t>(num(0, 127))];
            trig.on = chance(2);
            trig.lock_trig = chance(4);
            for (int k = 0, m = num(0, 6); k < m; ++k)
                trig.set_lock(static_cast<std::uint8_t>(num(0, 255)), static_cast<std::int16_t>(num(-32768, 32767)));
            trig.micro = static_cast<std::int8_t>(num(-23, 23));
            if (chance(3)) trig.preset = static_cast<std::uint8_t>(num(0, 127));
        }
        t.slices = slices();
    }

    void fill_pattern(Pattern& p) {
        for (Track& t : p.tracks)
            if (chance(4)) fill_track(t);
        p.length = static_cast<std::uint64_t>(num(1, 128));
        p.fx[static_cast<std::size_t>(num(0, 55))] = static_cast<std::int16_t>(num(0, 127));
        p.name = text();
        if (chance(2)) p.kit_slot = static_cast<std::uint16_t>(num(0, 1023));
        if (chance(2)) p.bpm = real(30.0f, 300.0f);
        if (chance(2)) p.swing = static_cast<std::int16_t>(num(50, 80));
    }

    Preset preset() {
        Preset p;
        p.name = text();
        p.machine = static_cast<Machine>(num(0, 7));
        // The length runs from none to PARAM_COUNT, so empty and short value lists occur as well
        // as full ones.
        p.values.assign(static_cast<std::size_t>(num(0, PARAM_COUNT)), std::int16_t{7});
        p.sample = maybe_sample();
        if (chance(2)) p.tags = {text(), "DRUM"};
        p.slices = slices();
        p.protected_ = chance(2);
        return p;
    }

    std::mt19937 rng_;
};

inline Project random_project(std::uint32_t seed) { return RandomProjectMaker(seed).make(); }

}  // namespace quill::testing
