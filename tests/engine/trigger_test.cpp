// Starting notes on sound machines: gate, pitch, sample ranges, legato,
// portamento, velocity, retrigs and the synthesis voice's trigger.
#include <gtest/gtest.h>

#include <cmath>
#include <variant>

#include "dsp/lfo.hpp"
#include "engine/envelopes.hpp"
#include "engine/sequencer_probe.hpp"
#include "slices/slicing.hpp"

namespace quill {
namespace {

using test::BLOCKS_PER_STEP;
using test::Harness;
using test::HARNESS_RATE;
using test::probe_pattern;
using test::sample_of;

// Track 0 plays `machine` with a sample of `frames` frames in slot 1.
std::unique_ptr<PlaySnapshot> sound_pattern(Machine machine, std::size_t frames = 4800) {
    auto s = probe_pattern();
    s->samples.push_back(sample_of(frames));
    s->tracks[0].machine = machine;
    s->tracks[0].values[pid::SAMP] = 1;
    s->tracks[0].sample = s->samples[0];
    return s;
}

void trigger(Harness& h, std::size_t t, std::optional<std::int16_t> note = std::nullopt,
             std::optional<std::int16_t> vel = std::nullopt) {
    h.apply(cmd::TriggerTrack{note, vel, std::uint64_t(t)});
}

TEST(TriggerVoice, GateLengthFollowsLenAtTheTempo) {
    auto s = sound_pattern(Machine::Oneshot);
    Harness h(std::move(s));
    TrackVoice& v = h.voice(0);
    h.engine().current->tracks[0].values[pid::LEN] = 6;
    trigger(h, 0);
    EXPECT_EQ(v.gate_left, 6000.0);
    EXPECT_TRUE(v.gate_on);
    EXPECT_EQ(v.amp_env.stage, ENV_ATTACK);
    h.engine().current->tracks[0].values[pid::LEN] = 21;
    trigger(h, 0);
    EXPECT_EQ(v.gate_left, GATE_FOREVER);
}

TEST(TriggerVoice, RepitchPlaysTheSampleInItsBarsAndIgnoresTune) {
    // Four seconds are two bars at 120 BPM.
    auto s = sound_pattern(Machine::Repitch, std::size_t{4} * HARNESS_RATE);
    s->tracks[0].values[pid::BARS] = 2;
    s->tracks[0].values[pid::TUNE] = 7;
    Harness h(std::move(s));
    TrackVoice& v = h.voice(0);
    trigger(h, 0, 60);
    EXPECT_DOUBLE_EQ(v.rate_ratio, 1.0);
    trigger(h, 0, 72);
    EXPECT_DOUBLE_EQ(v.rate_ratio, 2.0);
    EXPECT_EQ(v.start, 0.0);
    EXPECT_EQ(v.end, 4.0 * HARNESS_RATE);
}

TEST(TriggerVoice, SampleMachineRanges) {
    const std::vector<Slice> eight = [] {
        std::vector<Slice> out;
        for (std::uint32_t i = 0; i < 8; ++i) out.push_back({i * 1000, (i + 1) * 1000, i * 1000 + 10});
        return out;
    }();
    struct Case {
        const char* name;
        Machine machine;
        std::vector<std::pair<std::size_t, std::int16_t>> values;
        std::int16_t note;
        double start, end, loop;
        bool playing;
    };
    const Case cases[] = {
        // SLICE 0: the note picks the slice (12 -> first), the pitch is TUNE alone.
        {"slice by note 12", Machine::Slice, {{pid::SLICE, 0}}, 12, 0, 1000, 10, true},
        {"slice by note 20", Machine::Slice, {{pid::SLICE, 0}}, 20, 0, 1000, 10, true},
        {"slice by note 13", Machine::Slice, {{pid::SLICE, 0}}, 13, 1000, 2000, 1010, true},
        {"slice by note 11", Machine::Slice, {{pid::SLICE, 0}}, 11, 7000, 8000, 7010, true},
        {"slice 3 over 2", Machine::Slice, {{pid::SLICE, 3}, {pid::SLICE_LEN, 2}}, 60, 2000, 4000, 2010, true},
        {"span stops at the last", Machine::Slice, {{pid::SLICE, 8}, {pid::SLICE_LEN, 4}}, 60, 7000, 8000, 7010, true},
        {"slice beyond the count wraps", Machine::Slice, {{pid::SLICE, 10}}, 60, 1000, 2000, 1010, true},
        {"grid cell by note", Machine::Grid, {{pid::SLICE, 0}, {pid::GRID, 16}, {pid::SLICE_LEN, 4}}, 60, 0, 2000, 0, true},
        {"grid cell 3", Machine::Grid, {{pid::SLICE, 3}, {pid::GRID, 16}}, 60, 1000, 1500, 1000, true},
        {"grid cell beyond the cells", Machine::Grid, {{pid::SLICE, 20}, {pid::GRID, 16}}, 60, 9500, 8000, 9500, false},
        {"oneshot start and length", Machine::Oneshot, {{pid::STRT, 127}, {pid::SLEN, 127}}, 60, 8000, 8000, 0, false},
        {"oneshot half", Machine::Oneshot, {{pid::STRT, 0}, {pid::SLEN, 64}, {88, 127}}, 60, 0, 4031, 8000, true},
        {"werp plays it all", Machine::Werp, {{pid::STRT, 64}}, 60, 0, 8000, 0, true},
    };
    for (const Case& c : cases) {
        auto s = sound_pattern(c.machine, 8000);
        s->tracks[0].slices = eight;
        for (const auto& [id, value] : c.values) s->tracks[0].values[id] = value;
        Harness h(std::move(s));
        trigger(h, 0, c.note);
        const TrackVoice& v = h.voice(0);
        EXPECT_EQ(v.start, c.start) << c.name;
        EXPECT_EQ(v.end, c.end) << c.name;
        if (c.playing) {
            EXPECT_EQ(v.loop_start, c.loop) << c.name;
        }
        EXPECT_EQ(v.playing, c.playing) << c.name;
        EXPECT_EQ(v.pos, c.start) << c.name;
    }
}

TEST(TriggerVoice, SlicesChooseByNoteAndPitchByTuneAlone) {
    auto s = sound_pattern(Machine::Slice, 8000);
    s->tracks[0].slices = {{0, 4000, 0}, {4000, 8000, 4000}};
    s->tracks[0].values[pid::SLICE] = 0;
    s->tracks[0].values[pid::TUNE] = 12;
    Harness h(std::move(s));
    trigger(h, 0, 37);
    EXPECT_DOUBLE_EQ(h.voice(0).rate_ratio, 2.0);
    EXPECT_EQ(h.voice(0).start, 4000.0);
}

TEST(TriggerVoice, SliceRangeWithoutSlicesIsTheWholeSample) {
    EXPECT_EQ(slice_range({}, 3, 1, 60, 500), (SliceRange{0, 500, 0}));
    const Slice beyond[] = {{100, 900, 950}};
    EXPECT_EQ(slice_range(beyond, 1, 1, 60, 400), (SliceRange{100, 400, 400}));
}

TEST(TriggerVoice, ReverseLoopStartsAtTheLastFrame) {
    auto s = sound_pattern(Machine::Oneshot, 1000);
    s->tracks[0].values[pid::PLAY] = 3;
    Harness h(std::move(s));
    trigger(h, 0);
    const TrackVoice& v = h.voice(0);
    EXPECT_TRUE(v.reverse);
    EXPECT_TRUE(v.looping);
    EXPECT_TRUE(v.loop_from_param);
    EXPECT_EQ(v.pos, 999.0);
}

TEST(TriggerVoice, PitchAddsTuneAndOctave) {
    auto s = sound_pattern(Machine::Oneshot);
    s->tracks[0].values[pid::TUNE] = -5;
    s->tracks[0].values[pid::OCTAVE] = 1;
    Harness h(std::move(s));
    trigger(h, 0, 65);
    EXPECT_DOUBLE_EQ(h.voice(0).base_pitch, 12.0);
    EXPECT_DOUBLE_EQ(h.voice(0).rate_ratio, 2.0);
}

TEST(TriggerVoice, LegatoMovesOnlyThePitchAndKeepsTheLoop) {
    auto s = sound_pattern(Machine::Oneshot);
    s->tracks[0].values[pid::LEGATO] = 1;
    s->tracks[0].values[pid::PLAY] = 2;
    Harness h(std::move(s));
    TrackVoice& v = h.voice(0);
    trigger(h, 0, 60);
    v.pos = 1234.0;  // as if the render had played on
    v.amp_env.stage = ENV_DECAY;
    v.amp_env.level = 0.6f;
    trigger(h, 0, 72);
    EXPECT_EQ(v.pos, 1234.0);
    EXPECT_EQ(v.amp_env.stage, ENV_DECAY);
    EXPECT_EQ(v.amp_env.level, 0.6f);
    EXPECT_DOUBLE_EQ(v.rate_ratio, 2.0);
    EXPECT_TRUE(v.looping);  // a looping sample played legato keeps looping
    // Once the gate has closed a trig starts afresh.
    v.gate_on = false;
    trigger(h, 0, 60);
    EXPECT_EQ(v.pos, 0.0);
    EXPECT_EQ(v.amp_env.stage, ENV_ATTACK);
    EXPECT_EQ(v.amp_env.level, 0.0f);
}

TEST(TriggerVoice, PortamentoGlidesFromTheSoundingPitch) {
    auto s = sound_pattern(Machine::Oneshot);
    s->tracks[0].values[pid::PORT] = 1;
    s->tracks[0].values[pid::AMOUNT] = 100;
    s->tracks[0].values[pid::SLOPE] = 1;  // CONST TIME
    s->tracks[0].values[pid::PTIM] = 0;
    Harness h(std::move(s));
    TrackVoice& v = h.voice(0);
    trigger(h, 0, 60);
    EXPECT_EQ(v.glide, 0.0);  // nothing played before
    trigger(h, 0, 67);
    EXPECT_DOUBLE_EQ(v.glide, -7.0);
    EXPECT_DOUBLE_EQ(v.glide_step, 7.0 / 24.0);  // 0.5 ms at 48 kHz
    EXPECT_DOUBLE_EQ(v.rate_ratio, std::exp2(0.0));  // starts at the old pitch

    h.engine().current->tracks[0].values[pid::SLOPE] = 0;  // CONST RATE: 12 semitones per time
    trigger(h, 0, 55);
    EXPECT_DOUBLE_EQ(v.glide, 5.0);  // from the sounding pitch (0: no block has glided) to -5
    EXPECT_DOUBLE_EQ(v.glide_step, 12.0 / 24.0);

    h.engine().current->tracks[0].values[pid::LEGATO_ONLY] = 1;
    v.gate_on = false;  // a detached note
    trigger(h, 0, 60);
    EXPECT_EQ(v.glide, 0.0);
}

TEST(TriggerVoice, VelocityToVolumeCurves) {
    struct Case {
        std::int16_t curve, vel;
        float gain;
    };
    const float v100 = 100.0f / 127.0f;
    const Case cases[] = {
        {0, 100, 1.0f},
        {1, 100, std::sqrt(v100)},
        {2, 100, v100},
        {3, 100, v100 * v100},
        {4, 127, 1.0f},
        {4, 1, 0.7f / (127.0f * 127.0f) + 0.3f},
    };
    for (const Case& c : cases) {
        auto s = sound_pattern(Machine::Oneshot);
        s->tracks[0].values[pid::VEL_TO_VOL] = c.curve;
        Harness h(std::move(s));
        trigger(h, 0, std::nullopt, c.vel);
        EXPECT_FLOAT_EQ(h.voice(0).velocity_gain, c.gain) << "curve " << c.curve;
        EXPECT_FLOAT_EQ(h.voice(0).velocity_mod, float(c.vel) / 127.0f);
    }
}

TEST(TriggerVoice, EnvelopeHoldAndFilterEnvelopeStart) {
    auto s = sound_pattern(Machine::Oneshot);
    s->tracks[0].values[pid::HOLD] = 127;
    s->tracks[0].values[66] = 127;  // filter envelope delay: 10 s
    Harness h(std::move(s));
    TrackVoice& v = h.voice(0);
    v.filter_env.stage = ENV_DECAY;
    trigger(h, 0);
    EXPECT_EQ(v.amp_env.hold_forever, 1);
    EXPECT_EQ(v.amp_env.hold_left, 0.0f);
    EXPECT_TRUE(v.filter_env_pending);
    EXPECT_EQ(v.filter_env.stage, ENV_IDLE);
    EXPECT_NEAR(v.filter_env_delay_left, 10.0 * HARNESS_RATE, 1.0);
    h.engine().current->tracks[0].values[pid::HOLD] = 0;
    trigger(h, 0);
    EXPECT_EQ(v.amp_env.hold_forever, 0);

    // A timed hold is the one the block render gives an idle envelope.
    h.engine().current->tracks[0].values[pid::HOLD] = 64;
    trigger(h, 0);
    EnvelopeState idle;
    set_amp_envelope(idle, 0.0f, 64.0f, 64.0f, 0.0f, 64.0f, 0.0f, float(HARNESS_RATE));
    EXPECT_EQ(v.amp_env.hold_left, idle.hold_left);
    EXPECT_GT(v.amp_env.hold_left, 0.0f);
}

// LFO 1 restarts at its start phase, LFO 2 holds the wave's value where it
// stands, LFO 3 runs freely; only the fades start again. LFO.T off leaves them.
TEST(TriggerVoice, LfosRestartWithTheTrigWhenLfoTIsOn) {
    auto s = sound_pattern(Machine::Oneshot);
    auto& values = s->tracks[0].values;
    values[pid::LFO1_SPH] = 64;
    values[pid::LFO1_MODE] = 1;  // TRG
    values[pid::LFO2_WAVE] = 1;  // SIN
    values[pid::LFO2_MODE] = 2;  // HLD
    values[pid::LFO3_MODE] = 0;  // FRE
    Harness h(std::move(s));
    TrackVoice& v = h.voice(0);
    auto scramble = [&] {
        for (LfoState& l : v.lfos) {
            l.phase = 0.3f;
            l.travelled = 2.0f;
            l.fade = 0.5f;
            l.done = true;
        }
    };
    scramble();
    trigger(h, 0);
    EXPECT_EQ(v.lfos[0].phase, 0.5f);
    EXPECT_EQ(v.lfos[0].travelled, 0.0f);
    EXPECT_FALSE(v.lfos[0].done);
    EXPECT_EQ(v.lfos[1].phase, 0.3f);
    EXPECT_EQ(v.lfos[1].held, lfo_wave(1, 0.3f, v.lfos[1].smooth));
    EXPECT_EQ(v.lfos[2].phase, 0.3f);
    for (const LfoState& l : v.lfos) EXPECT_EQ(l.fade, 0.0f);

    h.engine().current->tracks[0].values[pid::LFO_T] = 0;
    scramble();
    trigger(h, 0);
    EXPECT_EQ(v.lfos[0].phase, 0.3f);
    EXPECT_EQ(v.lfos[0].fade, 0.5f);
    EXPECT_TRUE(v.lfos[0].done);
}

TEST(TriggerVoice, SampleComesFromTheSlotAndTheOldOneIsRetired) {
    auto s = sound_pattern(Machine::Oneshot, 100);
    s->samples.push_back(sample_of(300));
    Harness h(std::move(s));
    TrackVoice& v = h.voice(0);
    trigger(h, 0);
    EXPECT_EQ(v.sample, h.engine().current->samples[0]);
    EXPECT_TRUE(h.retired().empty());  // nothing held before
    trigger(h, 0);
    EXPECT_TRUE(h.retired().empty());  // the same sample again
    h.engine().current->tracks[0].steps[3].set_lock(pid::SAMP, 2);
    h.engine().current->tracks[0].steps[3].on = true;
    h.engine().play_step(0, 3);
    EXPECT_EQ(v.sample, h.engine().current->samples[1]);
    EXPECT_EQ(v.end, 300.0);
    auto retired = h.retired();
    ASSERT_EQ(retired.size(), 1u);
    EXPECT_EQ(std::get<SharedSample>(retired[0]), h.engine().current->samples[0]);
    h.engine().current->tracks[0].steps[3].set_lock(pid::SAMP, 3);  // no such slot
    h.engine().play_step(0, 3);
    EXPECT_FALSE(v.sample);
    EXPECT_FALSE(v.playing);
}

TEST(TriggerVoice, LockTrigChangesValuesWithoutANote) {
    auto s = sound_pattern(Machine::Oneshot);
    s->tracks[0].steps[4].on = true;
    s->tracks[0].steps[4].lock_trig = true;
    s->tracks[0].steps[4].set_lock(pid::VOL, 20);
    s->tracks[0].steps[4].locks.push_back(Lock{250, 1});  // names no parameter
    Harness h(std::move(s));
    TrackVoice& v = h.voice(0);
    trigger(h, 0, 50);
    v.pos = 77.0;
    h.engine().play_step(0, 4);
    EXPECT_TRUE(v.locks[pid::VOL].set);
    EXPECT_FALSE(v.locks[pid::NOTE].set);
    EXPECT_EQ(v.pos, 77.0);
}

TEST(TriggerVoice, RetrigsFadeOverTheirLength) {
    struct Case {
        std::int16_t vfad;
        std::vector<float> gains;  // at the start and after each hit, times VEL/127
    };
    const Case cases[] = {
        {-64, {1.0f, 0.75f, 0.5f, 0.25f}},
        {64, {0.0f, 0.25f, 0.5f, 0.75f}},
        {0, {1.0f, 1.0f, 1.0f, 1.0f}},
    };
    for (const Case& c : cases) {
        auto s = sound_pattern(Machine::Oneshot);
        s->tracks[0].steps[0].on = true;
        s->tracks[0].values[pid::RTRG] = 1;
        s->tracks[0].values[pid::RLEN] = 10;  // 4 steps
        s->tracks[0].values[pid::RATE] = 9;   // 16 per 16 steps: one a step
        s->tracks[0].values[pid::VFAD] = c.vfad;
        Harness h(std::move(s));
        h.apply(cmd::StartOrPause{});
        TrackVoice& v = h.voice(0);
        std::vector<float> gains;
        for (std::uint64_t b = 0; b < 5 * BLOCKS_PER_STEP; ++b) {
            const double next_before = v.retrig.next;
            h.engine().process_block();
            if (b == 0 || v.retrig.next != next_before) gains.push_back(v.velocity_gain / (100.0f / 127.0f));
        }
        ASSERT_EQ(gains.size(), c.gains.size()) << "VFAD " << c.vfad;
        for (std::size_t i = 0; i < gains.size(); ++i) EXPECT_NEAR(gains[i], c.gains[i], 1e-5) << "VFAD " << c.vfad << " hit " << i;
        EXPECT_FALSE(v.retrig.active);
    }
}

TEST(TriggerVoice, TreskaRetriggersThroughOneLowBlock) {
    auto s = probe_pattern();
    s->tracks[2].machine = Machine::Treska;
    Harness h(std::move(s));
    TrackVoice& v = h.voice(2);
    trigger(h, 2, 60, 127);
    EXPECT_EQ(v.synth_mod.trigger, 1.0f);
    EXPECT_EQ(v.synth_mod.level, 1.0f);
    EXPECT_FLOAT_EQ(v.synth_patch.note, 36.0f);
    EXPECT_FALSE(v.retrigger);
    trigger(h, 2, 72);
    EXPECT_EQ(v.synth_mod.trigger, 0.0f);
    EXPECT_TRUE(v.retrigger);
    EXPECT_FLOAT_EQ(v.synth_patch.note, 48.0f);
}

TEST(TriggerVoice, HeldNotesOnASoundTrackFollowLegatoAndPriority) {
    auto s = sound_pattern(Machine::Oneshot);
    s->tracks[0].values[pid::LEGATO] = 1;
    Harness h(std::move(s));
    TrackVoice& v = h.voice(0);
    for (std::int16_t n : {60, 64, 67}) h.apply(cmd::NoteOn{n, 100, 0});
    EXPECT_EQ(v.note, 67.0f);
    h.apply(cmd::NoteOff{67, 0});
    EXPECT_EQ(v.note, 64.0f);  // triggered again, legato
    EXPECT_EQ(v.gate_left, GATE_FOREVER);
    EXPECT_EQ(v.amp_env.stage, ENV_ATTACK);
    h.apply(cmd::NoteOff{64, 0});
    EXPECT_EQ(v.note, 60.0f);
    EXPECT_EQ(v.gate_left, GATE_FOREVER);
    h.apply(cmd::NoteOff{60, 0});
    EXPECT_EQ(v.gate_left, 0.0);

    // LOW priority: a higher note joining keeps the low one sounding.
    h.engine().current->tracks[0].values[96] = 1;
    h.apply(cmd::NoteOn{50, 100, 0});
    h.apply(cmd::NoteOn{55, 100, 0});
    EXPECT_EQ(v.note, 50.0f);
}

}  // namespace
}  // namespace quill
