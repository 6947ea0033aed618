// Whole pictures of the recorder, trim, naming, value, list, machine and
// quantize screens (see golden.hpp).
#include <gtest/gtest.h>

#include "screens/golden.hpp"
#include "screens/screen_fixture.hpp"

namespace quill {
namespace {

using test_support::matches_golden;
using test_support::tone;

// Each test sets the app's state directly, composes one frame and compares it with the picture
// stored under the name it passes. No key handling runs, so a picture depends on the state a test
// writes plus what the fixture starts with. Tests that check several pictures build each on the
// state left by the one before, so the order of their steps matters. The checks are EXPECT, so a
// mismatch does not stop the later pictures from being compared.
class MenuScreens : public test_support::ScreenTest {};

TEST_F(MenuScreens, Recorder) {
    app().screen = Screen::Sampling;
    rig().shared().input_level_l = 0.7f;
    rig().shared().input_level_r = 0.4f;
    // Both peaks are stamped with the current time, so they have no age when drawn. They lie above
    // the live levels (0.9 over 0.7, 0.6 over 0.4), and left differs from right.
    app().input_peak_hold = {{{0.9f, app().now()}, {0.6f, app().now()}}};
    app().recorder.source = 1;
    app().recorder.armed = true;
    EXPECT_TRUE(matches_golden(compose(), "recorder"));
}

TEST_F(MenuScreens, TrimStereo) {
    app().screen = Screen::Trim;
    SamplerView v;
    v.take = tone(48000);
    // The marks lie at 20% and 80% of the 48000 frames, with the centre halfway at 24000.
    v.start = 9600;
    v.end = 38400;
    v.centre = 24000.0;
    v.stereo = true;
    v.preview_mode = 3;
    app().sampler_view = v;
    EXPECT_TRUE(matches_golden(compose(), "trim_stereo"));
}

TEST_F(MenuScreens, Naming) {
    app().screen = Screen::Naming;
    app().name_target = name_target::SampleName{};
    app().name_buffer.chars = {U'K', U'I', U'C', U'K', U' ', U'2'};
    app().name_buffer.cursor = 4;
    EXPECT_TRUE(matches_golden(compose(), "naming"));
    // The text and its cursor carry over from the first picture; only the grid position and the
    // held key change.
    app().name_buffer.grid_row = 1;
    app().name_buffer.grid_col = 12;
    hold(PanelKind::Func);
    EXPECT_TRUE(matches_golden(compose(), "naming_grid"));
}

TEST_F(MenuScreens, AssignSendFxMixer) {
    app().project.samples.assign(2, std::nullopt);
    app().project.samples[1] = SampleRef{"TAKE 12", "recordings/TAKE 12.wav"};
    // Slots count from 1, so slot 2 is samples[1], while samples[0] stays empty.
    app().saved_sample_slot = 2;
    app().screen = Screen::Assign;
    EXPECT_TRUE(matches_golden(compose(), "assign"));

    app().screen = Screen::SendFx;
    app().send_fx_page = 1;
    EXPECT_TRUE(matches_golden(compose(), "send_fx_reverb"));

    app().screen = Screen::Mixer;
    rig().shared().comp_reduction = 9.0f;
    EXPECT_TRUE(matches_golden(compose(), "mixer_compressor"));
}

TEST_F(MenuScreens, KeyboardSetup) {
    app().screen = Screen::KbSetup;
    app().project.kb.scale = 9;
    app().project.kb.root = 2;
    app().project.kb.fold = true;
    app().kb_octave = -1;
    EXPECT_TRUE(matches_golden(compose(), "kb_setup_fold"));
}

TEST_F(MenuScreens, PresetKitAndTags) {
    app().screen = Screen::PresetKit;
    app().preset_kit_cursor = 1;
    EXPECT_TRUE(matches_golden(compose(), "preset_kit"));

    app().screen = Screen::Tags;
    app().tag_editor.tags = {"BASS", "TEXTURE"};
    app().tag_editor.tag_cursor = 10;
    app().tag_editor.save_name = "DEEP";
    EXPECT_TRUE(matches_golden(compose(), "tags"));
}

TEST_F(MenuScreens, Library) {
    app().screen = Screen::Library;
    LibraryState& lib = app().library;
    lib.kind = LibraryKind::Presets;
    lib.mode = LibraryMode::Manage;
    lib.bank_filter = 0;
    const char* names[] = {"KICK HARD", "SNARE ROLLING LONG", nullptr, "SUB BASS", "GLASS PAD", "HAT", "NOISE FX",
                           "CHORD STAB", "TOM"};
    for (std::uint64_t i = 0; i < 9; ++i) {
        LibraryRow row;
        row.slot = i;
        // The null entry leaves row 2 with its default name, which puts an unnamed slot among the
        // named ones.
        if (names[i]) row.name = names[i];
        row.tags_text = i == 1 ? "SNARE" : i == 4 ? "PAD" : "";
        row.protected_ = i == 3 || i == 4;
        lib.rows.push_back(row);
    }
    // Slot numbers equal row indices here. The cursor's row 4 is outside the selection and is both
    // tagged and protected.
    lib.selection = {1, 5};
    lib.cursor = 4;
    EXPECT_TRUE(matches_golden(compose(), "library"));

    lib.popup = LibraryPopup::Filter;
    // Nothing here filters the rows again: all nine stay, though none is tagged KICK.
    lib.tag_filter = {"KICK"};
    lib.popup_cursor = 0;
    EXPECT_TRUE(matches_golden(compose(), "library_filter"));
}

TEST_F(MenuScreens, MachineAndQuantize) {
    app().screen = Screen::Machine;
    app().track = 1;
    track().machine = Machine::Midi;
    app().machine_cursor = 7;
    EXPECT_TRUE(matches_golden(compose(), "machine_src"));

    app().screen = Screen::Quantize;
    // Index 1 is the track chosen above; 96 and 20 differ so that the track's and the pattern's
    // values cannot be confused.
    app().project.quant.trk[1] = 96;
    app().project.quant.ptn = 20;
    EXPECT_TRUE(matches_golden(compose(), "quantize"));
}

}  // namespace
}  // namespace quill
