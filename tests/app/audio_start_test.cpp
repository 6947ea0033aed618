// The main output and the MIDI ports opened beside the interface: frames go
// on while the audio system has not answered; the output it opens is taken
// over with the sound, and the input that waited for it acts after the
// pattern in use reached the engine; an opening that is late says why there
// is no sound and is still taken over; one that fails is tried again; PLAY
// without an output says so.
#include <gtest/gtest.h>

#include "audio/bounded_audio_host.hpp"
#include "audio/midi/midi_ports.hpp"
#include "params/param_defs.hpp"
#include "support/app_rig.hpp"
#include "ui/controller/key_messages.hpp"

namespace quill {
namespace {

using test_support::AppRig;
using test_support::RigEngine;
using test_support::RigOptions;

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
    EXPECT_NE(rig.status(), key_msg::NO_OUTPUT_PLAY);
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
    EXPECT_NE(rig.status(), key_msg::NO_OUTPUT_PLAY);
    rig.frame(2.5);  // past the start's 3 s: what waited acts, as without a device
    EXPECT_EQ(app.audio_error, AUDIO_NOT_ANSWERING);
    EXPECT_FALSE(app.output_starting());
    EXPECT_EQ(rig.status(), key_msg::NO_OUTPUT_PLAY);

    EXPECT_EQ(rig.host().run_beside(), 1u);
    rig.frame();
    ASSERT_TRUE(app.audio);
    EXPECT_FALSE(app.audio_error);
    EXPECT_EQ(load(rig.shared().playing), 0);  // neither PLAY reached it
    rig.tap(PanelKind::Play);
    rig.frame();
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
    EXPECT_EQ(rig.status(), key_msg::NO_OUTPUT_PLAY);

    // A sound system comes up.
    rig.host().table.push_back(TestDevice{.name = "Late Out", .output = true});
    rig.host().default_output = rig.host().table.size() - 1;
    rig.frame(2.1);
    EXPECT_EQ(rig.host().rescans, 2);
    ASSERT_TRUE(app.audio);
    EXPECT_EQ(app.audio->device_name, "Late Out");
    EXPECT_FALSE(app.audio_error);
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

}  // namespace
}  // namespace quill
