// MIDI input in the frame: clock, transport, notes, controllers, program
// changes and SysEx dumps, and messages that make no sense.
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <utility>

#include "audio/midi/midi_sysex_dump.hpp"
#include "model/folders.hpp"
#include "model/library_slots.hpp"
#include "model/project_files.hpp"
#include "model/project_slots.hpp"
#include "support/app_rig.hpp"
#include "support/temp_dir.hpp"

namespace quill {
namespace {

using test_support::AppRig;
using test_support::RigOptions;

// Wraps text as the payload of a dump message. The span only views the bytes of text, which
// outlives the call, and the returned vector owns the finished message.
std::vector<std::uint8_t> dump(SysexDumpType type, std::uint32_t index, const std::string& text) {
    return build_sysex_dump(static_cast<std::uint8_t>(type), index,
                            std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
}

// Turns on the three kinds of receiving the tests rely on. Tests that need particular channels
// change their own copy before making the rig.
RigOptions midi_settings() {
    RigOptions o;
    o.cli.empty = true;
    o.settings.clock_recv = true;
    o.settings.transport_recv = true;
    o.settings.prg_recv = true;
    return o;
}

// MIDI clock runs at 24 per quarter note, and 24 intervals need 25 clocks. Here they span 500 ms,
// so the tempo is 60 / 0.5 = 120. The clocks carry their own times, so it does not matter that the
// first 24 are handled in one frame.
TEST(AppMidi, TwentyFiveClocksOverHalfASecondSet120) {
    AppRig rig(midi_settings());
    rig.app().project.bpm = 97.0f;
    rig.frame();
    const SteadyTime t0 = rig.clock().now();
    for (int i = 0; i < 24; ++i) rig.midi_at({0xF8}, t0 + std::chrono::microseconds(i * 20833));
    rig.frame();
    EXPECT_FLOAT_EQ(rig.app().project.bpm, 97.0f);  // 24 clocks give no tempo yet
    // Empties the command list, so that the check below sees only what the 25th clock causes.
    rig.take_commands();
    rig.midi_at({0xF8}, t0 + std::chrono::milliseconds(500));
    rig.frame();
    EXPECT_FLOAT_EQ(rig.app().project.bpm, 120.0f);
    EXPECT_EQ(rig.kinds(), std::vector<CommandKind>{CommandKind::RefreshPattern});

    // A clock a little late changes the tempo by less than 0.05: nothing.
    rig.midi_at({0xF8}, t0 + std::chrono::microseconds(520850));
    // From the second clock, at 20833 µs, to this one are again 24 intervals: 500017 µs, or about
    // 119.996 BPM. Ignoring so small a change keeps jitter from refreshing the pattern at each
    // clock.
    rig.frame();
    EXPECT_FLOAT_EQ(rig.app().project.bpm, 120.0f);
    EXPECT_TRUE(rig.kinds().empty());
}

// The test sets the playing flag itself, and the answer depends on it. Start (0xFA) while playing
// stops first and then starts; continue (0xFB) acts only when stopped; stop (0xFC) sends
// StopPlayback. Both messages of a pair are judged by the flag as it stands in that frame.
TEST(AppMidi, TransportFollowsTheEngine) {
    AppRig rig(midi_settings());
    rig.frame();
    rig.take_commands();
    store(rig.shared().playing, std::uint8_t{1});
    rig.midi({0xFA});
    rig.midi({0xFB});  // continue while playing: nothing
    rig.frame();
    EXPECT_EQ(rig.commands(), (std::vector<std::string>{"StopPlayback", "StartOrPause"}));
    store(rig.shared().playing, std::uint8_t{0});
    rig.midi({0xFB});
    rig.midi({0xFC});
    rig.frame();
    EXPECT_EQ(rig.commands(), (std::vector<std::string>{"StartOrPause", "StopPlayback"}));
}

// The channel picks the track, channel 1 being track 0 in the commands. A track whose machine is
// Midi takes no notes, but the bend still reaches it.
TEST(AppMidi, NotesBendAndControllersReachTheChannelsTracks) {
    RigOptions o = midi_settings();
    AppRig rig(o);
    rig.app().project.tracks[1].machine = Machine::Midi;
    rig.frame();
    rig.take_commands();
    rig.midi({0x90, 60, 100});  // channel 1: track 1
    rig.midi({0x90, 60, 0});    // velocity 0 ends the note
    rig.midi({0x81, 62, 0});    // channel 2: a Midi track, no notes
    // The bend's low seven bits come first: 0x00 and 0x40 make 64 * 128 = 8192, the centre of the
    // 14-bit range, hence the value 0. The controller's 127 is its maximum and becomes 1.
    rig.midi({0xE1, 0x00, 0x40});
    rig.midi({0xB0, 1, 127});
    rig.frame();
    EXPECT_EQ(rig.commands(), (std::vector<std::string>{
                                  "NoteOn(track 0, note 60, velocity 100)",
                                  "NoteOff(track 0, note 60)",
                                  "SetPerformValue(track 1, source 3, value 0.000000)",
                                  "SetPerformValue(track 0, source 4, value 1.000000)",
                              }));
}

TEST(AppMidi, NrpnAndCcOnTheFxChannelSetFxValues) {
    RigOptions o = midi_settings();
    o.settings.fx_ch = 16;
    // AUTO listens on channel 16 unless set otherwise, as the program change test uses it, so it
    // is moved away to leave that channel to the FX alone.
    o.settings.auto_ch = 15;
    AppRig rig(o);
    rig.frame();
    rig.take_commands();
    // NRPN 2:0 is the delay TIME (1..128).
    rig.midi({0xBF, 99, 2});
    rig.midi({0xBF, 98, 0});
    // Controllers 99 and 98 choose the parameter and must come before controller 6, which carries
    // the value. The data byte 0..127 is laid on the range 1..128, so 127 is stored as 128.
    rig.midi({0xBF, 6, 127});
    rig.frame();
    EXPECT_EQ(rig.app().project.fx[0], 128);
    EXPECT_EQ(rig.kinds(), std::vector<CommandKind>{CommandKind::RefreshPattern});
}

TEST(AppMidi, ProgramChangeSelectsAPattern) {
    AppRig rig(midi_settings());
    rig.midi({0xCF, 2});  // AUTO channel 16
    rig.frame();
    // Program numbers and pattern indexes both count from 0 while the names count from 1, so
    // program 2 is A03.
    EXPECT_EQ(rig.app().project.current, 2u);
    EXPECT_EQ(rig.status(), "PATTERN A03");
}

TEST(AppMidi, OddMessagesAreHarmless) {
    AppRig rig(midi_settings());
    rig.frame();
    const Project before = rig.app().project;
    // Among these are an empty message, a data byte with no status before it, a note without its
    // data bytes, and SysEx with nothing inside or no end byte. Code that reads a fixed position
    // must check the length first.
    for (const auto& m : std::vector<std::vector<std::uint8_t>>{
             {}, {0x45}, {0x90}, {0xF0}, {0xF0, 0xF7}, {0xF0, 0x7D, 0x51, 0x4C, 0x32, 0x09, 0x00}, {0xFF}, {0xF4, 1, 2}})
        rig.midi(m);
    rig.frame();
    EXPECT_EQ(rig.app().project.fx, before.fx);
}

TEST(AppMidi, ProjectDumpGoesToTheFirstFreeSlotWithoutTouchingOthers) {
    AppRig rig(midi_settings());
    // Slot 1 holds a file that does not read: it is not free.
    std::filesystem::create_directories(projects_dir());
    { std::ofstream(project_slot_path(0)) << "not a project"; }
    Project sent = Project::create();
    sent.name = "FROM AFAR";
    rig.midi(dump(SysexDumpType::Project, 0, sent.to_json_compact()));
    rig.frame();
    // Files are written apart from the frame, so the status and the slot can be read only after
    // this wait.
    ASSERT_TRUE(rig.settle_files());
    EXPECT_EQ(rig.status(), "SYSEX RECEIVE: project stored in slot 002 (LOAD PROJECT to open it)");
    EXPECT_EQ(test_support::read_whole_file(project_slot_path(0)), "not a project");
    auto stored = load_project_slot(1);
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->name, "FROM AFAR");
    // Storing a received project must not open it: the project being worked on and its path stay
    // as they were.
    EXPECT_FALSE(rig.app().project_path);
    EXPECT_NE(rig.app().project.name, "FROM AFAR");

    // This dump decodes well but its JSON breaks off, so it fails one step later than a damaged
    // one and gets another message. Only the beginning is compared, as the reason in the brackets
    // comes from the reader.
    rig.midi(dump(SysexDumpType::Project, 0, "{\"version\": 3"));
    rig.frame();
    ASSERT_TRUE(rig.settle_files());
    EXPECT_EQ(rig.status().rfind("SYSEX RECEIVE: bad project (", 0), 0u) << rig.status();
}

// A SysEx message that broke off or grew too long, and a message with the
// program's dump header that does not decode, are said so in the status bar;
// nothing is stored from them. Another maker's SysEx passes in silence.
TEST(AppMidi, ABrokenSysexMessageOrDamagedDumpIsReported) {
    const std::string damaged = "SYSEX RECEIVE: a dump arrived damaged and was dropped";
    // A project dump with a clock byte gathered inside: its nibbles shift.
    std::vector<std::uint8_t> with_clock = dump(SysexDumpType::Project, 0, Project::create().to_json_compact());
    with_clock.insert(with_clock.begin() + static_cast<std::ptrdiff_t>(with_clock.size() / 2), 0xF8);
    // The row is worth something only if the stray byte really breaks the decoding, so that is
    // checked first.
    ASSERT_FALSE(parse_sysex_dump(with_clock));
    // The byte 0xFF occurs nowhere in valid UTF-8, so the dump's framing is sound and only its
    // text is bad.
    const std::string not_utf8 = "\xFF";
    struct Row {
        const char* name;
        SysexFault fault;
        std::vector<std::uint8_t> bytes;
        std::string status;
    };
    // The two rows with a fault carry no bytes, as the fault alone decides the message. Silence is
    // expected when the header differs, here by 0x33 in place of 0x32, and when the header fits
    // but the type is unknown.
    const Row rows[] = {
        {"cut", SysexFault::Cut, {}, "SYSEX RECEIVE: a SysEx message broke off before its end and was dropped"},
        {"too long", SysexFault::TooLong, {}, "SYSEX RECEIVE: a SysEx message too long to receive was dropped"},
        {"project with a clock inside", SysexFault::None, with_clock, damaged},
        {"project not UTF-8", SysexFault::None, dump(SysexDumpType::Project, 0, not_utf8), damaged},
        {"pattern not UTF-8", SysexFault::None, dump(SysexDumpType::Pattern, 0, not_utf8), damaged},
        {"preset not UTF-8", SysexFault::None, dump(SysexDumpType::Preset, 0, not_utf8), damaged},
        {"header alone", SysexFault::None, {0xF0, 0x7D, 0x51, 0x4C, 0x32, 0xF7}, damaged},
        {"header without its index", SysexFault::None, {0xF0, 0x7D, 0x51, 0x4C, 0x32, 0x01, 0x00, 0xF7}, damaged},
        {"another maker's", SysexFault::None, {0xF0, 0x7D, 0x51, 0x4C, 0x33, 0x01, 0x00, 0x00, 0xF7}, ""},
        {"a type of dump not known", SysexFault::None, dump(SysexDumpType{9}, 0, "{}"), ""},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        AppRig rig(midi_settings());
        rig.frame();
        // Given straight to the handler, because the fault travels beside the bytes. Each row has
        // a fresh rig, so an empty status means that nothing was said.
        rig.app().handle_midi_message(IncomingMidi{row.bytes, rig.clock().now(), row.fault});
        ASSERT_TRUE(rig.settle_files());
        EXPECT_EQ(rig.status(), row.status);
        EXPECT_TRUE(project_file_is_absent(project_slot_path(0)));
        EXPECT_FALSE(std::filesystem::exists(preset_slot_path(presets_dir(), 0)));
    }
}

// A pattern overwrites a slot, so it is taken only while sysex_listen names one; otherwise the
// status bar just tells the user where to go. The pattern is sent with 3 tracks and must be filled
// up to TRACK_COUNT, since other code may index every track.
TEST(AppMidi, PatternDumpIsTakenOnlyWhileListeningAndIsMadeWhole) {
    AppRig rig(midi_settings());
    Pattern sent;
    sent.tracks.resize(3);
    sent.name = "THREE";
    const auto message = dump(SysexDumpType::Pattern, 0, sent.to_json_compact());
    rig.midi(message);
    rig.frame();
    EXPECT_EQ(rig.status(), "A pattern came in by SysEx: open SYSEX RECEIVE > PATTERN to store it");

    App& app = rig.app();
    app.project.pname = "EDITED";
    const std::uint64_t current = app.project.current;
    app.sysex_listen = SysexListen{0, current};
    rig.midi(message);
    rig.frame();
    // The slot listened for is the current pattern, so both the working copy in the project and
    // the stored pattern have to change. One dump ends the listening.
    EXPECT_EQ(app.project.pname, "THREE");
    EXPECT_EQ(app.project.tracks.size(), TRACK_COUNT);
    EXPECT_EQ(app.project.patterns[current].tracks.size(), TRACK_COUNT);
    EXPECT_EQ(app.project.patterns[current].fx.size(), FX_COUNT);
    EXPECT_FALSE(app.sysex_listen);
    EXPECT_EQ(rig.status(), "SYSEX RECEIVE: pattern stored in A01");
}

TEST(AppMidi, PresetDumpTakesTheFirstFreePresetSlot) {
    AppRig rig(midi_settings());
    Preset preset;
    preset.name = "BELL";
    rig.app().sysex_listen = SysexListen{1, 2};  // bank B
    rig.midi(dump(SysexDumpType::Preset, 0, preset.to_json_compact()));
    rig.frame();
    EXPECT_EQ(rig.status(), "SYSEX RECEIVE: preset BELL stored in B001");
    // Slot indexes run on through the banks: B001 is index 256, the first after the 256 slots of
    // bank A.
    EXPECT_TRUE(std::filesystem::exists(preset_slot_path(presets_dir(), 256)));
}

}  // namespace
}  // namespace quill
