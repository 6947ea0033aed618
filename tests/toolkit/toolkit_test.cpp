// The toolkit's pure parts: colours, radii, ids, key names and the
// main-window procedure's decisions.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <set>
#include <string>

#include "ui/toolkit/color.hpp"
#include "ui/toolkit/id.hpp"
#include "ui/toolkit/key_names.hpp"
#include "ui/toolkit/window_rules.hpp"

namespace quill::toolkit {
namespace {

// Checks small value functions against tables of inputs and expected results, with no window
// opened. Colours and corner radii are tested for rounding and limits, ids for staying distinct,
// key names for their fixed table positions, and the window rules for the answer they give to each
// state. The tests share no state and can run in any order.
TEST(Colors, PremultipliedColorsBecomeStraightForBlending) {
    struct Case {
        Color in;
        StraightColor out;
    };
    // Each channel is multiplied by 255 and divided by alpha, rounded to nearest and capped at
    // 255: 85 at alpha 90 gives 240.8, so 241, and 200 at alpha 100 gives 510, so 255. Alpha 0 has
    // no such quotient and yields all zeros.
    const Case cases[] = {
        {Color::premultiplied(16, 16, 16, 16), {255, 255, 255, 16}},  // a key's top highlight
        {Color::premultiplied(144, 102, 27, 153), {240, 170, 45, 153}},  // LED_ORANGE at 0.6
        {Color::black_alpha(120), {0, 0, 0, 120}},
        {Color::rgb(236, 190, 40), {236, 190, 40, 255}},
        {Color::premultiplied(90, 85, 56, 90), {255, 241, 159, 90}},  // FUNC's highlight
        {Color::premultiplied(200, 10, 10, 100), {255, 26, 26, 100}},  // additive: saturates
        {Color::premultiplied(7, 7, 7, 0), {0, 0, 0, 0}},
    };
    for (const auto& c : cases) EXPECT_EQ(c.in.to_straight(), c.out) << int(c.in.r) << "," << int(c.in.a);
    EXPECT_EQ(Color::unmultiplied(240, 170, 45, 153), Color::premultiplied(144, 102, 27, 153));
}

TEST(Colors, CornerRadiiAreWholeAndLimited) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // Halves round up, which 2.5 to 3 shows where rounding to even would give 2. Negative values
    // and NaN end at 0 and large ones at 255; converting NaN or an out-of-range float straight to
    // an integer is undefined in C++.
    const std::pair<float, int> cases[] = {{8.0f, 8}, {7.5f, 8}, {2.5f, 3}, {2.49f, 2}, {-3.0f, 0},
                                           {255.4f, 255}, {1e9f, 255}, {nan, 0}, {0.5f, 1}};
    for (const auto& [v, r] : cases) EXPECT_EQ(corner_radius(v), r) << v;
}

TEST(Ids, TextAndNumberNameOneWidget) {
    // Evaluated by the compiler, so make_id must stay constexpr.
    static_assert(make_id("knob", 3) == make_id("knob", 3));
    EXPECT_NE(make_id("knob", 3), make_id("knob", 4));
    EXPECT_NE(make_id("knob", 3), make_id("knob"));
    EXPECT_NE(make_id("ctl", 0), make_id("map_tip", 0));
    // A child's id depends on its parent, so the same text under another parent names another
    // widget.
    EXPECT_NE(child_id(make_id("ctl"), "tip"), make_id("tip"));
    EXPECT_NE(make_id(""), Id{0});
    EXPECT_NE(make_id("ctl", "Trig(4)"), make_id("ctl", "Trig(5)"));
    // Both pairs join to the same characters, so the place where the first text ends has to count
    // in the id.
    EXPECT_NE(make_id("ctlT", "rig(4)"), make_id("ctl", "Trig(4)"));
}

TEST(KeyNames, The145NamesAreDistinctAndFound) {
    // The set drops repeats, so two equal names would make it smaller than the table.
    std::set<std::string_view> seen(KEY_NAMES.begin(), KEY_NAMES.end());
    EXPECT_EQ(seen.size(), 145u);
    // The window's key tables index these positions directly.
    EXPECT_EQ(KEY_NAMES[36], "0");
    // Digits, letters and function keys are contiguous runs: 36 + 9 is 45 for the last digit, 46 +
    // 25 is 71 for Z, and 72 + 34 is 106 for F35. Inserting a name before or inside a run shifts
    // these positions.
    EXPECT_EQ(KEY_NAMES[45], "9");
    EXPECT_EQ(KEY_NAMES[46], "A");
    EXPECT_EQ(KEY_NAMES[71], "Z");
    EXPECT_EQ(KEY_NAMES[72], "F1");
    EXPECT_EQ(KEY_NAMES[106], "F35");
    const std::string owned = "Questionmark";
    // Compares addresses, not text: the result must not point into the string passed in, which may
    // be gone before the view is used.
    EXPECT_EQ(find_key_name(owned).data(), KEY_NAMES[23].data());  // a view of the table
    EXPECT_TRUE(find_key_name("questionmark").empty());
    EXPECT_TRUE(find_key_name("").empty());
}

TEST(WindowRules, PointerMotionRaisesAnUnfocusedWindowOnlyWhenEverythingAllows) {
    const PointerMotion at{false, 10, 10};
    const PointerMotion held{true, 10, 10};
    const PointerMotion elsewhere{false, 11, 10};
    const FocusState ready{true, false, false};
    struct Case {
        PointerMotion motion;
        std::optional<PointerMotion> last;
        FocusState window;
        bool raise;
    };
    // With no earlier motion the pointer counts as moved. The third row differs from its last
    // motion only in the button, so position alone decides whether it moved.
    const Case cases[] = {
        {at, std::nullopt, ready, true},
        {at, elsewhere, ready, true},
        {at, PointerMotion{true, 10, 10}, ready, false},  // the same position, as after a focus change
        {held, elsewhere, ready, false},                  // a button held: dragging over it
        {at, elsewhere, {false, false, false}, false},    // mouse focus off
        {at, elsewhere, {true, true, false}, false},      // minimised
        {at, elsewhere, {true, false, true}, false},      // already focused
    };
    for (std::size_t i = 0; i < std::size(cases); ++i)
        EXPECT_EQ(should_raise_on_motion(cases[i].motion, cases[i].last, cases[i].window), cases[i].raise) << i;
}

TEST(WindowRules, AspectHintsWhileAnAspectIsSetAndTheExtrasAreNotNegative) {
    // The ratio is given as a fraction over 10000, so 11287 means 1.1287 to 1, and the two extras
    // pass through unchanged. An extra of zero is accepted, while an aspect of zero is not.
    EXPECT_EQ(aspect_size_hints(11287, 0, 70), (AspectHints{11287, 10000, 0, 70}));
    EXPECT_EQ(aspect_size_hints(11287, 24, 118), (AspectHints{11287, 10000, 24, 118}));
    EXPECT_EQ(aspect_size_hints(0, 0, 70), std::nullopt);  // before the program sets it
    EXPECT_EQ(aspect_size_hints(-5, 0, 70), std::nullopt);
    EXPECT_EQ(aspect_size_hints(11287, -1, 70), std::nullopt);
    EXPECT_EQ(aspect_size_hints(11287, 0, -1), std::nullopt);
}

}  // namespace
}  // namespace quill::toolkit
