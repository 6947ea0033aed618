/*
 * Runs the panel's MIDI senders against a sink that records their messages, and compares the bytes
 * with the expected ones. The senders take a track, parameter or fx number and read the value from
 * the project, so the fixture's helpers store it there first and empty the sink before the call.
 * Settings decide the channel, the control change or NRPN form, and whether anything goes out.
 * Trig notes also leave a record in `held`, which links a note-on to the later note-off of the
 * same key.
 */
#include "ui/midi_ui/panel_midi.hpp"

#include <gtest/gtest.h>

#include <vector>

#include "model/project.hpp"
#include "model/settings.hpp"
#include "params/param_defs.hpp"

namespace quill {
namespace {

using Message = std::vector<std::uint8_t>;
using Messages = std::vector<Message>;

class RecordingSink : public MidiSink {
public:
    Messages sent;
    // The span is a view of the sender's bytes, so they are copied here to be compared after the
    // call.
    void send(std::span<const std::uint8_t> message) override { sent.emplace_back(message.begin(), message.end()); }
};

class PanelMidi : public ::testing::Test {
protected:
    RecordingSink sink;
    Settings settings;
    Project project = Project::create();
    MidiTrigNotes held{};

    PanelMidi() {
        // Channels count from 1 here and from 0 in the status byte: channel 1 gives 0xB0, and fx
        // channel 3 gives 0xB2.
        settings.auto_ch = 1;
        settings.fx_ch = 3;
        settings.encoder_dest = 1;
    }

    // The stored value stays in the project for later calls in the same test; the sink is cleared,
    // so the result holds the messages of this one call.
    Messages track_param(std::size_t track, int param, int value) {
        project.tracks[track].values[static_cast<std::size_t>(param)] = static_cast<std::int16_t>(value);
        sink.sent.clear();
        send_track_param_midi(sink, settings, project, track, param);
        return sink.sent;
    }

    Messages fx_param(std::size_t fx, int value) {
        project.fx[fx] = static_cast<std::int16_t>(value);
        sink.sent.clear();
        send_fx_param_midi(sink, settings, project, fx);
        return sink.sent;
    }
};

// Controllers 0x63 and 0x62 select the number, so they must come before the data in 0x06 and 0x26.
// The value takes the upper data byte; the lower one is 0.
Messages nrpn(std::uint8_t status, std::uint8_t msb, std::uint8_t lsb, std::uint8_t value) {
    return {{status, 0x63, msb}, {status, 0x62, lsb}, {status, 0x06, value}, {status, 0x26, 0x00}};
}

TEST_F(PanelMidi, TrackParametersAsControlChanges) {
    EXPECT_EQ(track_param(0, pid::FREQ, 127), (Messages{{0xB0, 0x4A, 0x7F}}));
    // What goes out counts from the parameter's minimum: VEL 127 becomes 126 (0x7E), and TUNE -60
    // below becomes 0.
    EXPECT_EQ(track_param(0, pid::VEL, 127), (Messages{{0xB0, 0x04, 0x7E}}));
    EXPECT_EQ(track_param(0, pid::TUNE, -60), (Messages{{0xB0, 0x10, 0x00}}));
    EXPECT_EQ(track_param(0, 7, 5), (Messages{{0xB0, 20, 5}}));  // STRT on SRC knob E
    EXPECT_EQ(track_param(0, pid::SAMP, 3), Messages{});
    EXPECT_EQ(track_param(0, pid::PROB, 50), Messages{});

    // On the Midi machine VAL1 to VAL1 + 7 go to CC 70 to 77. Their values start at -1, which goes
    // out as 0; 127 stays 127, since 128 would not fit a 7-bit data byte.
    project.tracks[1].machine = Machine::Midi;
    EXPECT_EQ(track_param(1, pid::VAL1, -1), (Messages{{0xB0, 70, 0}}));
    EXPECT_EQ(track_param(1, pid::VAL1 + 7, 127), (Messages{{0xB0, 77, 127}}));
    EXPECT_EQ(track_param(1, pid::FREQ, 127), Messages{});
}

TEST_F(PanelMidi, TrackParametersAsNrpn) {
    settings.param_output = 1;
    EXPECT_EQ(track_param(0, pid::LEV, 100), nrpn(0xB0, 1, 7, 100));
    EXPECT_EQ(track_param(0, 54, 9), nrpn(0xB0, 1, 70, 9));  // LFO 3 SPH
    EXPECT_EQ(track_param(0, pid::SAMP, 3), Messages{});
    // Parameters without a number of their own go by the SRC knob E-H or FLTR knob F-G
    // that holds them.
    EXPECT_EQ(track_param(0, 7, 5), nrpn(0xB0, 1, 4, 5));        // STRT, SRC knob E
    EXPECT_EQ(track_param(0, pid::RESO, 6), nrpn(0xB0, 1, 21, 6));  // FLTR knob F
    project.tracks[0].machine = Machine::Treska;
    EXPECT_EQ(track_param(0, 16, 2), nrpn(0xB0, 1, 7, 2));        // AUX, SRC knob H
    EXPECT_EQ(track_param(0, 10, 2), Messages{});                  // MODL, SRC knob B
    project.tracks[0].machine = Machine::Midi;
    EXPECT_EQ(track_param(0, pid::VAL1, 127), nrpn(0xB0, 1, 16, 127));
    // The VAL parameters use two runs of numbers, 16 to 23 and 60 to 67, so VAL1 + 15 is at 67 and
    // not at 31.
    EXPECT_EQ(track_param(0, pid::VAL1 + 15, -1), nrpn(0xB0, 1, 67, 0));
    EXPECT_EQ(track_param(0, 157, 0), Messages{});  // PB: a Midi knob without a number
}

TEST_F(PanelMidi, TrackChannelAndEncoderDestination) {
    // With output_ch 1 a track sends on its own channel: 5 gives 0xB4, and 0 means it sends
    // nothing. With output_ch 0 auto_ch is used for the track instead, and 17 is past the last
    // channel.
    settings.output_ch = 1;
    settings.track_ch[2] = 5;
    settings.track_ch[3] = 0;
    EXPECT_EQ(track_param(2, pid::FREQ, 0), (Messages{{0xB4, 0x4A, 0x00}}));
    EXPECT_EQ(track_param(3, pid::FREQ, 0), Messages{});
    settings.output_ch = 0;
    settings.auto_ch = 17;
    EXPECT_EQ(track_param(2, pid::FREQ, 0), Messages{});
    settings.auto_ch = 16;
    EXPECT_EQ(track_param(2, pid::FREQ, 0), (Messages{{0xBF, 0x4A, 0x00}}));

    settings.encoder_dest = 0;
    // Both output forms are tried, because encoder_dest 0 must silence control changes and NRPNs
    // alike.
    for (std::uint8_t mode : {0, 1}) {
        settings.param_output = mode;
        EXPECT_EQ(track_param(0, pid::FREQ, 127), Messages{});
        EXPECT_EQ(fx_param(0, 1), Messages{});
    }
    settings.encoder_dest = 1;
    sink.sent.clear();
    // The sender is called directly for numbers out of range, since track_param would first index
    // the project with them.
    send_track_param_midi(sink, settings, project, 16, pid::FREQ);
    send_track_param_midi(sink, settings, project, 0, 196);
    EXPECT_EQ(sink.sent, Messages{});
}

TEST_F(PanelMidi, FxValues) {
    EXPECT_EQ(fx_param(0, 1), (Messages{{0xB2, 0x15, 0x00}}));    // delay TIME at its minimum
    EXPECT_EQ(fx_param(2, -64), (Messages{{0xB2, 23, 0}}));        // delay WID
    EXPECT_EQ(fx_param(37, 1), (Messages{{0xB2, 82, 1}}));         // DUAL
    EXPECT_EQ(fx_param(7, 5), Messages{});                          // an empty send row
    EXPECT_EQ(fx_param(40, 5), Messages{});                         // no MIDI numbers
    settings.param_output = 1;
    // Fx values use MSB 2, where the track parameters above use 1.
    EXPECT_EQ(fx_param(27, 127), nrpn(0xB2, 2, 16, 127));          // THR
    EXPECT_EQ(fx_param(19, 32), nrpn(0xB2, 2, 42, 32));            // chorus SPD
    settings.fx_ch = 0;
    EXPECT_EQ(fx_param(27, 127), Messages{});
    settings.fx_ch = 17;
    EXPECT_EQ(fx_param(27, 127), Messages{});
    sink.sent.clear();
    send_fx_param_midi(sink, settings, project, 56);
    EXPECT_EQ(sink.sent, Messages{});
}

TEST_F(PanelMidi, TrigNotesByDestination) {
    struct Case {
        std::uint8_t dest;
        std::uint8_t track_ch;
        bool plays;
        Messages sent;
    };
    // Destination 0 plays the note inside, 1 plays and sends it, 2 sends it without playing. A
    // track channel of 0 stops the sending but does not change who plays.
    const Case cases[] = {
        {0, 4, true, {}},
        {1, 4, true, {{0x93, 60, 100}}},
        {2, 4, false, {{0x93, 60, 100}}},
        {1, 0, true, {}},
        {2, 0, false, {}},  // nowhere to send: not played either
    };
    settings.output_ch = 1;
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "trig_dest " << int(c.dest) << " track_ch " << int(c.track_ch));
        settings.trig_dest = c.dest;
        settings.track_ch[6] = c.track_ch;
        // Cleared for each case, so that a note held by the case before cannot pass for one of
        // this case.
        held = {};
        sink.sent.clear();
        EXPECT_EQ(send_trig_note_on(sink, settings, held, 2, 6, 60, 100), c.plays);
        EXPECT_EQ(sink.sent, c.sent);
        // A key counts as held just when its note-on went out, so its release has something to
        // end.
        EXPECT_EQ(held[2].active, !c.sent.empty());
    }
}

TEST_F(PanelMidi, TrigNoteOffAtRelease) {
    settings.trig_dest = 1;
    // Note and velocity are limited before sending: 200 becomes 127, and velocity 0 becomes 1,
    // since a note-on with velocity 0 means note-off. The record keeps the limited note, so that
    // the note-off matches what was sent.
    EXPECT_TRUE(send_trig_note_on(sink, settings, held, 5, 0, 200, 0));
    EXPECT_EQ(held[5], (MidiTrigNote{true, 0, 127}));
    send_trig_note_on(sink, settings, held, 6, 0, -3, 500);
    send_trig_note_off(sink, held, 5);
    send_trig_note_off(sink, held, 5);  // already released
    send_trig_note_off(sink, held, 7);  // never pressed
    send_trig_note_off(sink, held, 99);
    // Four releases give one note-off: the first one cleared key 5, and keys 7 and 99 hold
    // nothing. Key 6 stays held.
    EXPECT_EQ(sink.sent, (Messages{{0x90, 127, 1}, {0x90, 0, 127}, {0x80, 127, 0}}));
    EXPECT_FALSE(held[5].active);
    EXPECT_TRUE(held[6].active);

    // A key the panel does not have sends nothing it could not end.
    sink.sent.clear();
    EXPECT_TRUE(send_trig_note_on(sink, settings, held, 16, 0, 60, 100));
    EXPECT_EQ(sink.sent, Messages{});
}

TEST_F(PanelMidi, MutesByDestination) {
    struct Case {
        std::uint8_t dest;
        bool muted;
        bool applies;
        Messages sent;
    };
    // The result tells the caller whether to apply the mute itself: with destination 2 the message
    // goes out and the mute is not applied here.
    const Case cases[] = {
        {0, true, true, {}},
        {1, true, true, {{0xB0, 0x5E, 0x7F}}},
        {1, false, true, {{0xB0, 0x5E, 0x00}}},
        {2, true, false, {{0xB0, 0x5E, 0x7F}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "mute_dest " << int(c.dest));
        settings.mute_dest = c.dest;
        sink.sent.clear();
        EXPECT_EQ(send_mute_cc(sink, settings, 4, c.muted), c.applies);
        EXPECT_EQ(sink.sent, c.sent);
    }
    // mute_dest is still 2 from the last case, so without a channel the mute is neither sent nor
    // applied.
    settings.auto_ch = 0;
    sink.sent.clear();
    EXPECT_FALSE(send_mute_cc(sink, settings, 4, true));
    // The comma operator sets mute_dest to 1 before the call reads it.
    EXPECT_TRUE((settings.mute_dest = 1, send_mute_cc(sink, settings, 4, true)));
    EXPECT_EQ(sink.sent, Messages{});
}

}  // namespace
}  // namespace quill
