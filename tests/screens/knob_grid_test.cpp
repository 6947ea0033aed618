// The knob grid: each display kind's picture at the cell's place, labels and
// lock plates, the pending value's blink and the placeholders.
#include <gtest/gtest.h>

#include "params/value_text.hpp"
#include "screens/screen_fixture.hpp"

namespace quill {
namespace {

using test_support::lit_count;
using test_support::region_ascii;
using test_support::text_at;
using test_support::text_centered_at;

class KnobGrid : public test_support::ScreenTest {
protected:
    void set(int id, std::int16_t v) { track().values[static_cast<std::size_t>(id)] = v; }
};

TEST_F(KnobGrid, FaderFillsThirteenRowsAtFullScale) {
    // VEL is knob B of the TRIG page: x 58, y 13.
    set(pid::VEL, 127);
    OledBuffer buf = compose();
    EXPECT_EQ(lit_count(buf, 56, 15, 5, 13), 65);  // rows y+2..y+14, columns x-2..x+2
    EXPECT_EQ(lit_count(buf, 56, 14, 5, 1), 0);
    EXPECT_EQ(region_ascii(buf, 54, 13, 9, 1), ".#######.\n");  // the frame's top
    set(pid::VEL, 1);  // the minimum: empty
    EXPECT_EQ(lit_count(compose(), 56, 14, 5, 14), 0);
}

TEST_F(KnobGrid, DialPointerEnds) {
    // STRT is knob E of the first SRC page of a Oneshot track: x 31, y 41.
    app().page = Page::Src;
    const auto pointer_end_lit = [&](std::int16_t v, int x, int y) {
        set(pid::STRT, v);
        return compose().at(x, y) == 1;
    };
    EXPECT_TRUE(pointer_end_lit(0, 27, 53));    // f 0: (x - 4, y + 12)
    EXPECT_TRUE(pointer_end_lit(64, 31, 44));   // f ~0.5: (x, y + 3)
    EXPECT_TRUE(pointer_end_lit(127, 35, 53));  // f 1: (x + 4, y + 12)
    set(pid::STRT, 0);
    const OledBuffer buf = compose();
    EXPECT_EQ(buf.at(31, 49), 1);  // the centre
    EXPECT_EQ(buf.at(31, 42), 1);  // the circle's top
    EXPECT_EQ(buf.at(31, 44), 0);
}

TEST_F(KnobGrid, SampleTagShowsBankAndSlot) {
    // SAMP is knob D of the first SRC page: x 112, y 13.
    app().page = Page::Src;
    for (const auto& [v, bank, slot] : std::vector<std::tuple<std::int16_t, std::string, std::string>>{
             {1, "A", "1"}, {128, "B", "1"}, {1016, "H", "127"}}) {
        set(pid::SAMP, v);
        const OledBuffer buf = compose();
        EXPECT_TRUE(text_centered_at(buf, 105, 19, bank, 7, 0)) << v;
        EXPECT_TRUE(text_centered_at(buf, 116, 19, slot, 16, 1)) << v;
        EXPECT_EQ(buf.at(101, 16), 1) << v;  // the block
        EXPECT_EQ(buf.at(100, 17), 1) << v;  // the frame
    }
    set(pid::SAMP, 0);
    EXPECT_TRUE(text_centered_at(compose(), 112, 19, "OFF", 25, 1));
}

TEST_F(KnobGrid, LockedValueNamesItsKnobOnAPlate) {
    app().grid_recording = true;
    track().steps[0].on = true;
    track().steps[0].set_lock(pid::VEL, 64);
    hold(PanelKind::Trig, 0);
    const OledBuffer buf = compose();
    test_support::dump_png_if_asked(buf, "grid_lock_plate");
    EXPECT_TRUE(text_centered_at(buf, 58, 32, "VEL", 25, 0));
    EXPECT_EQ(region_ascii(buf, 45, 31, 27, 1), "." + std::string(25, '#') + ".\n");  // 25 wide
    EXPECT_EQ(region_ascii(buf, 46, 30, 25, 1), std::string(25, '.') + "\n");
    EXPECT_EQ(region_ascii(buf, 46, 38, 25, 1), std::string(25, '.') + "\n");  // 7 high
    EXPECT_TRUE(text_centered_at(buf, 31, 32, "NOTE", 25, 1));             // no plate without a lock
}

TEST_F(KnobGrid, PendingValueBlinksButASampleTagStays) {
    // LFO 1 DEST is knob D of the MOD page: x 112, y 13.
    app().page = Page::Mod;
    app().pending_confirm = PendingConfirm{true, 0, 36, 0};
    EXPECT_GT(lit_count(compose(0), 100, 13, 25, 17), 0);
    EXPECT_EQ(lit_count(compose(1), 100, 13, 25, 17), 0);
    EXPECT_TRUE(text_centered_at(compose(1), 112, 32, "DEST", 25, 1));

    app().page = Page::Src;
    set(pid::SAMP, 5);
    app().pending_confirm = PendingConfirm{true, 0, pid::SAMP, 3};
    EXPECT_EQ(region_ascii(compose(1), 100, 13, 25, 17), region_ascii(compose(0), 100, 13, 25, 17));
    app().pending_confirm.track = 1;  // another track's change does not blink here
    app().page = Page::Mod;
    app().pending_confirm.param = 36;
    EXPECT_GT(lit_count(compose(1), 100, 13, 25, 17), 0);
}

TEST_F(KnobGrid, SlewLabelFollowsTheWaveBefore) {
    // LFO 2's SPH (id 46) is knob F of the MOD page's second sub-page: x 58, row 59.
    app().page = Page::Mod;
    app().subpage = 1;
    set(45, 6);
    EXPECT_TRUE(text_centered_at(compose(), 58, 59, "SLEW", 25, 1));
    set(45, 5);
    EXPECT_TRUE(text_centered_at(compose(), 58, 59, "SPH", 25, 1));
}

TEST_F(KnobGrid, LongTextsSplitIntoTwoLines) {
    // MODL is knob B of a Treska track's SRC page: x 58, y 13.
    track().machine = Machine::Treska;
    app().page = Page::Src;
    set(10, 1);  // "PHS DST": split at the blank
    ASSERT_GE(text_width(FONT_SMALL, "PHS DST"), 26);
    OledBuffer buf = compose();
    test_support::dump_png_if_asked(buf, "grid_treska_src");
    EXPECT_TRUE(text_centered_at(buf, 58, 16, "PHS", 25, 1));
    EXPECT_TRUE(text_centered_at(buf, 58, 23, "DST", 25, 1));
    set(10, 5);  // "TERRAIN": one word, split after six characters
    ASSERT_GE(text_width(FONT_SMALL, "TERRAIN"), 26);
    buf = compose();
    EXPECT_TRUE(text_centered_at(buf, 58, 16, "TERRAI", 25, 1));
    EXPECT_TRUE(text_centered_at(buf, 58, 23, "N", 25, 1));
    set(10, 8);  // "VA" fits on one line
    EXPECT_TRUE(text_centered_at(compose(), 58, 19, "VA", 25, 1));
}

TEST_F(KnobGrid, SwitchesEnvelopeModeAndNegatedCondition) {
    // TRIG page: LFO.T (knob E, x 31, y 41), COND (knob H, x 112, y 41).
    set(78, 1);
    OledBuffer buf = compose();
    EXPECT_EQ(region_ascii(buf, 33, 46, 4, 1), "....\n");  // the dark knob at the right
    EXPECT_EQ(buf.at(23, 47), 1);
    set(78, 0);
    buf = compose();
    EXPECT_EQ(region_ascii(buf, 25, 46, 4, 1), "####\n");  // the lit knob at the left
    EXPECT_EQ(buf.at(33, 47), 0);

    set(pid::COND, 2);  // "!PRE"
    test_support::dump_png_if_asked(compose(), "grid_switch_off_cond");
    const std::string text = [] {
        const std::vector<std::string> none;
        return param_value_text(pid::COND, 2, none);
    }();
    ASSERT_TRUE(text.starts_with('!'));
    buf = compose();
    const std::string rest = text.substr(1);
    const int w = text_width(FONT_SMALL, rest);
    EXPECT_TRUE(text_centered_at(buf, 112, 47, rest, 25, 1));
    EXPECT_EQ(region_ascii(buf, 112 - w / 2, 45, w, 1), std::string(static_cast<std::size_t>(w), '#') + "\n");

    // The AMP page's MODE (knob F, x 58, y 41): the icon unless AMP is held.
    app().page = Page::Amp;
    set(60, 1);
    buf = compose();
    EXPECT_EQ(buf.at(54, 44), 1);  // ADSR's peak (x - 4, y + 3)
    hold(PanelKind::PageKey, static_cast<std::uint8_t>(Page::Amp));
    EXPECT_TRUE(text_centered_at(compose(), 58, 47, "ADSR", 25, 1));
}

TEST_F(KnobGrid, PlaceholdersAndThePagePicture) {
    // Knob C of a Oneshot track's first SRC page has no parameter.
    app().page = Page::Src;
    OledBuffer buf = compose();
    EXPECT_EQ(region_ascii(buf, 78, 14, 15, 1), ".#.#.#.#.#.#.#.\n");
    EXPECT_EQ(lit_count(buf, 78, 14, 15, 15), 28);

    // On the AMP page the envelope takes the top row: labels stay, values and
    // the placeholder of knob D go; holding AMP brings them back (plain
    // values as text while their page key is held).
    app().page = Page::Amp;
    buf = compose();
    EXPECT_TRUE(text_centered_at(buf, 31, 32, "ATK", 25, 1));
    EXPECT_EQ(lit_count(buf, 105, 14, 15, 15) - lit_count(buf, 105, 28, 15, 1), 0);  // only the envelope's floor
    hold(PanelKind::PageKey, static_cast<std::uint8_t>(Page::Amp));
    buf = compose();
    EXPECT_EQ(region_ascii(buf, 105, 14, 15, 1), ".#.#.#.#.#.#.#.\n");
    EXPECT_TRUE(text_centered_at(buf, 31, 19, "0", 25, 1));  // ATK as text while held
}

}  // namespace
}  // namespace quill
