// The command-line set-up of the panel through App::create on the test bench:
// pages, screens, holds, values, locks and modes; and the synthetic take of the
// trim screen.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "cli/parse_command_line.hpp"
#include "params/param_defs.hpp"
#include "support/app_rig.hpp"
#include "ui/script/script.hpp"

namespace quill {
namespace {

using test_support::AppRig;
using test_support::RigOptions;

// Turns command-line words into options, starts an app on the test rig with them and reads the
// resulting state from App. parsed() puts --empty first and reports a parse failure as a test
// failure, and started() hands its result to a rig without an engine. Most tests need only one
// start; the slice test instead calls apply_panel_options() again on a running app after swapping
// its sample buffers. The last test checks the generated recording directly and then as the trim
// screen holds it.
CliOptions parsed(std::vector<std::string> args) {
    args.insert(args.begin(), "--empty");
    const CliParseResult result = parse_command_line(args);
    const CliOptions* options = std::get_if<CliOptions>(&result);
    EXPECT_NE(options, nullptr) << (std::holds_alternative<CliError>(result)
                                        ? std::get<CliError>(result).message
                                        : std::string("help"));
    // Falls back to default options after a failed parse, so the test goes on to its other checks
    // instead of reading through a null pointer.
    return options ? *options : CliOptions{};
}

// The caller owns the rig, and references taken from app() are valid only while it lives. In a
// one-line check the temporary rig lasts until the end of the full expression.
std::unique_ptr<AppRig> started(std::vector<std::string> args) {
    RigOptions o;
    o.engine = test_support::RigEngine::None;
    o.cli = parsed(std::move(args));
    return std::make_unique<AppRig>(o);
}

TEST(PanelOptions, PagesAndSubPagesAreLimitedPerScreen) {
    auto rig = started({"--page", "amp", "--sub", "6"});
    const App& app = rig->app();
    EXPECT_EQ(app.page, Page::Amp);
    EXPECT_EQ(app.screen, Screen::Main);
    // One --sub number goes to three places, each with its own limit: 6 ends as 0 on the AMP page,
    // as 2 for the three send effect pages and as 5 for the mixer.
    EXPECT_EQ(app.subpage, 0u);
    EXPECT_EQ(app.send_fx_page, 2u);
    EXPECT_EQ(app.mixer_page, 5u);
}

TEST(PanelOptions, ScreenWordsThatSetStateAndWordsNoTableLists) {
    struct Case {
        const char* word;
        Screen screen;
    };
    for (const Case c : {Case{"tempo", Screen::Tempo}, Case{"sequencer", Screen::Sequencer},
                         Case{"kbsetup", Screen::KbSetup}, Case{"naming", Screen::Naming},
                         Case{"chain", Screen::Chain}, Case{"slicegrid", Screen::SliceGrid}}) {
        SCOPED_TRACE(c.word);
        auto rig = started({"--screen", c.word});
        EXPECT_EQ(rig->app().screen, c.screen);
    }
    auto naming = started({"--screen", "naming"});
    EXPECT_EQ(naming_text(naming->app().name_buffer), "REC001");
    EXPECT_EQ(naming->app().name_buffer.cursor, 3u);
    auto chain = started({"--screen", "chain"});
    EXPECT_EQ(chain->app().chain_entry, (std::vector<std::uint64_t>{0, 2, 27, 4, 32, 0}));
    EXPECT_EQ(chain->app().chain_bank, 1u);
    // rfind with position 0 can only match at the start, so this is a prefix test and the rest of
    // the status text is left open.
    EXPECT_EQ(chain->status().rfind("CHAIN: trig keys add patterns", 0), 0u);

    RigOptions o;
    o.engine = test_support::RigEngine::None;
    o.cli = parsed({});
    // The word is written into the options after parsing, so it reaches the app without passing
    // through parse_command_line. An unknown word leaves the main screen.
    o.cli.screen = "nowhere";
    AppRig rig(o);
    EXPECT_EQ(rig.app().screen, Screen::Main);
}

TEST(PanelOptions, ALockPutsATrigOnStepOneAndHoldsItsKeyInGridRecording) {
    // Tracks count from 1 on the command line, so 3 is tracks[2]. Values outside a parameter's
    // range are limited, not refused: 500 becomes the maximum and -5 the minimum.
    auto rig = started({"--track", "3", "--lock", "1=60", "--lock", "9=500", "--set", "24=-5"});
    const App& app = rig->app();
    EXPECT_EQ(app.track, 2u);
    const Track& t = app.project.tracks[2];
    ASSERT_TRUE(t.steps[0].on);
    EXPECT_EQ(t.steps[0].lock(1), 60);
    EXPECT_EQ(t.steps[0].lock(9), PARAM_DEFS[9].max);
    EXPECT_EQ(t.values[24], PARAM_DEFS[24].min);
    EXPECT_TRUE(app.grid_recording);
    EXPECT_EQ(app.step_page, 0u);
    // With step page 0 showing, trig key 0 stands for step one, so the held key matches the step
    // that carries the locks.
    EXPECT_TRUE(app.is_key_down(PanelKind::Trig, 0));
}

TEST(PanelOptions, HoldsModesAndDialogs) {
    auto rig = started({"--hold", "trk,func,ptn,other", "--perform", "--mute-mode", "--load-dialog", "0",
                        "--per-track", "--euc", "261,200,255,-2,3,258"});
    const App& app = rig->app();
    EXPECT_TRUE(app.is_key_down(PanelKind::Trk));
    EXPECT_TRUE(app.is_key_down(PanelKind::Func));
    // In the hold list, ptn turns on pattern selection, and the unknown word "other" does not stop
    // the words before it from taking effect.
    EXPECT_TRUE(app.pattern_select);
    EXPECT_FALSE(app.song_select);
    EXPECT_TRUE(app.perform_kit);
    EXPECT_TRUE(app.mute_mode);
    // The value 0 is a real choice here, so the dialog's state must be tested as an optional and
    // not as a number.
    EXPECT_EQ(app.load_dialog, std::optional<std::uint8_t>(0));
    EXPECT_TRUE(app.project.setup.per_track);
    EXPECT_EQ(app.project.setup.reset, app.project.length);
    EXPECT_EQ(rig->status(), "PAGE SETUP: PER TRACK mode (each track has its own length and speed)");
    const Euclid& e = app.project.euc[0];
    EXPECT_TRUE(e.on);
    // Each number by its low 8 bits: 261 is 5, 255 is -1 as a rotation, 258 is 2.
    EXPECT_EQ(e.pl1, 5);
    // 200 fits in 8 bits and is unchanged by that step; the limit of 128 is applied afterwards.
    EXPECT_EQ(e.pl2, 128);
    EXPECT_EQ(e.ro1, -1);
    EXPECT_EQ(e.ro2, -2);
    EXPECT_EQ(e.op, 2);
}

TEST(PanelOptions, TheSongDemoHasItsFiveRows) {
    auto rig = started({"--song-demo"});
    const Song& song = rig->app().project.songs[0];
    EXPECT_EQ(song.name, "SAD SONG");
    EXPECT_FALSE(song.end_loop);
    ASSERT_EQ(song.rows.size(), 5u);
    EXPECT_EQ(song.rows[1].pattern, 27);
    // The mutes are a bit mask: 1u << 3 sets bit 3 alone, and the 3 on the next row sets bits 0
    // and 1.
    EXPECT_EQ(song.rows[1].mutes, 1u << 3);
    EXPECT_EQ(song.rows[2].bpm, 110.0f);
    EXPECT_EQ(song.rows[2].mutes, 3u);
    EXPECT_EQ(song.rows[4].len, 32);
    EXPECT_EQ(rig->app().project.song, 0u);
}

TEST(PanelOptions, SlicesNeedASampleOfTwoFrames) {
    auto rig = started({});
    App& app = rig->app();
    // Sample numbers count from 1, so 1 selects the first entry of sample_buffers.
    app.project.tracks[0].values[pid::SAMP] = 1;
    const auto sample = [](std::size_t frames) {
        auto s = std::make_shared<SampleData>();
        s->left.assign(frames, 0.25f);
        s->right = s->left;
        return s;
    };
    // One frame cannot be divided, so the slice list has to stay empty. The 4000-frame buffer
    // below shows that the same track does get slices once there is enough sound.
    app.sample_buffers = {sample(1)};
    app.apply_panel_options(parsed({"--slices", "t8"}));
    EXPECT_TRUE(app.project.tracks[0].slices.empty());
    app.sample_buffers = {sample(4000)};
    app.apply_panel_options(parsed({"--slices", "4"}));
    EXPECT_EQ(app.project.tracks[0].slices.size(), 4u);

    // The slice editor opens on the sample's slices.
    app.apply_panel_options(parsed({"--screen", "sliceedit"}));
    EXPECT_EQ(app.screen, Screen::SliceEdit);
}

TEST(PanelOptions, ScreenWordsThatOpenMenusAndLists) {
    struct Case {
        std::vector<std::string> args;
        Screen screen;
    };
    const Case cases[] = {
        {{"--screen", "song"}, Screen::Song},
        {{"--screen", "machine"}, Screen::Machine},
        {{"--screen", "pool"}, Screen::Library},
        {{"--screen", "kitload"}, Screen::Library},
        {{"--screen", "presetmanage"}, Screen::Library},
        {{"--screen", "tags"}, Screen::Tags},
        {{"--screen", "setup"}, Screen::Setup},
        {{"--screen", "settings"}, Screen::Settings},
        {{"--screen", "samples"}, Screen::Samples},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args[1]);
        auto rig = started(c.args);
        EXPECT_EQ(rig->app().screen, c.screen);
    }

    // The song demo puts SONG EDIT's cursor on its third row.
    EXPECT_EQ(started({"--song-demo", "--screen", "song"})->app().song_cursor, 2u);

    // The library words choose the list and its mode; the pool is MANAGE.
    auto pool = started({"--screen", "pool"});
    EXPECT_EQ(pool->app().library.kind, LibraryKind::Pool);
    EXPECT_EQ(pool->app().library.mode, LibraryMode::Manage);
    auto kits = started({"--screen", "kitsave", "--lib-pop", "ops"});
    EXPECT_EQ(kits->app().library.kind, LibraryKind::Kits);
    EXPECT_EQ(kits->app().library.mode, LibraryMode::Save);
    EXPECT_EQ(kits->app().library.popup, LibraryPopup::Operations);
    EXPECT_EQ(kits->app().library.popup_cursor, 2u);
    // The cursor goes to the second row only if the list has one, so the expected value depends on
    // how many kits the rig offers.
    EXPECT_EQ(kits->app().library.cursor, kits->app().library.rows.size() >= 2 ? 1u : 0u);

    // A pop-up needs a library list on screen.
    EXPECT_EQ(started({"--lib-pop", "sort"})->app().library.popup, LibraryPopup::List);

    auto tags = started({"--screen", "tags"});
    EXPECT_EQ(tags->app().tag_editor.save_name, std::optional<std::string>("SNARE 1"));
    EXPECT_EQ(tags->app().tag_editor.tags, (std::vector<std::string>{"SNARE", "PERC"}));
    EXPECT_EQ(tags->app().tag_editor.tag_cursor, 5u);

    // SETUP and SETTINGS walk their --menu rows: all but the last are entered.
    auto setup = started({"--screen", "setup", "--menu", "8"});
    // A single number is also the last one, so it only places the cursor and opens nothing.
    EXPECT_EQ(setup->app().setup_cursor, 8u);
    auto settings = started({"--screen", "settings", "--menu", "0,2"});
    // Row 0 is entered and 2 is left as the cursor of the menu it opens, which makes two levels.
    // The size is asserted first because front() on an empty path is undefined.
    ASSERT_EQ(settings->app().settings_menu.path.size(), 2u);
    EXPECT_EQ(settings->app().settings_menu.path.front().cursor, 0u);
}

TEST(PanelOptions, TheSamplesWordsOpenTheirViews) {
    auto drive = started({"--screen", "drive", "--smp-act"});
    EXPECT_EQ(drive->app().screen, Screen::Samples);
    EXPECT_EQ(drive->app().samples_browser.view, SamplesView::Drive);
    EXPECT_TRUE(drive->app().samples_browser.folder.empty());
    EXPECT_TRUE(drive->app().samples_browser.popup_open);
    auto ram = started({"--screen", "ram", "--smp-cursor", "3"});
    EXPECT_EQ(ram->app().samples_browser.view, SamplesView::Ram);
    EXPECT_TRUE(ram->app().samples_browser.ram_selection.empty());  // the slot holds nothing
}

TEST(PanelOptions, ScreenshotRunsShowBlinkingElementsLitUnlessBlinkIsOff) {
    // Screenshot runs hold a fixed blink time, 0.0 for the lit half and 0.4 for the dark one; a
    // normal run leaves it unset.
    EXPECT_EQ(started({"--screenshot"})->app().blink_time, 0.0);
    EXPECT_EQ(started({"--screenshot", "--blink", "off"})->app().blink_time, 0.4);
    EXPECT_FALSE(started({})->app().blink_time);
}

TEST(SyntheticTake, OneSecondOfFourBurstsTrimmedToItsMiddle) {
    const std::vector<float> left = demo_recording_left(48000);
    const std::vector<float> right = demo_recording_right(left, 48000);
    ASSERT_EQ(left.size(), 48000u);
    // A burst lasts a quarter of the take, 12000 samples. At 12100 the decay has restarted and is
    // again 100 samples old, while the sine's phase still counts from the start of the take.
    EXPECT_FLOAT_EQ(left[100], std::sin(3.0f) * std::exp(-100.0f / 3000.0f));
    EXPECT_FLOAT_EQ(left[12100], std::sin(0.03f * 12100.0f) * std::exp(-100.0f / 3000.0f));  // the second burst
    // The right channel is the left at half level up to the middle and at 0.8 from sample 24000
    // on, so the two checks sit on either side of the change.
    EXPECT_FLOAT_EQ(right[23999], left[23999] * 0.5f);
    EXPECT_FLOAT_EQ(right[24000], left[24000] * 0.8f);
    EXPECT_EQ(demo_recording_left(3).size(), 3u);  // under four samples: no division by zero

    auto rig = started({"--screen", "trim"});
    const App& app = rig->app();
    EXPECT_EQ(app.screen, Screen::Trim);
    ASSERT_TRUE(app.sampler_view);
    EXPECT_EQ(app.sampler_view->frames(), 48000u);
    // The trim marks stand at one fifth and four fifths of the 48000 frames, keeping 28800.
    EXPECT_EQ(app.sampler_view->start, 9600u);
    EXPECT_EQ(app.sampler_view->end, 38400u);
    EXPECT_TRUE(app.sampler_view->stereo);
}

}  // namespace
}  // namespace quill
