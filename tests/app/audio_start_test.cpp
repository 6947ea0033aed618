// The main output and the MIDI ports opened beside the interface: frames go
// on while the audio system has not answered; the output it opens is taken
// over with the sound, and the input that waited for it acts after the
// pattern in use reached the engine; an opening that is late says why there
// is no sound and is still taken over; one that fails is tried again; PLAY
// without an output says so. An output, a stream or a MIDI port that stops
// on its own (its sound server went away) is given up, said, and opened again
// when the server is back, with the transport as the user left it. The audio
// input and the USB streams open beside the interface too: an audio system
// that answers them late is said as not answering, never as a missing device,
// and they open once it answers.
#include <gtest/gtest.h>

#include <fmt/format.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

#include "audio/bounded_audio_host.hpp"
#include "audio/midi/bounded_midi_layer.hpp"
#include "audio/midi/midi_ports.hpp"
#include "audio/pulse_server.hpp"
#include "params/param_defs.hpp"
#include "support/app_rig.hpp"
#include "ui/controller/key_messages.hpp"
#include "ui/shell/toolbar.hpp"

namespace quill {
namespace {

using test_support::AppRig;
using test_support::RigEngine;
using test_support::RigOptions;
using shell::no_audio_text;

// What PLAY says without an output: why there is none (by default, what
// brings one), and that the sound starts when one opens.
std::string no_output_play(std::string_view why = key_msg::NO_OUTPUT_ADVICE) {
    return fmt::format(key_msg::NO_OUTPUT_PLAY, why);
}

// The rig's output device "Rig Out" on a host whose server answers only when
// the test says so (TestAudioHost::run_beside).
RigOptions answering_late(std::uint32_t rate = 48000) {
    RigOptions o;
    o.engine = RigEngine::Real;
    o.prepare_host = [rate](TestAudioHost& host) {
        host.held.hold = true;
        host.table.back().output_config.rate = rate;
    };
    return o;
}

TEST(AudioStart, TheOutputOpenedBesideIsTakenOverAndTheInputThatWaitedFollowsThePattern) {
    RigOptions o = answering_late();
    o.cli.demo = true;
    o.cli.pattern = 5;  // the engine starts on the demo project's pattern 0
    AppRig rig(o);
    App& app = rig.app();
    EXPECT_FALSE(app.audio);
    EXPECT_FALSE(app.audio_error);  // nothing to say yet
    EXPECT_TRUE(app.output_starting());
    rig.frame();
    rig.tap(PanelKind::Play);  // waits for the opening, as if it had opened before
    EXPECT_TRUE(rig.inputs().empty());
    EXPECT_NE(rig.status(), no_output_play());
    EXPECT_FALSE(app.audio);

    EXPECT_EQ(rig.host().run_beside(), 1u);
    rig.frame();
    ASSERT_TRUE(app.audio);
    EXPECT_FALSE(app.audio->midi);  // taken by the "midi-out" thread
    EXPECT_FALSE(app.output_starting());
    EXPECT_FALSE(app.dirty);
    // The pattern came first: the start plays pattern 6, not the engine's first.
    EXPECT_EQ(load(rig.shared().playing), 1);
    EXPECT_EQ(load(rig.shared().playing_pattern), 5);
}

TEST(AudioStart, ALateOpeningSaysSoAndIsStillTakenOver) {
    AppRig rig(answering_late());
    App& app = rig.app();
    rig.frame(1.0);
    EXPECT_FALSE(app.audio_error);
    rig.tap(PanelKind::Play);
    EXPECT_NE(rig.status(), no_output_play(AUDIO_NOT_ANSWERING));
    rig.frame(2.5);  // past the start's 3 s: what waited acts, as without a device
    EXPECT_EQ(app.audio_error, AUDIO_NOT_ANSWERING);
    EXPECT_FALSE(app.output_starting());
    // The audio system has not answered: no advice to start it.
    EXPECT_EQ(rig.status(), no_output_play(AUDIO_NOT_ANSWERING));

    EXPECT_EQ(rig.host().run_beside(), 1u);
    rig.frame();
    ASSERT_TRUE(app.audio);
    EXPECT_FALSE(app.audio_error);
    rig.frame();
    // The sound starts as the PLAY's message said it would.
    EXPECT_EQ(load(rig.shared().playing), 1);
}

TEST(AudioStart, AnOutputThatDidNotOpenIsTriedAgainLookingForTheSystemAnew) {
    RigOptions o;
    o.engine = RigEngine::None;
    AppRig rig(o);
    App& app = rig.app();
    EXPECT_EQ(app.audio_error, "no audio output device");
    rig.frame(1.5);
    EXPECT_EQ(rig.host().rescans, 0);
    rig.frame(1.0);
    EXPECT_EQ(rig.host().rescans, 1);
    EXPECT_FALSE(app.audio);
    rig.tap(PanelKind::Play);
    EXPECT_EQ(rig.status(), no_output_play());

    // A sound system comes up.
    rig.host().table.push_back(TestDevice{.name = "Late Out", .output = true});
    rig.host().default_output = rig.host().table.size() - 1;
    rig.frame(2.1);
    EXPECT_EQ(rig.host().rescans, 2);
    ASSERT_TRUE(app.audio);
    EXPECT_EQ(app.audio->device_name, "Late Out");
    EXPECT_FALSE(app.audio_error);
}

// PLAY without any output yet: the first output to open plays, unless the
// transport was stopped meanwhile, by STOP or by anything else that stops it.
// The status bar promises the sound for as long as it is to start.
TEST(AudioStart, PlayWithoutAnyOutputStartsTheSoundWhenTheFirstOneOpens) {
    struct Case {
        const char* meanwhile;
        std::function<void(AppRig&)> act;
        bool plays_after;
    };
    const Case cases[] = {
        {"nothing", [](AppRig&) {}, true},
        {"STOP", [](AppRig& rig) { rig.tap(PanelKind::Stop); }, false},
        {"the demo song loaded", [](AppRig& rig) { shell::install_demo_song(rig.app()); }, false},
        {"the empty project installed", [](AppRig& rig) { shell::install_empty_project(rig.app()); }, false},
        {"STOP, then PLAY", [](AppRig& rig) {
             rig.tap(PanelKind::Stop);
             rig.tap(PanelKind::Play);
         }, true},
        // PLAY starts and pauses in turn, as with an output.
        {"PLAY", [](AppRig& rig) { rig.tap(PanelKind::Play); }, false},
        {"PLAY twice", [](AppRig& rig) {
             rig.tap(PanelKind::Play);
             rig.tap(PanelKind::Play);
         }, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.meanwhile);
        RigOptions o;
        o.engine = RigEngine::Real;
        o.prepare_host = [](TestAudioHost& host) { host.table.clear(); };  // no device at the start
        AppRig rig(o);
        App& app = rig.app();
        rig.frame(2.5);
        ASSERT_FALSE(app.audio);
        rig.tap(PanelKind::Play);
        EXPECT_EQ(rig.status(), no_output_play());
        c.act(rig);
        EXPECT_EQ(rig.status() == no_output_play(), c.plays_after) << rig.status();
        rig.host().table.push_back(TestDevice{.name = "Late Out", .output = true});
        rig.host().default_output = rig.host().table.size() - 1;
        rig.frame(2.1);
        ASSERT_TRUE(app.audio);
        rig.frame();
        EXPECT_EQ(load(rig.shared().playing), c.plays_after ? 1 : 0);
    }
}

// PLAY without an output says why there is none: the audio system that did
// not answer the output's last try, or the server that answered that it has
// no output device, in the failure's words, or else what brings an output; a
// later try that fails otherwise brings the advice back.
TEST(AudioStart, PlayWithoutAnOutputSaysWhyThereIsNone) {
    const char* late_client = "the JACK server did not start the program's client in time";
    // The start-up opening's device fails to open with `failure`.
    const auto failing = [](Error failure) {
        return [failure](TestAudioHost& host) { host.table.back().build_error = failure; };
    };
    struct Case {
        const char* name;
        std::function<void(TestAudioHost&)> present;  // the host the start-up's opening finds
        std::string said;
    };
    const Case cases[] = {
        {"not answering", failing(not_answering_error(late_client)), no_output_play(late_client)},
        {"no server", failing(unreachable_error("the JACK server cannot be reached")), no_output_play()},
        {"refused", failing(Error{"the device is busy"}), no_output_play()},
        // As the toolbar says it.
        {"a PulseAudio server without an output device",
         [](TestAudioHost& host) {
             host.serves = SoundSystem::Pulse;
             host.default_output.reset();
             host.unavailable_reason = no_device_error(PULSE_NO_OUTPUT);
         },
         no_output_play(PULSE_NO_OUTPUT)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RigOptions o;
        o.engine = RigEngine::Real;
        o.prepare_host = c.present;
        AppRig rig(o);
        App& app = rig.app();
        rig.frame();
        ASSERT_FALSE(app.audio);
        rig.tap(PanelKind::Play);
        EXPECT_EQ(rig.status(), c.said);

        rig.host().unavailable_reason.reset();
        rig.host().default_output = rig.host().table.size() - 1;
        rig.host().table.back().build_error = Error{"the device is busy"};
        rig.frame(2.1);  // tried again
        ASSERT_FALSE(app.audio);
        rig.tap(PanelKind::Stop);
        rig.tap(PanelKind::Play);
        EXPECT_EQ(rig.status(), no_output_play());
    }
}

// REC + PLAY without any output yet: LIVE RECORDING is on at once, and the
// first output to open starts with the count-in the press asked for, unless
// STOP came meanwhile. PLAY meanwhile turns LIVE RECORDING off and keeps the
// start, and the status bar says that the pattern starts when an output opens
// (STOP then takes that back); with the start dropped meanwhile, it says only
// that LIVE RECORDING is off.
TEST(AudioStart, LiveRecordingWithoutAnyOutputStartsWithItsCountInWhenTheFirstOneOpens) {
    struct Case {
        const char* meanwhile;
        std::function<void(AppRig&)> act;
        std::string said;  // the status bar then
        bool live;         // LIVE RECORDING is still on
        bool plays;        // the output plays when it opens
    };
    const Case cases[] = {
        {"nothing", [](AppRig&) {}, no_output_play(), true, true},
        {"STOP", [](AppRig& rig) { rig.tap(PanelKind::Stop); }, std::string(key_msg::LIVE_OFF), false, false},
        {"PLAY", [](AppRig& rig) { rig.tap(PanelKind::Play); }, std::string(key_msg::LIVE_OFF_WAITING), false,
         true},
        {"PLAY, then STOP",
         [](AppRig& rig) {
             rig.tap(PanelKind::Play);
             rig.tap(PanelKind::Stop);
         },
         "", false, false},
        {"the demo song loaded, then PLAY",
         [](AppRig& rig) {
             shell::install_demo_song(rig.app());
             rig.tap(PanelKind::Play);
         },
         std::string(key_msg::LIVE_OFF), false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.meanwhile);
        RigOptions o;
        o.engine = RigEngine::Real;
        o.cli.empty = true;  // 120 BPM in 4/4: a bar of 16 steps lasts 2 s
        o.prepare_host = [](TestAudioHost& host) { host.table.clear(); };
        AppRig rig(o);
        App& app = rig.app();
        rig.frame(2.5);
        ASSERT_FALSE(app.audio);
        app.project.metro.preroll = 1;
        rig.press(PanelKind::Rec);
        rig.tap(PanelKind::Play);
        rig.release(PanelKind::Rec);
        EXPECT_TRUE(app.live_recording);
        EXPECT_EQ(rig.status(), no_output_play());
        app.project.metro.preroll = 0;  // the count-in is the press's
        c.act(rig);
        EXPECT_EQ(rig.status(), c.said);
        EXPECT_EQ(app.live_recording, c.live);
        rig.host().table.push_back(TestDevice{.name = "Late Out", .output = true});
        rig.host().default_output = rig.host().table.size() - 1;
        rig.frame(2.1);
        ASSERT_TRUE(app.audio);
        rig.frame();
        EXPECT_EQ(load(rig.shared().playing), c.plays ? 1 : 0);
        if (!c.plays) continue;
        EXPECT_EQ(app.live_recording, c.live);
        rig.pump(48000);  // 1 s: still counting in
        EXPECT_EQ(load(rig.shared().steps_played), 0u);
        rig.pump(72000);  // past the bar
        EXPECT_GT(load(rig.shared().steps_played), 0u);
    }
}

// Decodes every file to one frame per 1000 Hz of the rate asked for.
class RateLoader final : public SampleLoader {
public:
    SampleFileResult load_file(const std::string&, std::uint32_t rate) override {
        SampleData d;
        d.left.assign(rate / 1000, 0.5f);
        d.right = d.left;
        d.name = "kick";
        return d;
    }
    SharedSample load_factory(const std::string&, std::uint32_t) override { return nullptr; }
};

TEST(AudioStart, SamplesDecodedBeforeTheOutputOpenedAreDecodedAgainAtItsRate) {
    RigOptions o = answering_late(44100);
    o.samples = std::make_shared<RateLoader>();
    o.cli.empty = true;
    o.cli.samp = {CliSamp{0, "kick.wav"}};
    AppRig rig(o);
    App& app = rig.app();
    const auto slot = static_cast<std::size_t>(app.project.tracks[0].values[pid::SAMP]);
    ASSERT_GE(slot, 1u);
    ASSERT_GE(app.sample_buffers.size(), slot);
    ASSERT_TRUE(app.sample_buffers[slot - 1]);
    EXPECT_EQ(app.sample_buffers[slot - 1]->left.size(), 48u);
    rig.host().run_beside();
    rig.frame();
    ASSERT_TRUE(app.audio);
    EXPECT_EQ(app.sample_rate, 44100u);
    ASSERT_TRUE(app.sample_buffers[slot - 1]);
    EXPECT_EQ(app.sample_buffers[slot - 1]->left.size(), 44u);
}

TEST(AudioStart, MidiPortsOpenBesideAndKeepTheirNamesMeanwhile) {
    RigOptions o;
    o.settings.midi_out = "Rig MIDI Out";
    o.settings.midi_in = "Nowhere";
    o.prepare_midi = [](MidiPortDouble& midi) { midi.held.hold = true; };
    AppRig rig(o);
    App& app = rig.app();
    ASSERT_TRUE(app.midi_ports);
    EXPECT_EQ(app.midi_ports->output_name, "Rig MIDI Out");
    EXPECT_FALSE(midi_out_connected(*app.midi_ports));
    rig.frame();
    app.apply_settings();  // the same names: no second opening
    EXPECT_EQ(rig.midi_double().run_beside(), 1u);
    rig.frame();
    EXPECT_TRUE(midi_out_connected(*app.midi_ports));
    EXPECT_EQ(rig.status(), "MIDI IN Nowhere: not found");
}

constexpr const char* SERVER_GONE = "the JACK server went away";

// The rig's MIDI ports "Rig MIDI Out" and "Rig MIDI In" wanted by the settings.
RigOptions midi_ports_wanted() {
    RigOptions o;
    o.settings.midi_out = "Rig MIDI Out";
    o.settings.midi_in = "Rig MIDI In";
    return o;
}

RigOptions real_output() {
    RigOptions o;
    o.engine = RigEngine::Real;
    o.cli.demo = true;
    return o;
}

TEST(OutputLoss, AnOutputThatStopsIsGivenUpSaidAndTriedAgainUntilTheServerIsBack) {
    AppRig rig(real_output());
    App& app = rig.app();
    ASSERT_TRUE(app.audio);
    app.project.bpm = 97.0f;
    app.dirty = true;
    rig.frame();
    const std::uint64_t pattern = app.project.current;

    rig.host().streams.front()->end(SERVER_GONE);
    const auto opens = [&] { return rig.host().streams.size(); };
    rig.host().default_output.reset();  // the server is not back yet
    rig.frame();
    EXPECT_FALSE(app.audio);
    EXPECT_EQ(opens(), 0u);
    EXPECT_EQ(app.audio_error, AUDIO_OUTPUT_STOPPED);
    EXPECT_NE(rig.status().find("The audio output stopped (the JACK server went away)"), std::string::npos);
    auto text = no_audio_text(app);
    ASSERT_TRUE(text);
    EXPECT_EQ(text->shown, "No audio: the audio output stopped");
    EXPECT_EQ(text->whole, "No audio: the audio output stopped (the JACK server went away)");

    // Tried again after the interval: the server is still gone, and the
    // toolbar keeps saying why the sound stopped, with the retry's error.
    rig.frame(2.1);
    EXPECT_FALSE(app.audio);
    EXPECT_EQ(app.audio_error, AUDIO_OUTPUT_STOPPED);
    text = no_audio_text(app);
    ASSERT_TRUE(text);
    EXPECT_EQ(text->whole,
              "No audio: the audio output stopped (the JACK server went away); tried again: no audio output device");

    // The server is back: the next retry opens the output, and the project,
    // its pattern and tempo are as they were.
    rig.host().default_output = 0;
    rig.frame(1.0);
    EXPECT_FALSE(app.audio);  // not before the interval
    rig.frame(1.1);
    ASSERT_TRUE(app.audio);
    EXPECT_FALSE(app.audio_error);
    EXPECT_FALSE(app.outage.lost(SoundOutage::Part::Output));
    EXPECT_FALSE(no_audio_text(app));
    rig.frame();
    EXPECT_EQ(app.project.current, pattern);
    EXPECT_EQ(app.project.bpm, 97.0f);
    EXPECT_EQ(load(rig.shared().playing_pattern), static_cast<std::int32_t>(pattern));
}

// What the status bar says when the output stops: an output whose sound
// server went away says so in plain words, whatever the device layer's own
// words for it (those show under the pointer, in the toolbar's "No audio").
TEST(OutputLoss, AnOutputThatLostItsServerSaysThatTheServerWentAway) {
    struct Case {
        std::optional<SoundSystem> on;  // what the host says it serves
        StreamLoss lost;                // what the stream lost, as the device layer tells
        const char* layer_text;
        const char* status;
        const char* toolbar;  // the whole "No audio" text, under the pointer
    };
    const Case cases[] = {
        {SoundSystem::Jack, StreamLoss::Server, SERVER_GONE,
         "The audio output stopped (the JACK server went away). The sound comes back as soon as the JACK server "
         "answers again",
         "No audio: waiting for the JACK server (the JACK server went away)"},
        {SoundSystem::Pulse, StreamLoss::Server, "the connection to the PulseAudio server ended (Connection terminated)",
         "The audio output stopped (the PulseAudio server went away). The sound comes back as soon as the "
         "PulseAudio server answers again",
         "No audio: waiting for the PulseAudio server (the connection to the PulseAudio server ended (Connection "
         "terminated))"},
        // The server ended the stream: its device went away.
        {SoundSystem::Pulse, StreamLoss::Device, "the PulseAudio server ended the stream (Entity killed)",
         "The audio output stopped (its output device went away). The sound comes back as soon as the PulseAudio "
         "server has an output device again",
         "No audio: waiting for an output device of the PulseAudio server (the PulseAudio server ended the stream "
         "(Entity killed))"},
        {SoundSystem::Pulse, StreamLoss::Stream, "the device failed",
         "The audio output stopped (the device failed). The sound comes back as soon as the PulseAudio server "
         "answers again",
         "No audio: waiting for the PulseAudio server (the device failed)"},
        // A host that cannot tell its system has no server to name.
        {std::nullopt, StreamLoss::Server, "Connection terminated",
         "The audio output stopped (Connection terminated). The sound comes back as soon as the audio system "
         "answers again",
         "No audio: the audio output stopped (Connection terminated)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.layer_text);
        RigOptions o = real_output();
        o.prepare_host = [&](TestAudioHost& host) { host.serves = c.on; };
        AppRig rig(o);
        App& app = rig.app();
        ASSERT_TRUE(app.audio);
        TestAudioStream& stream = *rig.host().streams.front();
        if (c.lost == StreamLoss::Server) stream.lose_server(c.layer_text);
        else if (c.lost == StreamLoss::Device) stream.lose_device(c.layer_text);
        else stream.end(c.layer_text);
        rig.host().default_output.reset();  // the server is not back yet
        rig.frame();
        EXPECT_FALSE(app.audio);
        EXPECT_EQ(rig.status(), c.status);
        const auto text = no_audio_text(app);
        ASSERT_TRUE(text);
        EXPECT_EQ(text->whole, c.toolbar);
    }
}

// An output whose device went away while its server answers on (the last
// sink of a PulseAudio server unloaded or unplugged): said, tried again on
// that server, which says that it has no output, until it has one again.
TEST(OutputLoss, AnOutputThatLostItsDeviceWaitsForAnOutputDeviceOfItsServer) {
    RigOptions o = real_output();
    o.prepare_host = [](TestAudioHost& host) { host.serves = SoundSystem::Pulse; };
    AppRig rig(o);
    App& app = rig.app();
    ASSERT_TRUE(app.audio);
    TestAudioHost& host = rig.host();
    host.streams.front()->lose_device("the PulseAudio server ended the stream (Entity killed)");
    host.default_output.reset();
    host.unavailable_reason = no_device_error(PULSE_NO_OUTPUT);
    rig.frame();
    EXPECT_EQ(rig.status(),
              "The audio output stopped (its output device went away). The sound comes back as soon as the "
              "PulseAudio server has an output device again");
    rig.frame(2.1);  // tried again
    EXPECT_FALSE(app.audio);
    EXPECT_EQ(host.asked, std::vector<std::optional<SoundSystem>>{SoundSystem::Pulse});
    auto text = no_audio_text(app);
    ASSERT_TRUE(text);
    EXPECT_EQ(text->shown, "No audio: waiting for an output device of the PulseAudio server");
    EXPECT_EQ(text->whole,
              "No audio: waiting for an output device of the PulseAudio server (the PulseAudio server ended the "
              "stream (Entity killed)); tried again: the PulseAudio server has no output device");

    host.default_output = 0;
    host.unavailable_reason.reset();
    rig.frame(2.1);
    ASSERT_TRUE(app.audio);
    EXPECT_FALSE(no_audio_text(app));
    EXPECT_EQ(rig.status(), "The audio output is back on the PulseAudio server");
}

// Where an output is tried again, by where it was: on the system it was on
// alone (on ALSA, on its device) while another system answers meanwhile; an
// output that never opened on any system, in the start-up's order.
TEST(OutputLoss, AnOutputThatStoppedIsTriedAgainOnTheSystemItWasOnAlone) {
    enum Device : std::size_t { JackOut = 1, PulseOut, CardA, CardB };
    struct Case {
        std::optional<SoundSystem> on;  // none: no output opened at the start
        const char* waiting;            // the toolbar meanwhile
        const char* back_on;            // the device the output opens on again
        const char* back;               // the status bar then
    };
    const Case cases[] = {
        {SoundSystem::Jack, "No audio: waiting for the JACK server", "JACK out",
         "The audio output is back on the JACK server"},
        {SoundSystem::Pulse, "No audio: waiting for the PulseAudio server", "Pulse out",
         "The audio output is back on the PulseAudio server"},
        {SoundSystem::Alsa, "No audio: waiting for the ALSA device \"Card A\"", "Card A",
         "The audio output is back on the ALSA device \"Card A\""},
        {std::nullopt, "No audio: no audio output device", "Pulse out", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.on ? sound_system_name(*c.on) : "never opened");
        RigOptions o = real_output();
        o.prepare_host = [&](TestAudioHost& host) {
            for (const char* name : {"JACK out", "Pulse out", "Card A", "Card B"})
                host.table.push_back(TestDevice{.name = name, .output = true});
            host.systems = {{SoundSystem::Jack, true, JackOut}, {SoundSystem::Pulse, true, PulseOut},
                            {SoundSystem::Alsa, true, CardA}};
            // The system the output opens on at the start answers; none at all
            // when it opens nowhere.
            for (auto& system : host.systems) system.answers = c.on == system.system;
            const auto start = std::find_if(host.systems.begin(), host.systems.end(),
                                            [&](const auto& system) { return system.answers; });
            host.serves = c.on;
            host.default_output = start != host.systems.end() ? start->output : std::nullopt;
        };
        AppRig rig(o);
        App& app = rig.app();
        TestAudioHost& host = rig.host();
        const auto system = [&](SoundSystem s) -> TestAudioHost::System& {
            return *std::find_if(host.systems.begin(), host.systems.end(), [&](const auto& x) { return x.system == s; });
        };
        if (c.on) {
            ASSERT_TRUE(app.audio);
            host.streams.front()->end(SERVER_GONE);
            // The output's system goes (on ALSA, its card: another is the
            // default now), every other one answers.
            for (auto& other : host.systems) other.answers = true;
            if (*c.on == SoundSystem::Alsa) {
                host.table[CardA].output = false;
                system(SoundSystem::Alsa).output = CardB;
            } else {
                system(*c.on).answers = false;
            }
        }
        rig.frame();
        auto text = no_audio_text(app);
        ASSERT_TRUE(text);
        EXPECT_EQ(text->shown, c.waiting);
        const std::size_t asked_before = host.asked.size();
        rig.frame(2.1);
        rig.frame(2.1);
        if (c.on) {
            EXPECT_FALSE(app.audio) << "opened on " << app.audio->device_name;
            EXPECT_EQ(host.asked.size(), asked_before + 2);
            for (std::size_t i = asked_before; i < host.asked.size(); ++i) EXPECT_EQ(host.asked[i], c.on);
            // The system (on ALSA, the card) is back.
            if (*c.on == SoundSystem::Alsa) host.table[CardA].output = true;
            else system(*c.on).answers = true;
            rig.frame(2.1);
        } else {
            EXPECT_FALSE(app.audio);
            system(SoundSystem::Pulse).answers = true;
            rig.frame(2.1);
            for (std::size_t i = asked_before; i < host.asked.size(); ++i) EXPECT_EQ(host.asked[i], std::nullopt);
        }
        ASSERT_TRUE(app.audio);
        EXPECT_EQ(app.audio->device_name, c.back_on);
        if (c.back) {
            EXPECT_EQ(rig.status(), c.back);
        }
    }
}

// MIDI ports that stopped with their server are looked for on its system
// alone; a change of the settings meanwhile looks for its ports on any
// system, as at the start.
TEST(OutputLoss, MidiPortsThatStoppedAreTriedOnTheirSystemAlone) {
    RigOptions o = midi_ports_wanted();
    o.prepare_midi = [](MidiPortDouble& midi) { midi.serves = SoundSystem::Jack; };
    AppRig rig(o);
    App& app = rig.app();
    rig.frame();
    ASSERT_TRUE(app.midi_ports && midi_out_connected(*app.midi_ports));
    ASSERT_EQ(rig.midi_double().served_only.size(), 1u);
    EXPECT_EQ(rig.midi_double().served_only.back(), std::nullopt);

    rig.midi_double().end_connections("the JACK server has stopped");
    rig.midi_double().set_outputs({});
    rig.frame();
    rig.frame(2.1);
    rig.frame();
    ASSERT_EQ(rig.midi_double().served_only.size(), 2u);
    EXPECT_EQ(rig.midi_double().served_only.back(), SoundSystem::Jack);
    EXPECT_TRUE(rig.midi_double().input_connected(0));
    EXPECT_FALSE(midi_out_connected(*app.midi_ports));

    app.settings_menu.settings.midi_out = "Another MIDI Out";
    app.apply_settings();
    rig.frame();
    ASSERT_EQ(rig.midi_double().served_only.size(), 3u);
    EXPECT_EQ(rig.midi_double().served_only.back(), std::nullopt);
    EXPECT_EQ(rig.status(), "MIDI OUT Another MIDI Out: not found");
    rig.midi_double().set_outputs({"Another MIDI Out"});
    rig.frame(2.1);
    rig.frame();
    EXPECT_TRUE(midi_out_connected(*app.midi_ports));
    EXPECT_EQ(rig.midi_double().served_only.back(), SoundSystem::Jack) << "tried where it was looked for";
}

// An opening of the MIDI ports that the MIDI system has not answered within
// a call's limit is said as not answering, once, and still taken over when
// it ends.
TEST(AudioStart, AMidiOpeningLeftUnansweredIsSaidOnceAndStillTakenOver) {
    RigOptions o = midi_ports_wanted();
    o.prepare_midi = [](MidiPortDouble& midi) { midi.held.hold = true; };
    AppRig rig(o);
    App& app = rig.app();
    const std::string said = std::string("MIDI OUT Rig MIDI Out: ") + MIDI_NOT_ANSWERING +
                             "; MIDI IN Rig MIDI In: " + MIDI_NOT_ANSWERING;
    rig.frame();
    EXPECT_NE(rig.status(), said);  // within a call's limit: nothing yet
    rig.frame(2.0);
    EXPECT_EQ(rig.status(), said);
    app.set_status_message("PATTERN A02");
    for (int i = 0; i < 5; ++i) rig.frame(2.0);
    EXPECT_EQ(rig.status(), "PATTERN A02") << "said again";

    EXPECT_EQ(rig.midi_double().run_beside(), 1u);
    rig.frame();
    ASSERT_TRUE(app.midi_ports);
    EXPECT_TRUE(midi_out_connected(*app.midi_ports));
    EXPECT_TRUE(rig.midi_double().input_connected(0));
    EXPECT_EQ(rig.status(), "PATTERN A02");
}

// A MIDI port the settings name that does not open is missing, whatever the
// reason: a system that did not answer, a port refused, a port not there. It
// is said once, and asked for again, on its system, until it opens; a try
// says it again only when the reason is a new one.
TEST(AudioStart, AMissingMidiPortIsSaidOnceAndTriedAgainUntilItOpens) {
    struct Case {
        const char* name;
        std::function<void(MidiPortDouble&)> miss;
        const char* said;
        std::function<void(MidiPortDouble&)> change;  // another reason
        const char* said_then;
        std::function<void(MidiPortDouble&)> mend;
    };
    const Case cases[] = {
        {"not answering",
         [](MidiPortDouble& m) { m.refuse_output(0, not_answering_error("the JACK server did not answer")); },
         "MIDI OUT Rig MIDI Out: the JACK server did not answer",
         [](MidiPortDouble& m) { m.set_outputs({}); }, "MIDI OUT Rig MIDI Out: not found",
         [](MidiPortDouble& m) {
             m.set_outputs({"Rig MIDI Out"});
             m.admit_output(0);
         }},
        {"refused", [](MidiPortDouble& m) { m.refuse_output(0, Error{"the port is busy"}); },
         "MIDI OUT Rig MIDI Out: the port is busy",
         [](MidiPortDouble& m) { m.refuse_output(0, Error{"the port is in use"}); },
         "MIDI OUT Rig MIDI Out: the port is in use", [](MidiPortDouble& m) { m.admit_output(0); }},
        {"not there", [](MidiPortDouble& m) { m.set_outputs({}); }, "MIDI OUT Rig MIDI Out: not found",
         [](MidiPortDouble& m) { m.listing_failure = unreachable_error("the JACK server cannot be reached"); },
         "MIDI OUT Rig MIDI Out: the JACK server cannot be reached",
         [](MidiPortDouble& m) {
             m.listing_failure.reset();
             m.set_outputs({"Rig MIDI Out"});
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RigOptions o = midi_ports_wanted();
        o.prepare_midi = [&c](MidiPortDouble& midi) {
            midi.serves = SoundSystem::Jack;
            c.miss(midi);
        };
        AppRig rig(o);
        App& app = rig.app();
        rig.frame();
        ASSERT_TRUE(app.midi_ports);
        EXPECT_FALSE(midi_out_connected(*app.midi_ports));
        EXPECT_TRUE(rig.midi_double().input_connected(0));  // the other direction opened
        EXPECT_EQ(rig.status(), c.said);

        app.set_status_message("PATTERN A02");
        for (int i = 0; i < 5; ++i) rig.frame(2.1);  // tried again, past the message's time: nothing said
        EXPECT_EQ(rig.status(), "PATTERN A02");
        EXPECT_EQ(rig.midi_double().served_only.back(), SoundSystem::Jack);
        EXPECT_TRUE(app.outage.lost(SoundOutage::Part::Midi));

        c.change(rig.midi_double());
        rig.frame(2.1);
        rig.frame();
        EXPECT_EQ(rig.status(), c.said_then) << "a new reason is said";
        app.set_status_message("PATTERN A03");
        rig.frame(2.1);
        rig.frame(2.1);
        EXPECT_EQ(rig.status(), "PATTERN A03");

        c.mend(rig.midi_double());
        rig.frame(2.1);
        rig.frame();
        ASSERT_TRUE(app.midi_ports);
        EXPECT_TRUE(midi_out_connected(*app.midi_ports));
        EXPECT_TRUE(rig.midi_double().input_connected(0));
        EXPECT_EQ(rig.midi_double().inputs_opened(), 1u) << "the input was opened again";
        EXPECT_FALSE(app.outage.lost(SoundOutage::Part::Midi));
        EXPECT_EQ(rig.status(), "PATTERN A03");
    }
}

// A port that opened stays open while the other direction is missing: the
// tries, the missing port's coming and its peer's going again touch only
// the missing direction. The open one is the same connection throughout,
// never reset or closed (an output would send All Notes Off), and an input
// hands on what comes in meanwhile.
TEST(AudioStart, AnOpenMidiPortStaysAsItIsWhileTheOtherIsMissingComesAndGoes) {
    for (const bool output_missing : {false, true}) {
        SCOPED_TRACE(output_missing ? "MIDI OUT missing" : "MIDI IN missing");
        RigOptions o = midi_ports_wanted();
        o.prepare_midi = [output_missing](MidiPortDouble& midi) {
            if (output_missing) midi.set_outputs({});
            else midi.set_inputs({});
        };
        AppRig rig(o);
        App& app = rig.app();
        MidiPortDouble& midi = rig.midi_double();
        // The open direction: one connection, never reset or closed; an
        // input that hands on what comes in.
        const auto open_one_untouched = [&] {
            if (output_missing) {
                EXPECT_TRUE(midi.input_connected(0));
                EXPECT_EQ(midi.inputs_opened(), 1u);
                ASSERT_TRUE(app.midi_ports->receiver);
                EXPECT_TRUE(midi.deliver(0, std::vector<std::uint8_t>{0xFE}));
                EXPECT_TRUE(app.midi_ports->receiver->try_recv()) << "what came in was not handed on";
                return;
            }
            EXPECT_TRUE(midi_out_connected(*app.midi_ports));
            EXPECT_EQ(midi.outputs_opened(), 1u);
            for (const MidiDoubleEvent& e : midi.events()) {
                EXPECT_EQ(e.kind, MidiDoubleEvent::Kind::Send) << "the output was reset or closed";
                EXPECT_EQ(e.connection, 1u);
            }
        };
        rig.frame();
        open_one_untouched();
        for (int i = 0; i < 10; ++i) {
            rig.frame(2.1);
            midi_send(*app.midi_ports, std::vector<std::uint8_t>{0xF8});
            open_one_untouched();
        }

        // The missing port comes: it opens at the next try.
        if (output_missing) midi.set_outputs({"Rig MIDI Out"});
        else midi.set_inputs({"Rig MIDI In"});
        rig.frame(2.1);
        rig.frame();
        EXPECT_TRUE(midi_out_connected(*app.midi_ports));
        EXPECT_TRUE(midi.input_connected(0));
        EXPECT_FALSE(app.outage.lost(SoundOutage::Part::Midi));
        open_one_untouched();

        // Its peer goes away again: it alone closes, is said, and is missing.
        if (output_missing) {
            midi.end_output(0, "the port went away");
            midi.set_outputs({});
        } else {
            midi.end_input(0, "the port went away");
            midi.set_inputs({});
        }
        rig.frame();
        EXPECT_EQ(rig.status(), output_missing
                                    ? "MIDI OUT Rig MIDI Out: the port went away. It opens again as soon as the port is back"
                                    : "MIDI IN Rig MIDI In: the port went away. It opens again as soon as the port is back");
        EXPECT_EQ(output_missing ? midi_out_connected(*app.midi_ports) : midi.input_connected(0), false);
        EXPECT_TRUE(app.outage.lost(SoundOutage::Part::Midi));
        app.set_status_message("PATTERN A02");
        for (int i = 0; i < 4; ++i) {
            rig.frame(2.1);
            open_one_untouched();
        }
        EXPECT_EQ(rig.status(), "PATTERN A02") << "the tries said what was said";
    }
}

// The MIDI ports' client whose cycles stop while nothing ended (a peer
// upstream that hangs) is in a stall: said once, kept with every port, and
// said back when its cycles come again.
TEST(AudioStart, AStallOfTheMidiPortsIsSaidAndTheyStay) {
    AppRig rig(midi_ports_wanted());
    App& app = rig.app();
    MidiPortDouble& midi = rig.midi_double();
    std::uint64_t cycles = 0;
    midi.set_cycles(cycles);
    rig.frame();
    ASSERT_TRUE(midi_out_connected(*app.midi_ports));
    for (int i = 0; i < 60; ++i) {
        midi.set_cycles(++cycles);
        rig.frame(0.1);
    }
    EXPECT_NE(rig.status(), MIDI_PORTS_STALLED);
    for (int i = 0; i < 40; ++i) rig.frame(0.1);
    EXPECT_EQ(rig.status(), MIDI_PORTS_STALLED);
    app.set_status_message("PATTERN A02");
    for (int i = 0; i < 200; ++i) rig.frame(0.1);
    EXPECT_EQ(rig.status(), "PATTERN A02") << "said again";
    EXPECT_TRUE(midi_out_connected(*app.midi_ports));
    EXPECT_TRUE(midi.input_connected(0));
    EXPECT_EQ(midi.outputs_opened(), 1u);
    EXPECT_EQ(midi.inputs_opened(), 1u);
    EXPECT_TRUE(midi.events().empty()) << "the output was reset or closed";
    midi.set_cycles(++cycles);
    rig.frame();
    EXPECT_EQ(rig.status(), MIDI_PORTS_BACK);
}

// What the transport does when the next output opens, by what it did when
// the output stopped and the key pressed meanwhile.
TEST(OutputLoss, TheNextOutputPlaysAsTheTransportWasLeft) {
    struct Case {
        bool playing;
        std::optional<PanelKind> meanwhile;
        bool plays_after;
    };
    const Case cases[] = {
        {true, std::nullopt, true},
        {false, std::nullopt, false},
        {true, PanelKind::Stop, false},
        {false, PanelKind::Play, true},
        {true, PanelKind::Play, false},  // as PLAY pauses a pattern that plays
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "playing " << c.playing << ", key meanwhile "
                                          << (c.meanwhile ? int(*c.meanwhile) : -1));
        AppRig rig(real_output());
        App& app = rig.app();
        ASSERT_TRUE(app.audio);
        if (c.playing) {
            rig.tap(PanelKind::Play);
        }
        rig.frame();
        ASSERT_EQ(load(rig.shared().playing), c.playing ? 1 : 0);
        rig.host().streams.front()->end(SERVER_GONE);
        rig.frame();
        ASSERT_FALSE(app.audio);
        if (c.meanwhile) {
            rig.tap(*c.meanwhile);
        }
        if (c.meanwhile == PanelKind::Play) {
            EXPECT_EQ(rig.status() == no_output_play(), c.plays_after);
        }
        rig.frame(2.1);
        ASSERT_TRUE(app.audio);
        rig.frame();
        EXPECT_EQ(load(rig.shared().playing), c.plays_after ? 1 : 0);
    }
}

// The rig's output with the USB output "USB A", the default audio input
// "Mic" and, with `usb_in`, the USB input "USB B".
RigOptions output_with_streams(bool usb_in) {
    RigOptions o = real_output();
    o.settings.usb_config = 2;
    o.settings.usb_dev_out = "USB A";
    if (usb_in) o.settings.usb_dev_in = "USB B";
    o.prepare_host = [usb_in](TestAudioHost& host) {
        host.table.push_back(TestDevice{.name = "USB A", .output = true});
        if (usb_in) host.table.push_back(TestDevice{.name = "USB B", .input = true});
        host.table.push_back(TestDevice{.name = "Mic", .input = true});
        host.default_input = host.table.size() - 1;
    };
    return o;
}

// The sampling screen listens to the audio input, which opens it.
void listen_to_input(App& app) {
    app.screen = Screen::Sampling;
    app.recorder.source = RECORD_SOURCE_INPUT;
}

// The output's server went away, and the streams on it learn of it
// themselves, at once, a frame later or never: each that learns says its end
// on standard error once, and none is kept open past the limit.
TEST(OutputLoss, EachStreamThatWentWithTheServerSaysItsOwnEndOnce) {
    enum class Learns { WithTheOutput, AFrameLater, Never };
    for (const Learns learns : {Learns::WithTheOutput, Learns::AFrameLater, Learns::Never}) {
        SCOPED_TRACE(int(learns));
        AppRig rig(output_with_streams(false));
        App& app = rig.app();
        listen_to_input(app);
        rig.frame();
        ASSERT_TRUE(app.usb_out_stream);
        ASSERT_TRUE(app.input_stream);
        std::vector<TestAudioStream*> others;
        for (TestAudioStream* s : rig.host().streams) {
            s->tells_end_when_looked_at = true;
            if (s != rig.host().streams.front()) others.push_back(s);
        }
        ASSERT_EQ(others.size(), 2u);
        testing::internal::CaptureStderr();
        rig.host().streams.front()->lose_server(SERVER_GONE);
        if (learns == Learns::WithTheOutput)
            for (TestAudioStream* s : others) s->lose_server(SERVER_GONE);
        rig.frame();
        EXPECT_FALSE(app.audio);
        EXPECT_FALSE(app.input_stream);
        if (learns == Learns::AFrameLater) {
            for (TestAudioStream* s : others) s->lose_server(SERVER_GONE);
        }
        rig.frame();
        rig.frame(2.1);
        rig.frame();
        const std::string said = testing::internal::GetCapturedStderr();
        const auto count = [&](const std::string& line) {
            std::size_t n = 0;
            for (std::size_t at = said.find(line); at != std::string::npos; at = said.find(line, at + 1)) ++n;
            return n;
        };
        const std::size_t each = learns == Learns::Never ? 0 : 1;
        EXPECT_EQ(count(fmt::format("audio stream error: {}\n", SERVER_GONE)), 1u) << said;
        EXPECT_EQ(count(fmt::format("audio input error: {}\n", SERVER_GONE)), each) << said;
        EXPECT_EQ(count(fmt::format("USB audio output error: {}\n", SERVER_GONE)), each) << said;
        // Nothing of the old server is kept; the output and the streams came back.
        ASSERT_TRUE(app.audio);
        EXPECT_TRUE(app.ending_streams.empty());
        EXPECT_TRUE(app.input_stream);
        EXPECT_TRUE(app.usb_out_stream);
    }
}

TEST(OutputLoss, TheUsbStreamsAndTheInputGoWithTheOutputAndComeBackWithTheSettingsChoices) {
    AppRig rig(output_with_streams(true));
    App& app = rig.app();
    listen_to_input(app);
    rig.frame();
    ASSERT_TRUE(app.usb_out_stream);
    ASSERT_TRUE(app.usb_in_stream);
    ASSERT_TRUE(app.input_stream);
    EXPECT_EQ(rig.host().streams.size(), 4u);

    rig.host().streams.front()->end(SERVER_GONE);
    rig.frame();
    EXPECT_FALSE(app.audio);
    EXPECT_FALSE(app.usb_out_stream);
    EXPECT_FALSE(app.usb_in_stream);
    EXPECT_FALSE(app.input_stream);
    EXPECT_TRUE(rig.host().streams.empty());

    rig.frame(2.1);
    ASSERT_TRUE(app.audio);
    rig.frame();
    ASSERT_TRUE(app.usb_out_stream);
    EXPECT_EQ(app.usb_out_stream->device_name, "USB A");
    ASSERT_TRUE(app.usb_in_stream);
    EXPECT_EQ(app.usb_in_stream->device_name, "USB B");
    ASSERT_TRUE(app.input_stream);
    EXPECT_EQ(app.input_stream->device_name, "Mic");
}

TEST(OutputLoss, AStreamThatStopsAloneIsDroppedSaidAndTriedAgainOnce) {
    RigOptions o = real_output();
    o.settings.usb_config = 2;
    o.settings.usb_dev_out = "USB A";
    o.prepare_host = [](TestAudioHost& host) { host.table.push_back(TestDevice{.name = "USB A", .output = true}); };
    AppRig rig(o);
    App& app = rig.app();
    rig.frame();
    ASSERT_TRUE(app.usb_out_stream);
    ASSERT_EQ(rig.host().streams.size(), 2u);

    rig.host().streams.back()->end("the device was unplugged");
    rig.frame();
    EXPECT_TRUE(app.audio);
    EXPECT_FALSE(app.usb_out_stream);
    EXPECT_EQ(rig.status(), "USB OUT stopped: the device was unplugged");
    rig.frame(2.1);
    ASSERT_TRUE(app.usb_out_stream);
    EXPECT_EQ(rig.status(), "USB OUT: USB A");
}

// A device that stops calling a stream while nothing says that the stream
// ended (a JACK server that pauses) leaves it silent: once its cycles have not
// come for STREAM_CYCLES_LIMIT the stall is said, the stream is kept (its
// connections with it), and when the cycles come again the status bar says
// that the sound is back. A stall that comes with the output's is the
// output's. Cycles that go on, however slowly the frames come, say nothing.
TEST(OutputLoss, AStreamWhoseCyclesStopIsSaidAndKeptUntilTheyComeAgain) {
    enum class Quiet { None, Output, UsbOut, Input, All };
    struct Row {
        const char* what;
        Quiet quiet;              // the streams whose cycles stop
        double seconds;           // how long they stay away
        const char* stalled;      // the status bar during the stall; none: nothing said
        const char* back;         // and once the cycles come again
    };
    const std::string output_stalled = SoundOutage{}.output_stall_text();
    const Row rows[] = {
        {"the output, past the limit", Quiet::Output, 3.5, output_stalled.c_str(), "The audio output is back"},
        {"the output, short of the limit", Quiet::Output, 2.5, nullptr, nullptr},
        {"the USB output", Quiet::UsbOut, 3.5, "USB OUT stopped: the sound system stopped running it", "USB OUT is back"},
        {"the audio input", Quiet::Input, 3.5, "Audio input stopped: the sound system stopped running it",
         "Audio input is back"},
        {"every stream: the server paused", Quiet::All, 10.0, output_stalled.c_str(), "The audio output is back"},
        {"none: every stream is called", Quiet::None, 10.0, nullptr, nullptr},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        RigOptions o = output_with_streams(false);
        o.pump_frames = 0;  // pumped below, stream by stream
        o.prepare_host = [with_streams = o.prepare_host](TestAudioHost& host) {
            with_streams(host);
            host.streams_count_cycles = true;
        };
        AppRig rig(o);
        App& app = rig.app();
        listen_to_input(app);
        // Each stream the device calls gets one buffer, as a device cycle.
        const auto cycle = [&](Quiet quiet) {
            std::vector<float> buffer(256 * 2);
            for (TestAudioStream* s : rig.host().streams) {
                const std::string name = rig.host().table[s->device.id].name.value_or("");
                const Quiet is = name == "USB A" ? Quiet::UsbOut : name == "Mic" ? Quiet::Input : Quiet::Output;
                if (is == quiet || quiet == Quiet::All) continue;
                if (!s->pump(std::span<float>(buffer))) s->pump(std::span<const float>(buffer));
            }
        };
        rig.frame();
        cycle(Quiet::None);
        rig.frame();
        ASSERT_TRUE(app.audio);
        ASSERT_TRUE(app.usb_out_stream);
        ASSERT_TRUE(app.input_stream);
        app.status_message.reset();
        const std::size_t streams_built = rig.host().streams.size();
        for (double t = 0; t < row.seconds; t += 0.5) {
            cycle(row.quiet);
            rig.frame(0.5);
        }
        // Nothing is closed or opened again.
        EXPECT_TRUE(app.audio);
        EXPECT_TRUE(app.usb_out_stream);
        EXPECT_TRUE(app.input_stream);
        EXPECT_EQ(rig.host().streams.size(), streams_built);
        const bool output_quiet = row.stalled && (row.quiet == Quiet::Output || row.quiet == Quiet::All);
        EXPECT_EQ(no_audio_text(app).has_value(), output_quiet);  // no rate, no level
        if (output_quiet) {
            EXPECT_EQ(no_audio_text(app)->whole,
                      fmt::format("No audio: waiting for the audio system ({})", STREAM_CYCLES_STOPPED));
        }
        if (!row.stalled) {
            EXPECT_FALSE(app.status_message) << rig.status();
            continue;
        }
        EXPECT_EQ(rig.status(), row.stalled);

        // The cycles come again: the same streams play on, and it is said.
        cycle(Quiet::None);
        rig.frame(0.1);
        EXPECT_EQ(rig.status(), row.back);
        EXPECT_FALSE(no_audio_text(app));
        EXPECT_EQ(rig.host().streams.size(), streams_built);
        EXPECT_TRUE(app.audio && app.usb_out_stream && app.input_stream);
    }
}

// An audio system that answers late, when a stream opens at the start or
// after it stopped, is said as not answering, never as a missing device, and
// the stream opens once it answers, whichever layer gave up on the answer (a
// sound server's own client names its server); a server that cannot be
// reached is said so, and the stream opens once one takes it; one that
// answers that the device is not there says so, and the stream is not tried
// again.
TEST(StreamOpening, ALateAudioSystemIsSaidAsNotAnsweringAndTheStreamOpensOnceItAnswers) {
    enum class Stream { Input, UsbOut, UsbIn };
    enum class Answer {
        Late,     // the opening beside the interface runs on until the system answers
        GivenUp,  // the system's calls are given up (a bounded layer's limit)
        ServerLookSilent,    // the sound server's own client got no answer about its devices
        ServerStreamSilent,  // it got no answer to the stream
        ServerAbsent,        // it found no server to take the stream
        None,     // it answers that the device is not there
    };
    struct Texts {
        Stream stream;
        const char* not_answering;
        const char* server_silent;
        const char* missing;
        const char* opened;
    };
    constexpr const char* ABSENT = "the PulseAudio server cannot be reached (Connection refused)";
    const Texts streams[] = {
        {Stream::Input, "No audio input: the audio system does not answer",
         "No audio input: the PulseAudio server does not answer", "No audio input: no audio input device",
         "Audio input: Mic"},
        {Stream::UsbOut, "USB OUT did not open: the audio system does not answer",
         "USB OUT did not open: the PulseAudio server does not answer",
         "USB OUT did not open: no audio output device \"USB A\"", "USB OUT: USB A"},
        {Stream::UsbIn, "USB IN did not open: the audio system does not answer",
         "USB IN did not open: the PulseAudio server does not answer",
         "USB IN did not open: no audio input device \"USB B\"", "USB IN: USB B"},
    };
    enum Device : std::size_t { UsbA = 1, UsbB, Mic };
    for (const Texts& s : streams) {
        for (const bool after_stop : {false, true}) {
            for (const Answer answer :
                 {Answer::Late, Answer::GivenUp, Answer::ServerLookSilent, Answer::ServerStreamSilent,
                  Answer::ServerAbsent, Answer::None}) {
                SCOPED_TRACE(::testing::Message() << "stream " << int(s.stream)
                                                  << (after_stop ? ", after it stopped" : ", at the start")
                                                  << ", answer " << int(answer));
                RigOptions o = real_output();
                o.settings.usb_config = 2;
                if (s.stream == Stream::UsbOut) o.settings.usb_dev_out = "USB A";
                if (s.stream == Stream::UsbIn) o.settings.usb_dev_in = "USB B";
                o.prepare_host = [](TestAudioHost& host) {
                    host.table.push_back(TestDevice{.name = "USB A", .output = true});
                    host.table.push_back(TestDevice{.name = "USB B", .input = true});
                    host.table.push_back(TestDevice{.name = "Mic", .input = true});
                    host.default_input = Mic;
                };
                AppRig rig(o);
                App& app = rig.app();
                TestAudioHost& host = rig.host();
                ASSERT_TRUE(app.audio);
                if (s.stream == Stream::Input) listen_to_input(app);
                const auto open = [&]() -> bool {
                    switch (s.stream) {
                        case Stream::Input: return app.input_stream.has_value();
                        case Stream::UsbOut: return app.usb_out_stream.has_value();
                        case Stream::UsbIn: return app.usb_in_stream.has_value();
                    }
                    return false;
                };
                // The device is there, or not.
                const auto there = [&](bool yes) {
                    if (s.stream == Stream::Input)
                        host.default_input = yes ? std::optional<std::size_t>(Mic) : std::nullopt;
                    host.table[UsbA].output = yes;
                    host.table[UsbB].input = yes;
                };
                if (after_stop) {
                    rig.frame();
                    ASSERT_TRUE(open());
                    host.streams.back()->end("the device was unplugged");
                }
                const auto silent = not_answering_error(PULSE_NOT_ANSWERING);
                switch (answer) {
                    case Answer::Late: host.held.hold = true; break;
                    case Answer::GivenUp: host.late = true; break;
                    case Answer::ServerLookSilent:
                        there(false);
                        host.unavailable_reason = silent;
                        break;
                    case Answer::ServerStreamSilent:
                        for (TestDevice& d : host.table) d.build_error = silent;
                        break;
                    case Answer::ServerAbsent:
                        for (TestDevice& d : host.table) d.build_error = unreachable_error(ABSENT);
                        break;
                    case Answer::None: there(false); break;
                }
                for (int i = 0; i < 3; ++i) rig.frame(2.1);
                EXPECT_FALSE(open());
                const bool server_silent = answer == Answer::ServerLookSilent || answer == Answer::ServerStreamSilent;
                const std::string label = s.stream == Stream::Input ? "No audio input: "
                                          : s.stream == Stream::UsbOut ? "USB OUT did not open: "
                                                                       : "USB IN did not open: ";
                EXPECT_EQ(rig.status(), answer == Answer::None           ? s.missing
                                        : server_silent                  ? s.server_silent
                                        : answer == Answer::ServerAbsent ? label + ABSENT
                                                                         : s.not_answering);
                if (answer == Answer::Late) {
                    EXPECT_EQ(host.held.waiting.size(), 1u);  // one opening at a time
                }

                // The system answers, or the device comes: the stream opens,
                // unless its device was not there.
                host.held.hold = false;
                host.run_beside();
                host.late = false;
                host.unavailable_reason.reset();
                for (TestDevice& d : host.table) d.build_error.reset();
                there(true);
                app.status_message.reset();
                rig.frame(2.1);
                rig.frame(2.1);
                EXPECT_EQ(open(), answer != Answer::None);
                EXPECT_EQ(rig.status(), answer == Answer::None ? "" : s.opened);
            }
        }
    }
}

// Input that comes while the input's opening runs beside the interface, within
// the limit of a call, waits for it and then acts, as if the stream had opened
// in its own frame; an opening past that limit holds nothing.
TEST(StreamOpening, InputWaitsForAStreamOpeningWithinTheLimitOfACall) {
    for (const bool answered_in_time : {true, false}) {
        SCOPED_TRACE(answered_in_time ? "answered within the limit" : "late");
        RigOptions o = real_output();
        o.prepare_host = [](TestAudioHost& host) {
            host.table.push_back(TestDevice{.name = "Mic", .input = true});
            host.default_input = 1;
        };
        AppRig rig(o);
        App& app = rig.app();
        TestAudioHost& host = rig.host();
        host.held.hold = true;
        listen_to_input(app);
        rig.frame();
        ASSERT_TRUE(app.input_opening);
        bool acted = false;
        app.act_in_order([&](App&) { acted = app.input_stream.has_value() || !answered_in_time; });
        rig.frame(0.5);
        EXPECT_FALSE(acted);
        if (!answered_in_time) {
            rig.frame(2.0);
            EXPECT_TRUE(acted) << "input waited for an opening past the limit of a call";
            continue;
        }
        host.held.hold = false;
        host.run_beside();
        rig.frame(0.1);
        rig.frame(0.1);
        EXPECT_TRUE(acted);
    }
}

// An input opening that the audio system answers only after the output
// stopped was made for an engine that is gone: the input opens again for the
// next output, at that output's rate.
TEST(StreamOpening, AnOpeningAnsweredAfterTheOutputStoppedGivesWayToOneForTheNextOutput) {
    RigOptions o = real_output();
    o.prepare_host = [](TestAudioHost& host) {
        host.table.push_back(TestDevice{.name = "Mic",
                                        .input = true,
                                        .input_config = {44100, 2, SampleFormat::F32},
                                        .input_ranges = {{SampleFormat::F32, 2, 8000, 96000}}});
        host.default_input = host.table.size() - 1;
    };
    AppRig rig(o);
    App& app = rig.app();
    TestAudioHost& host = rig.host();
    ASSERT_TRUE(app.audio);
    listen_to_input(app);
    host.held.hold = true;
    rig.frame();
    ASSERT_EQ(host.held.waiting.size(), 1u);

    host.streams.front()->end(SERVER_GONE);
    rig.frame();
    ASSERT_FALSE(app.audio);
    host.table[0].output_config.rate = 44100;  // the output comes back at another rate
    host.held.hold = false;
    host.run_beside();  // the input opens, at 48000 Hz
    rig.frame(2.1);
    ASSERT_TRUE(app.audio);
    EXPECT_EQ(app.sample_rate, 44100u);
    ASSERT_TRUE(app.input_stream);
    std::vector<std::uint32_t> input_rates;
    for (const TestAudioStream* s : host.streams)
        if (!s->has_output()) input_rates.push_back(s->config.rate);
    EXPECT_EQ(input_rates, std::vector<std::uint32_t>{44100});
}

TEST(OutputLoss, AStreamErrorThatDoesNotEndTheStreamChangesNothing) {
    AppRig rig(real_output());
    App& app = rig.app();
    rig.tap(PanelKind::Play);
    rig.frame();
    app.status_message.reset();
    rig.host().streams.front()->fail("an underrun");
    rig.frame(3.0);
    ASSERT_TRUE(app.audio);
    EXPECT_EQ(rig.host().streams.size(), 1u);
    EXPECT_FALSE(app.status_message);
    EXPECT_EQ(load(rig.shared().playing), 1);
}

TEST(OutputLoss, MidiPortsThatGoWithTheirServerAreSaidAndOpenAgainQuietlyWhenItIsBack) {
    AppRig rig(midi_ports_wanted());
    App& app = rig.app();
    rig.frame();
    ASSERT_TRUE(app.midi_ports);
    ASSERT_TRUE(midi_out_connected(*app.midi_ports));
    ASSERT_TRUE(rig.midi_double().input_connected(0));

    rig.midi_double().end_connections("the JACK server has stopped");
    rig.midi_double().set_outputs({});
    rig.midi_double().set_inputs({});
    rig.midi_double().listing_failure = unreachable_error("the JACK server cannot be reached");
    rig.frame();
    ASSERT_TRUE(app.midi_ports);
    EXPECT_FALSE(midi_out_connected(*app.midi_ports));
    EXPECT_FALSE(rig.midi_double().input_connected(0));
    const std::string closed = "The MIDI ports closed (the JACK server has stopped). They open again as soon as it is back";
    EXPECT_EQ(rig.status(), closed);

    // Tried while the server is still gone: nothing opens, nothing is said.
    for (int i = 0; i < 4; ++i) rig.frame(2.1);
    rig.frame();
    EXPECT_EQ(rig.status(), closed);
    EXPECT_FALSE(midi_out_connected(*app.midi_ports));

    // The server is back without the ports: that is new.
    rig.midi_double().listing_failure.reset();
    rig.frame(2.1);
    rig.frame();
    EXPECT_EQ(rig.status(), "MIDI OUT Rig MIDI Out: not found; MIDI IN Rig MIDI In: not found");

    rig.midi_double().set_inputs({"Rig MIDI In"});
    rig.midi_double().set_outputs({"Rig MIDI Out"});
    rig.frame(2.1);
    rig.frame();
    ASSERT_TRUE(app.midi_ports);
    EXPECT_TRUE(midi_out_connected(*app.midi_ports));
    EXPECT_TRUE(rig.midi_double().input_connected(0));
    EXPECT_FALSE(app.outage.lost(SoundOutage::Part::Midi));
    EXPECT_EQ(app.midi_ports->output_name, "Rig MIDI Out");
    EXPECT_EQ(rig.status(), "MIDI OUT Rig MIDI Out: not found; MIDI IN Rig MIDI In: not found");
}

// A send of the "midi-out" thread may hold the output port for long while
// its server does not answer: the frame learns whether the ports ended
// without waiting for the port.
TEST(OutputLoss, TheFrameDoesNotWaitForTheMidiOutputPortToLearnWhetherItsPortsEnded) {
    AppRig rig(midi_ports_wanted());
    App& app = rig.app();
    rig.frame();
    ASSERT_TRUE(app.midi_ports && midi_out_connected(*app.midi_ports));

    std::mutex m;
    std::condition_variable cv;
    bool holding = false, release = false;
    std::thread sender([&] {
        std::lock_guard port(app.midi_out_port->mutex);
        std::unique_lock lock(m);
        holding = true;
        cv.notify_all();
        // Let go when told, or after a bound (a frame that waits for the port
        // then ends, and the test fails).
        cv.wait_for(lock, std::chrono::seconds(30), [&] { return release; });
        holding = false;
    });
    {
        std::unique_lock lock(m);
        cv.wait(lock, [&] { return holding; });
    }
    rig.frame();
    bool still_held = false;
    {
        std::lock_guard lock(m);
        still_held = holding;
        release = true;
    }
    cv.notify_all();
    sender.join();
    EXPECT_TRUE(still_held) << "the frame waited for the MIDI output port";
    EXPECT_TRUE(midi_out_connected(*app.midi_ports));
}

}  // namespace
}  // namespace quill
