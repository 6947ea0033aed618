/*
 * Checks how received values end up in the project and which tracks a channel reaches. A control
 * number is first turned into a target, using the track's machine, and the target is then applied
 * with a value from 0 to 127 that is scaled to the parameter's range. Knob targets need one more
 * step, as the machine or filter machine decides which parameter lies under them. Tests therefore
 * set the machine before they send anything.
 */
#include "midimap/apply_control.hpp"

#include <gtest/gtest.h>

#include <tuple>

#include "midimap/cc_lookup.hpp"
#include "midimap/nrpn.hpp"
#include "model/project.hpp"
#include "model/settings.hpp"
#include "params/param_defs.hpp"
#include "midimap/print_target.hpp"

namespace quill {
namespace {

class ApplyMidiControl : public ::testing::Test {
protected:
    Project project = Project::create();

    Track& track(std::size_t i) { return project.tracks[i]; }

    // Applies control change `cc` to track 0 as a received message does.
    bool cc(std::uint8_t number, std::uint8_t value) {
        // Looked up afresh on each call, because the same number can mean another parameter once a
        // test has changed the machine.
        const auto target = cc_to_param(number, track(0).machine);
        EXPECT_TRUE(target) << "CC " << int(number);
        // EXPECT_TRUE does not stop the test, so the check is repeated before the target is
        // dereferenced.
        return target && apply_midi_control(project, 0, *target, value);
    }
};

TEST_F(ApplyMidiControl, ParametersTakeTheScaledValue) {
    EXPECT_TRUE(cc(70, 90));
    EXPECT_EQ(track(0).values[61], 90);  // ATK on a sample track

    track(0).machine = Machine::Midi;
    EXPECT_TRUE(cc(70, 0));
    EXPECT_EQ(track(0).values[pid::VAL1], -1);
    // CC 70 reached this parameter on the sample track; on the Midi machine it must go to VAL1 and
    // leave this one as it was.
    const std::int16_t atk = track(0).values[61];
    EXPECT_TRUE(cc(70, 127));
    EXPECT_EQ(track(0).values[pid::VAL1], 127);
    EXPECT_EQ(track(0).values[61], atk);

    track(0).machine = Machine::Oneshot;
    EXPECT_TRUE(cc(16, 127));
    EXPECT_EQ(track(0).values[pid::TUNE], 60);  // limited to the maximum
    // SAMP has no control change, so its target is made by hand. One step in the message covers
    // several samples: 1 selects 8.
    EXPECT_TRUE(apply_midi_control(project, 0, MidiTarget::param(pid::SAMP), 1));
    EXPECT_EQ(track(0).values[pid::SAMP], 8);

    const auto lfo3_sph = nrpn_to_target(1, 70, Machine::Oneshot);
    ASSERT_TRUE(lfo3_sph);
    EXPECT_TRUE(apply_midi_control(project, 0, *lfo3_sph, 33));
    EXPECT_EQ(track(0).values[54], 33);
}

TEST_F(ApplyMidiControl, KnobsSetTheParameterUnderThem) {
    EXPECT_TRUE(cc(20, 11));
    EXPECT_EQ(track(0).values[7], 11);  // Oneshot SRC knob E: STRT

    // The same CC 20 that set parameter 7 on Oneshot now sets 13.
    track(0).machine = Machine::Treska;
    EXPECT_TRUE(cc(20, 12));
    EXPECT_EQ(track(0).values[13], 12);  // Treska SRC knob E: MORP

    track(0).values[pid::MACH] = 2;  // FLTR knob F is GAIN (-64..63) on this filter
    EXPECT_TRUE(cc(75, 0));
    EXPECT_EQ(track(0).values[73], -64);
}

// A knob without a parameter changes nothing but still asks for a refresh.
TEST_F(ApplyMidiControl, EmptyKnobChangesNothing) {
    for (auto [machine, mach, number] : {std::tuple{Machine::Slice, 0, 22}, std::tuple{Machine::Oneshot, 1, 76}}) {
        track(0).machine = machine;
        track(0).values[pid::MACH] = static_cast<std::int16_t>(mach);
        // Copied after the machine and filter are set, so that the comparison sees just what the
        // control change did.
        const Project before = project;
        EXPECT_TRUE(cc(static_cast<std::uint8_t>(number), 100));
        EXPECT_EQ(project, before);
    }
}

TEST_F(ApplyMidiControl, LevelAndMute) {
    EXPECT_TRUE(cc(95, 17));
    EXPECT_EQ(track(0).level, 17);
    // 64 and 1 both mute and 0 unmutes: the switch is at zero, not at the middle of the range.
    EXPECT_TRUE(cc(94, 64));
    EXPECT_TRUE(track(0).muted);
    EXPECT_TRUE(cc(94, 1));
    EXPECT_TRUE(track(0).muted);
    EXPECT_TRUE(cc(94, 0));
    EXPECT_FALSE(track(0).muted);
    EXPECT_TRUE(apply_midi_control(project, 5, MidiTarget::level(), 200));
    EXPECT_EQ(track(5).level, 127);
}

TEST_F(ApplyMidiControl, MissingTrackIsLeftAlone) {
    // Unlike an empty knob, a track that does not exist returns false.
    const Project before = project;
    EXPECT_FALSE(apply_midi_control(project, 16, MidiTarget::mute(), 127));
    EXPECT_FALSE(apply_midi_control(project, 1000, MidiTarget::param(9), 127));
    EXPECT_EQ(project, before);
}

TEST(MidiChannelTracks, ActiveTrackFirstThenTrackOrder) {
    Settings s;
    s.track_ch.fill(0);
    s.track_ch[0] = 1;
    s.track_ch[3] = 1;
    s.track_ch[9] = 2;
    s.auto_ch = 1;
    struct Case {
        std::size_t active;
        int channel;
        ChannelTracks want;
    };
    // The active track comes first and is listed once, even when its own channel matches too, as
    // with track 3 on channel 1. Track 7 has no channel and is reached through auto_ch alone.
    // Channel 0 finds nothing, although unused tracks store 0.
    const Case cases[] = {
        {3, 1, {3, 0}},   {7, 1, {7, 0, 3}}, {0, 1, {0, 3}},
        {5, 2, {9}},      {5, 3, {}},        {5, 0, {}},     {5, 17, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "active " << c.active << " channel " << c.channel);
        EXPECT_EQ(midi_channel_tracks(s, c.active, c.channel), c.want);
    }
    s.auto_ch = 0;  // OFF: no channel reaches the active track
    EXPECT_EQ(midi_channel_tracks(s, 4, 1), (ChannelTracks{0, 3}));
    EXPECT_EQ(midi_channel_tracks(Settings{}, 2, 16), (ChannelTracks{2, 15}));
}

}  // namespace
}  // namespace quill
