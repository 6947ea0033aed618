// What the main screen shows over the grid: the MICRO TIMING pop-up, the
// PRESET POOL pop-up and bar, and the sample-slot pop-up of a pending SAMP.
#include <gtest/gtest.h>

#include "params/value_text.hpp"
#include "screens/screen_fixture.hpp"

namespace quill {
namespace {

using test_support::lit_count;
using test_support::region_ascii;
using test_support::text_at;
using test_support::text_centered_at;

class TrigPopups : public test_support::ScreenTest {
protected:
    TrigPopups() { app().grid_recording = true; }

    Trig& trig_on(std::size_t s) {
        Trig& t = track().steps[s];
        t.on = true;
        return t;
    }
    void fill_pool(std::initializer_list<std::size_t> slots) {
        for (const std::size_t n : slots) {
            app().project.pool[n] = Preset{};
            app().project.pool[n]->name = "P" + std::to_string(n + 1);
        }
    }
};

TEST_F(TrigPopups, MicroTimingMarkerFollowsTheFirstHeldTrig) {
    app().micro_popup = true;
    trig_on(2).micro = 23;
    trig_on(5).micro = -23;
    hold(PanelKind::Trig, 0);  // an empty step: passed over
    hold(PanelKind::Trig, 5);
    hold(PanelKind::Trig, 2);
    OledBuffer buf = compose();
    test_support::dump_png_if_asked(buf, "popup_micro");
    EXPECT_TRUE(text_centered_at(buf, 74, 16, "MICRO TIMING", 100, 1));
    EXPECT_TRUE(text_centered_at(buf, 74, 52, micro_text(23), 100, 1));
    EXPECT_EQ(region_ascii(buf, 118, 30, 5, 5), "#####\n#####\n#####\n.###.\n..#..\n");  // tip (120, 34)
    EXPECT_EQ(lit_count(buf, 26, 40, 97, 1), 97);  // the scale

    app().held_keys[panel_key(PanelKind::Trig, 2)] = 0;
    buf = compose();
    EXPECT_EQ(buf.at(28, 34), 1);  // -23
    EXPECT_EQ(buf.at(28, 33), 1);
    EXPECT_EQ(buf.at(27, 34), 0);

    track().steps[5].micro = 0;
    buf = compose();
    EXPECT_EQ(region_ascii(buf, 72, 30, 5, 5), "#####\n#####\n#####\n.###.\n..#..\n");  // on the centre tick
    EXPECT_EQ(lit_count(buf, 74, 34, 1, 13), 13);

    track().steps[5].micro = 26;  // past the scale: the marker clips at the edge
    buf = compose();
    EXPECT_EQ(buf.at(126, 34), 1);
    EXPECT_EQ(buf.at(125, 34), 0);
    track().steps[5].micro = 127;
    EXPECT_TRUE(text_centered_at(compose(), 74, 52, micro_text(127), 100, 1));

    // No held trig: nothing, not even the pool's bar.
    app().held_keys.clear();
    app().project.pool[0] = Preset{};
    track().steps[5].preset = 0;
    app().micro_popup = false;
    const OledBuffer plain = compose();
    app().micro_popup = true;
    EXPECT_EQ(compose(), plain);
}

TEST_F(TrigPopups, PoolListWindowAndCursor) {
    app().pool_popup = true;
    fill_pool({3, 10});
    trig_on(0).preset = 10;
    hold(PanelKind::Trig, 0);
    OledBuffer buf = compose();
    test_support::dump_png_if_asked(buf, "popup_pool");
    EXPECT_TRUE(text_centered_at(buf, 64, 12, "PRESET POOL", 96, 0));
    EXPECT_TRUE(text_at(buf, 17, 20, "--- (NO PRESET LOCK)", 1));
    EXPECT_TRUE(text_at(buf, 17, 27, "004 P4", 1));
    EXPECT_TRUE(text_at(buf, 17, 34, "011 P11", 0));  // the cursor row
    EXPECT_EQ(region_ascii(buf, 14, 33, 100, 1), "#" + std::string(98, '#') + "#\n");

    // A lock on an empty slot, or past the pool, puts the cursor on "no lock".
    for (const std::uint8_t lock : {5, 200}) {
        track().steps[0].preset = lock;
        EXPECT_TRUE(text_at(compose(), 17, 20, "--- (NO PRESET LOCK)", 0)) << int(lock);
    }

    // 20 filled slots: entry 15 (slot 15) starts the window at entry 12.
    for (std::size_t n = 0; n < 20; ++n) fill_pool({n});
    track().steps[0].preset = 14;
    EXPECT_TRUE(text_at(compose(), 17, 20, "012 P12", 1));
    track().steps[0].preset = 19;  // the last entry: the window starts at 15
    buf = compose();
    EXPECT_TRUE(text_at(buf, 17, 20, "015 P15", 1));
    EXPECT_TRUE(text_at(buf, 17, 55, "020 P20", 0));
}

TEST_F(TrigPopups, PresetBarAndWhatHidesIt) {
    app().grid_recording = false;
    app().step_recording = true;
    fill_pool({0});
    trig_on(0).preset = 0;
    hold(PanelKind::Trig, 0);
    OledBuffer buf = compose();
    test_support::dump_png_if_asked(buf, "popup_preset_bar");
    EXPECT_TRUE(text_at(buf, 3, 56, "PRESET 001 P1", 1));
    EXPECT_EQ(region_ascii(buf, 0, 54, 128, 1), "." + std::string(126, '#') + ".\n");

    track().steps[0].preset = 99;  // an empty slot: the empty-slot text
    EXPECT_TRUE(text_at(compose(), 3, 56, "PRESET 100 (EMPTY)", 1));

    track().steps[0].preset.reset();  // no lock: no bar
    EXPECT_NE(region_ascii(compose(), 0, 54, 128, 1), "." + std::string(126, '#') + ".\n");

    track().steps[0].preset = 0;
    track().steps[0].lock_trig = true;  // a lock trig has no note: no bar
    EXPECT_NE(region_ascii(compose(), 0, 54, 128, 1), "." + std::string(126, '#') + ".\n");

    track().steps[0].lock_trig = false;
    app().step_recording = false;  // neither recording mode
    EXPECT_NE(region_ascii(compose(), 0, 54, 128, 1), "." + std::string(126, '#') + ".\n");
}

class SampleSlotPopup : public test_support::ScreenTest {
protected:
    SampleSlotPopup() {
        app().pending_confirm = PendingConfirm{true, 0, pid::SAMP, 0};
        app().project.set_sample(1, SampleRef{"KICK", "/k.wav"});
        app().project.set_sample(5, SampleRef{"", "/unnamed.wav"});
        app().project.set_sample(129, SampleRef{"B2", "/b2.wav"});
    }
    void samp(std::int16_t v) { track().values[pid::SAMP] = v; }
    // Row j's text, dark on the cursor's bar or lit.
    ::testing::AssertionResult row(const OledBuffer& buf, int j, const std::string& text, bool cursor) {
        return text_at(buf, 56, 21 + 7 * j, fit_text(FONT_SMALL, text, 66), cursor ? 0 : 1);
    }
};

TEST_F(SampleSlotPopup, BankRowsAndCursor) {
    samp(0);
    OledBuffer buf = compose();
    EXPECT_TRUE(text_at(buf, 19, 3, "YES:OK NO:X FN+YES:D", 0));
    EXPECT_TRUE(text_at(buf, 60, 13, "A", 0));
    EXPECT_TRUE(text_at(buf, 68, 13, "B", 1));
    EXPECT_TRUE(row(buf, 0, "000 OFF", true));
    EXPECT_TRUE(row(buf, 1, "001 KICK", false));
    EXPECT_TRUE(row(buf, 5, "005 ", false));  // a slot without a name
    EXPECT_EQ(region_ascii(buf, 53, 11, 1, 4), "#\n.\n#\n.\n");

    samp(128);
    buf = compose();
    test_support::dump_png_if_asked(buf, "popup_sample_slot");
    EXPECT_TRUE(text_at(buf, 68, 13, "B", 0));
    EXPECT_TRUE(row(buf, 0, "001 ----", true));
    EXPECT_TRUE(row(buf, 1, "002 B2", false));

    samp(1016);
    buf = compose();
    EXPECT_TRUE(text_at(buf, 116, 13, "H", 0));
    EXPECT_TRUE(row(buf, 5, "127 ----", true));
    EXPECT_TRUE(row(buf, 0, "122 ----", false));

    samp(20);  // the cursor row fifth from the bottom keeps the window
    buf = compose();
    EXPECT_TRUE(row(buf, 5, "020 ----", true));
    EXPECT_TRUE(row(buf, 0, "015 ----", false));

    samp(-4);  // a value below 0 reads as OFF
    EXPECT_TRUE(row(compose(), 0, "000 OFF", true));
}

TEST_F(SampleSlotPopup, OnlyOnTheMainScreenForTheActiveTrack) {
    samp(1);
    EXPECT_TRUE(text_at(compose(), 19, 3, "YES:OK NO:X FN+YES:D", 0));
    app().screen = Screen::Length;
    EXPECT_TRUE(text_at(compose(), 19, 3, "PAGE SETUP", 0));
    app().screen = static_cast<Screen>(40);
    EXPECT_FALSE(text_at(compose(), 19, 3, "YES:OK NO:X FN+YES:D", 0));
    app().screen = Screen::Main;
    app().pending_confirm.param = 36;  // a DEST change
    EXPECT_FALSE(text_at(compose(), 19, 3, "YES:OK NO:X FN+YES:D", 0));
    app().pending_confirm = PendingConfirm{true, 1, pid::SAMP, 0};  // another track's
    EXPECT_FALSE(text_at(compose(), 19, 3, "YES:OK NO:X FN+YES:D", 0));
}

}  // namespace
}  // namespace quill
