// Whole pictures of the sequencer, chain, song edit, slice, samples, SETUP and
// SETTINGS screens, kept in tests/data/screens like the main screen's, each
// looked at as a PNG against its layout before it was kept.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <numbers>

#include "screens/screen_fixture.hpp"

namespace quill {
namespace {

using test_support::matches_golden;

// Builds a stereo test sound of n frames with four bursts. The envelope restarts at each quarter,
// because fmod(t * 4, 1) wraps there, and falls from 1 to about 0.05 (e to the -3) before the
// next. The right channel is quieter and turns 29 times instead of 53, so the two sides can be
// told apart in a picture. With n at 0 the loop never runs, so nothing is divided by zero.
SharedSample decaying_pair(std::size_t n) {
    auto s = std::make_shared<SampleData>();
    s->left.resize(n);
    s->right.resize(n);
    for (std::size_t i = 0; i < n; ++i) {
        const double t = static_cast<double>(i) / static_cast<double>(n);
        const double env = std::exp(-3.0 * std::fmod(t * 4.0, 1.0));
        s->left[i] = static_cast<float>(env * std::sin(2 * std::numbers::pi * 53.0 * t));
        s->right[i] = static_cast<float>(0.6 * env * std::sin(2 * std::numbers::pi * 29.0 * t));
    }
    return s;
}

class LateScreens : public test_support::ScreenTest {
protected:
    LateScreens() : ScreenTest(false) {}
};

TEST_F(LateScreens, Sequencer) {
    app().screen = Screen::Sequencer;
    app().track = 2;
    app().project.length = 32;
    // The index must stay equal to the track chosen above, since the settings are stored per
    // track.
    app().project.euc[2] = Euclid{true, 5, 3, 1, -2, 0, 1};
    EXPECT_TRUE(matches_golden(compose(), "sequencer"));
}

TEST_F(LateScreens, Chain) {
    app().screen = Screen::Chain;
    app().chain_bank = 1;
    // Pattern numbers count from 0 with sixteen to a bank, so 0 to 3 are A01 to A04, 16 to 19 are
    // B01 to B04, and 127 is H16. The runs are broken on purpose: 19 is followed by 4.
    for (std::uint64_t p : {0, 1, 2, 3, 16, 17, 18, 19, 4, 5, 127}) app().chain_entry.push_back(p);
    EXPECT_TRUE(matches_golden(compose(), "chain"));
}

TEST_F(LateScreens, SongEdit) {
    app().screen = Screen::Song;
    Song& song = app().project.songs[0];
    song.name = "NIGHT RUN";
    // Five default rows come first; the lines below fill four of them, so the last one is pictured
    // with its default values.
    song.rows.assign(5, Row{});
    song.rows[0] = Row{1, 0, 2, 16, std::nullopt, 0, std::nullopt};
    song.rows[1] = Row{2, 1, 4, 64, 128.0f, 0b11, std::nullopt};
    song.rows[2] = Row{0, 17, 1, 1024, std::nullopt, 0, std::nullopt};
    song.rows[3] = Row{11, 2, 12, 32, std::nullopt, 0, std::nullopt};
    app().song_cursor = 1;
    app().song_column = 2;
    app().song_row = 1;
    EXPECT_TRUE(matches_golden(compose(), "song_edit"));
    // Nothing else changes between the two pictures, so they differ by this flag alone.
    app().row_mute = true;
    EXPECT_TRUE(matches_golden(compose(), "song_edit_row_mute"));
}

TEST_F(LateScreens, SliceMenus) {
    app().screen = Screen::SliceMenu;
    app().preset_kit_cursor = 1;
    EXPECT_TRUE(matches_golden(compose(), "slice_menu"));
    app().screen = Screen::SliceGrid;
    app().slice_grid_count = 16;
    EXPECT_TRUE(matches_golden(compose(), "slice_grid"));
    app().screen = Screen::Allocate;
    // The slice menu and this screen are both pictured with the same cursor field, so the 1 left
    // from the first picture has to be put back.
    app().preset_kit_cursor = 0;
    EXPECT_TRUE(matches_golden(compose(), "allocate"));
}

TEST_F(LateScreens, SliceEditor) {
    app().screen = Screen::SliceEdit;
    track().machine = Machine::Slice;
    track().values[pid::SAMP] = 1;
    app().sample_buffers = {decaying_pair(96000)};
    app().sample_rate = 48000;
    // Four equal slices of 24000 frames cover the 96000-frame buffer and begin exactly where
    // decaying_pair restarts its envelope. Slice 1 alone has a third value, 30000, that differs
    // from its start; the view's position below is set to the same frame.
    track().slices = {{0, 24000, 0}, {24000, 48000, 30000}, {48000, 72000, 48000}, {72000, 96000, 72000}};
    app().slice_view.cursor = 1;
    app().slice_view.position = 30000;
    app().slice_view.centre = 48000;
    app().slice_view.linked = true;
    EXPECT_TRUE(matches_golden(compose(), "slice_edit"));
}

TEST_F(LateScreens, Samples) {
    app().screen = Screen::Samples;
    SamplesBrowser& b = app().samples_browser;
    b.view = SamplesView::Drive;
    b.folder = {"DRUMS"};
    b.rows = {sample_row::Folder{"FACTORY", true, "FACTORY"}, sample_row::Folder{"LOOPS", false, "LOOPS"}};
    for (const char* n : {"KICK 01", "KICK 02", "SNARE DRY", "HAT CLOSED", "HAT OPEN", "CLAP", "RIM", "TOM LOW"})
        b.rows.push_back(sample_row::File{n, std::string("/d/") + n + ".wav"});
    b.list_cursor = 3;
    // The selection holds paths, not row numbers, so these strings must match the ones built above
    // from "/d/", the name and ".wav".
    b.drive_selection = {"/d/KICK 02.wav", "/d/SNARE DRY.wav"};
    app().project.samples.assign(4, std::nullopt);
    app().project.samples[2] = SampleRef{"SNARE DRY", "/d/SNARE DRY.wav"};
    EXPECT_TRUE(matches_golden(compose(), "samples_drive"));
    b.popup_open = true;
    b.popup_cursor = 1;
    EXPECT_TRUE(matches_golden(compose(), "samples_action"));
    // State carries over from picture to picture, so the pop-up is closed before the view changes.
    b.popup_open = false;
    b.view = SamplesView::Ram;
    b.ram_cursor = 3;
    b.ram_selection = {3};
    // The null entry gives the RAM view a slot with no buffer between two loaded ones; the third
    // buffer shares index 2 with the sample reference set earlier.
    app().sample_buffers = {decaying_pair(48000), nullptr, decaying_pair(96000)};
    b.confirm = SamplesConfirm{SamplesConfirm::Kind::Unload, 1};
    EXPECT_TRUE(matches_golden(compose(), "samples_ram_unload"));
}

TEST_F(LateScreens, Setup) {
    app().screen = Screen::Setup;
    app().setup_cursor = 3;
    EXPECT_TRUE(matches_golden(compose(), "setup_list"));
    app().setup_page = 5;
    app().setup_item = 0;
    app().mod_test_value = 0.6f;
    // Fills two blocks of four neighbouring values: 3, 10, 17, 24 from index 105 and -64, -24, 16,
    // 56 from index 109, so both signs appear.
    for (int k = 0; k < 4; ++k) {
        track().values[static_cast<std::size_t>(105 + k)] = static_cast<std::int16_t>(3 + 7 * k);
        track().values[static_cast<std::size_t>(109 + k)] = static_cast<std::int16_t>(-64 + 40 * k);
    }
    EXPECT_TRUE(matches_golden(compose(), "setup_modulation"));
    app().setup_page = 3;
    hold(PanelKind::Trig, 0);
    hold(PanelKind::Trig, 5);
    // The start time is set 600 ms in the past on the rig's own clock, so the picture shows a hold
    // under way without the test waiting. The numbers 0 and 5 repeat the two trig keys held above.
    app().swap_hold = SwapHold{0, 5, rig().clock().now() - std::chrono::milliseconds(600)};
    EXPECT_TRUE(matches_golden(compose(), "setup_track_swap"));
}

TEST_F(LateScreens, Settings) {
    app().screen = Screen::Settings;
    app().settings_menu.path = {MenuPos{0, 0, 0, 0}, MenuPos{6, 0, 0, 2}};
    app().project.pname = "GROOVE";
    EXPECT_TRUE(matches_golden(compose(), "settings_pattern"));
    app().settings_menu.confirm = SettingsConfirm{"CLEAR THE WHOLE PATTERN A01 NOW?", confirm_action::PatternPart{}};
    EXPECT_TRUE(matches_golden(compose(), "settings_confirm"));
    // Without this the question would stay open over the later pictures. From here only the last
    // path entry is replaced; the first one stays.
    app().settings_menu.confirm.reset();
    app().settings_menu.path.back() = MenuPos{16, 0, 1, 0};
    EXPECT_TRUE(matches_golden(compose(), "settings_to_main"));
    app().settings_menu.path.back() = MenuPos{14, 0, 0, 3};
    app().sysex_listen = SysexListen{};
    EXPECT_TRUE(matches_golden(compose(), "settings_sysex_receive"));
    app().settings_menu.path.back() = MenuPos{22, 0, 0, 0};
    // The shift makes 5123 MiB, or 5371854848 bytes. That is more than 32 bits can hold, hence the
    // 64-bit type before shifting.
    app().storage_cache.figures = std::make_shared<const StorageFigures>(
        StorageFigures{12, 40, 3, std::uint64_t{5123} << 20, {}});
    // 1440000 frames, which is thirty seconds at the rate set below.
    app().sample_buffers = {decaying_pair(48000 * 30)};
    app().sample_rate = 48000;
    EXPECT_TRUE(matches_golden(compose(), "settings_storage"));
}

}  // namespace
}  // namespace quill
