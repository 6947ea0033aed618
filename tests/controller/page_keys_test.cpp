// The page keys, the PAGE key with FILL and its release, the MIXER and SEND
// FX pages, and the lengths PAGE SETUP steps through.
#include <gtest/gtest.h>

#include "params/param_defs.hpp"
#include "ui/controller/page_lengths.hpp"
#include "key_bench.hpp"

namespace quill::key_tests {
namespace {

using Commands = std::vector<std::string>;

// A 48-step pattern that plays.
struct PlayingBench : KeyBench {
    // 48 steps make three pages of 16, so a page turn has somewhere to go. The running sequencer
    // is what makes PAGE send FILL; when stopped it sends nothing.
    PlayingBench() {
        app().project.length = 48;
        playing(true);
    }
};

// The press cannot tell a tap from a hold, so FILL goes on at once and the release sorts it out:
// it ends FILL in both cases and turns the page just after a short hold. commands() hands out what
// was sent since it was last read, so the second check sees SetFill(off) alone.
TEST(PageKey, TapWhilePlayingFillsMomentarilyAndTurnsThePage) {
    PlayingBench b;
    b.rig.press(PanelKind::Page);
    EXPECT_EQ(b.rig.commands(), (Commands{"SetFill(on)"}));
    b.wait(0.2);
    b.rig.release(PanelKind::Page);
    EXPECT_EQ(b.rig.commands(), (Commands{"SetFill(off)"}));
    EXPECT_EQ(b.rig.status(), fmt::format(key_msg::PAGE_OF, 2, 3));
    EXPECT_EQ(b.app().step_page, 1u);

    // Held for 0.35 s or more it was a FILL, not a page turn.
    b.set_message("-");
    b.rig.press(PanelKind::Page);
    b.wait(0.5);
    b.rig.release(PanelKind::Page);
    EXPECT_EQ(b.rig.commands(), (Commands{"SetFill(on)", "SetFill(off)"}));
    EXPECT_EQ(b.app().step_page, 1u);
    EXPECT_EQ(b.rig.status(), "-");
}

TEST(PageKey, AFillEndDroppedByAFullRingIsSentAtTheNextRelease) {
    PlayingBench b;
    b.rig.press(PanelKind::Page);
    // ArmFill is mere filler here: sending goes on until the ring refuses a command.
    while (b.app().send_command(cmd::ArmFill{})) {
    }
    b.rig.release(PanelKind::Page);  // SetFill(off) does not fit
    b.rig.take_commands();
    // fill_sent still stands at on after the lost command, so the press of this tap has nothing to
    // send and its release makes up for the missing SetFill(off).
    b.rig.tap(PanelKind::Page);
    EXPECT_EQ(b.rig.commands(), (Commands{"SetFill(off)"}));
    EXPECT_FALSE(b.app().fill_sent);
}

// The order of the two keys decides. With YES down first, PAGE arms at its press, and its release
// neither ends a FILL nor turns the page, short as the hold was.
TEST(PageKey, YesThenPageArmsFillAtOnce) {
    PlayingBench b;
    b.rig.press(PanelKind::Yes);
    b.rig.press(PanelKind::Page);
    EXPECT_EQ(b.rig.commands(), (Commands{"ArmFill"}));
    EXPECT_EQ(b.rig.status(), key_msg::FILL_ARMED);
    b.rig.release(PanelKind::Page);
    b.rig.release(PanelKind::Yes);
    EXPECT_TRUE(b.rig.commands().empty());
    EXPECT_EQ(b.app().step_page, 0u);
}

TEST(PageKey, PageThenYesLatchesFillAtPagesReleaseUntilTheNextPage) {
    PlayingBench b;
    b.rig.press(PanelKind::Page);
    b.rig.press(PanelKind::Yes);
    EXPECT_EQ(b.rig.commands(), (Commands{"SetFill(on)"}));  // nothing more until PAGE goes
    // The latch is decided here and not when YES goes down: YES must still be held as PAGE is
    // released.
    b.rig.release(PanelKind::Page);
    EXPECT_EQ(b.rig.status(), key_msg::FILL_LATCHED);
    EXPECT_TRUE(b.app().fill);
    EXPECT_TRUE(b.rig.commands().empty());  // FILL stays on
    EXPECT_EQ(b.app().step_page, 0u);
    b.rig.release(PanelKind::Yes);

    // This tap is spent on ending the latch: its press sends no SetFill(on), and its release,
    // though short, leaves the page alone.
    b.rig.tap(PanelKind::Page);
    EXPECT_EQ(b.rig.status(), key_msg::FILL_OFF);
    EXPECT_EQ(b.rig.commands(), (Commands{"SetFill(off)"}));
    EXPECT_FALSE(b.app().fill);
    EXPECT_EQ(b.app().step_page, 0u);

    // YES released before PAGE: no latch.
    b.rig.press(PanelKind::Page);
    b.rig.tap(PanelKind::Yes);
    b.rig.release(PanelKind::Page);
    EXPECT_FALSE(b.app().fill);
}

TEST(PageKey, StoppedItTurnsThePagesOfTheActiveTrack) {
    KeyBench b;
    App& app = b.app();
    b.rig.tap(PanelKind::Page);
    EXPECT_EQ(b.rig.status(), key_msg::ONE_PAGE);

    app.project.length = 48;
    std::vector<std::string> shown;
    for (int i = 0; i < 4; ++i) {
        b.rig.tap(PanelKind::Page);
        shown.push_back(b.rig.status());
    }
    EXPECT_EQ(shown, (std::vector<std::string>{"PAGE 2/3", "PAGE 3/3", "PAGE 1/3", "PAGE 2/3"}));
    EXPECT_TRUE(b.rig.commands().empty());

    // PER TRACK: the active track's own length.
    app.project.setup.per_track = true;
    // 32 steps are two pages while the pattern still has three, so 2/2 can come from the track's
    // length alone.
    app.project.setup.tlen[3] = 32;
    app.track = 3;
    app.step_page = 0;
    b.rig.tap(PanelKind::Page);
    EXPECT_EQ(b.rig.status(), "PAGE 2/2");

    // FUNC + PAGE opens PAGE SETUP, and no release turns a page there.
    b.rig.press(PanelKind::Func);
    b.rig.tap(PanelKind::Page);
    b.rig.release(PanelKind::Func);
    EXPECT_EQ(app.screen, Screen::Length);
    EXPECT_EQ(app.step_page, 1u);
}

TEST(PageKey, WithGridRecordingPageHeldStepsPagesAndEndsThePageLoop) {
    KeyBench b;
    App& app = b.app();
    app.project.length = 48;
    app.grid_recording = true;
    app.page_loop = 0b101;
    // The loop is kept twice, in the App and in the shared mask. Both start with bits 0 and 2,
    // pages 1 and 3, so NO has to clear both.
    store(b.rig.shared().page_mask, std::uint32_t{0b101});
    b.rig.press(PanelKind::Page);
    b.rig.tap(PanelKind::Left);
    EXPECT_EQ(b.rig.status(), "PAGE 3/3");
    b.rig.tap(PanelKind::Right);
    EXPECT_EQ(b.rig.status(), "PAGE 1/3");
    b.rig.tap(PanelKind::No);
    EXPECT_EQ(b.rig.status(), key_msg::PAGE_LOOP_OFF);
    EXPECT_EQ(app.page_loop, 0);
    EXPECT_EQ(load(b.rig.shared().page_mask), 0u);
    b.rig.release(PanelKind::Page);
    EXPECT_EQ(app.step_page, 0u);  // PAGE was used: no turn
    // Zero shows that LEFT and RIGHT were taken as page steps and not as a tempo nudge.
    EXPECT_EQ(app.tempo_nudge, 0);
}

TEST(PageKeys, StepSubPagesAndRememberThemWhenAsked) {
    for (const bool remember : {true, false}) {
        SCOPED_TRACE(remember);
        RigOptions o = empty_project();
        o.settings.remember_sub = remember;
        KeyBench b(o);
        App& app = b.app();
        // The first press from another page just opens the page; a press on the page already shown
        // steps its sub-page.
        b.rig.tap(PanelKind::PageKey, 2);  // FLTR
        EXPECT_EQ(app.subpage, 0u);
        b.rig.tap(PanelKind::PageKey, 2);
        EXPECT_EQ(app.subpage, 1u);
        b.rig.tap(PanelKind::PageKey, 3);  // AMP
        EXPECT_EQ(app.page, Page::Amp);
        EXPECT_EQ(app.subpage, 0u);
        b.rig.tap(PanelKind::PageKey, 2);
        EXPECT_EQ(app.subpage, remember ? 1u : 0u);

        // From another screen the same key returns to the main screen.
        app.screen = Screen::Tempo;
        // Coming back from another screen does not count as a repeat press, so the sub-page keeps
        // its value instead of stepping.
        b.rig.tap(PanelKind::PageKey, 2);
        EXPECT_EQ(app.screen, Screen::Main);
        EXPECT_EQ(app.subpage, remember ? 1u : 0u);

        // UP and DOWN on the main screen step the sub-pages with wrap-around.
        app.subpage = 0;
        b.rig.tap(PanelKind::Up);
        EXPECT_EQ(app.subpage, 1u);
        b.rig.tap(PanelKind::Down);
        EXPECT_EQ(app.subpage, 0u);
    }
}

TEST(PageKeys, FuncOpensTheScreenBehindEachPage) {
    const std::pair<std::uint8_t, Screen> cases[] = {
        {0, Screen::Quantize}, {2, Screen::Setup}, {3, Screen::Sequencer}, {4, Screen::SendFx}, {5, Screen::Mixer},
    };
    KeyBench b;
    for (const auto& [key, screen] : cases) {
        b.app().screen = Screen::Main;
        b.app().setup_page = 2;
        b.app().pending_dest = PendingDest{1, 5};
        b.rig.press(PanelKind::Func);
        b.rig.tap(PanelKind::PageKey, key);
        EXPECT_EQ(b.app().screen, screen) << int(key);
        EXPECT_EQ(b.app().page, Page::Trig);
        if (screen == Screen::Setup) {
            EXPECT_EQ(b.app().setup_page, 0u);
            EXPECT_FALSE(b.app().pending_dest.has_value());
        }
    }
}

TEST(PageKeys, APageKeyPutsAPendingDestinationBack) {
    KeyBench b;
    App& app = b.app();
    app.project.tracks[0].values[pid::LFO1_DEST] = 9;
    // The track already holds the destination being tried, 9, and the last field keeps the 4 to go
    // back to. The key then still does its own work and opens its page.
    app.pending_confirm = PendingConfirm{true, 0, pid::LFO1_DEST, 4};
    b.rig.tap(PanelKind::PageKey, 1);
    EXPECT_EQ(app.project.tracks[0].values[pid::LFO1_DEST], 4);
    EXPECT_EQ(b.rig.status(), key_msg::DEST_NOT_CONFIRMED);
    EXPECT_EQ(app.page, Page::Src);
}

TEST(PageKeys, MixerAndSendFxPagesWrap) {
    KeyBench b;
    App& app = b.app();
    const auto func_mod = [&] {
        b.rig.press(PanelKind::Func);
        b.rig.tap(PanelKind::PageKey, 5);
        b.rig.release(PanelKind::Func);
    };
    // From another screen the first call opens MIXER where it stands; calls made on it step the
    // page.
    func_mod();
    EXPECT_EQ(app.mixer_page, 0u);
    std::vector<std::uint64_t> pages;
    for (int i = 0; i < 5; ++i) {
        func_mod();
        pages.push_back(app.mixer_page);
    }
    EXPECT_EQ(pages, (std::vector<std::uint64_t>{1, 2, 3, 4, 0}));
    b.rig.tap(PanelKind::Up);
    EXPECT_EQ(app.mixer_page, 4u);
    b.rig.tap(PanelKind::Down);
    EXPECT_EQ(app.mixer_page, 0u);

    // DUAL adds a sixth page; from another screen the last page shows again,
    // within the count.
    app.project.fx[37] = 1;
    b.rig.tap(PanelKind::Up);
    EXPECT_EQ(app.mixer_page, 5u);
    app.screen = Screen::Main;
    func_mod();
    EXPECT_EQ(app.mixer_page, 5u);
    func_mod();
    EXPECT_EQ(app.mixer_page, 0u);
    // A page remembered from a count of six is past the end once there are five, so opening brings
    // it down from 5 to 4.
    app.mixer_page = 5;
    app.project.fx[37] = 0;
    app.screen = Screen::Main;
    func_mod();
    EXPECT_EQ(app.mixer_page, 4u);

    app.screen = Screen::SendFx;
    std::vector<std::uint64_t> fx_pages;
    for (const PanelKind key : {PanelKind::Down, PanelKind::Down, PanelKind::Down, PanelKind::Up}) {
        b.rig.tap(key);
        fx_pages.push_back(app.send_fx_page);
    }
    EXPECT_EQ(fx_pages, (std::vector<std::uint64_t>{1, 2, 0, 2}));
}

TEST(PageLengths, PageSetupSteps) {
    struct Case {
        // next goes to the end of the following page: 20 lies on page 2, so it gives 48, and from
        // page 8 (113 to 128) it starts again at 16. up is the next greater power of two, held at
        // 128. down is the next lower one, 16 giving 8, but 1 and 2 stay as they are.
        std::uint64_t length, next, up, down;
    };
    const Case cases[] = {
        {1, 32, 2, 1},      {2, 32, 4, 2},      {3, 32, 4, 2},     {16, 32, 32, 8},
        {17, 48, 32, 16},   {20, 48, 32, 16},   {100, 128, 128, 64}, {112, 128, 128, 64},
        {113, 16, 128, 64}, {128, 16, 128, 64},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(page_setup_next_length(c.length), c.next) << c.length;
        EXPECT_EQ(power_of_two_above(c.length), c.up) << c.length;
        EXPECT_EQ(power_of_two_below(c.length), c.down) << c.length;
        EXPECT_EQ(pages_of_length(c.length), (c.length + 15) / 16) << c.length;
    }
    // The rounded-up division would give 0 here, so this case is checked apart: even an empty
    // length has one page.
    EXPECT_EQ(pages_of_length(0), 1u);
}

}  // namespace
}  // namespace quill::key_tests
