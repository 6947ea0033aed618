// Where the panel, the toolbar's cells and the window's three parts lie.
#include <gtest/gtest.h>

#include "ui/panel/panel_layout.hpp"
#include "ui/shell/toolbar.hpp"
#include "ui/shell/window_shell.hpp"

namespace quill {
namespace {

using toolkit::Rect;
using toolkit::Vec2;

TEST(PanelLayout, ScalesWithTheSmallerSideAndCentres) {
    const panel::PanelFrame big = panel::panel_frame(Rect{{0, 0}, {2000, 1632}});
    EXPECT_FLOAT_EQ(big.s, 2.0f);
    EXPECT_EQ(big.at(550, 147), (Vec2{1100, 294}));
    EXPECT_FLOAT_EQ(big.len(29), 58.0f);

    // Wider than the panel: s stays 1, the panel moves 100 right, the outer
    // screws keep to the area's corners.
    const panel::PanelFrame wide = panel::panel_frame(Rect{{0, 0}, {1200, 816}});
    EXPECT_FLOAT_EQ(wide.s, 1.0f);
    EXPECT_EQ(wide.origin, (Vec2{100, 0}));
    const auto screws = panel::screw_centres(wide);
    EXPECT_EQ(screws[0], (Vec2{45, 21}));
    EXPECT_EQ(screws[2], (Vec2{1152, 21}));
    EXPECT_EQ(screws[1], (Vec2{563, 21}));
    EXPECT_EQ(screws[5], (Vec2{1152, 793}));

    // Corners are rounded to 1/32 point first; a degenerate area keeps a number.
    EXPECT_EQ(panel::panel_frame(Rect{{0.01f, 0}, {1000, 816}}).area.min.x, 0.0f);
    EXPECT_FLOAT_EQ(panel::panel_frame(Rect{{0, 0}, {1000, 0}}).s, 0.0f);
}

TEST(PanelLayout, TrigKeysFormTwoRowsOfEight) {
    EXPECT_EQ(panel::trig_key_rect(0).min, (Vec2{176.5f, 589}));
    EXPECT_EQ(panel::trig_key_rect(8).min, (Vec2{176.5f, 693}));
    EXPECT_NEAR(panel::trig_key_rect(7).center().x, 217 + 7 * 98.57f, 1e-3f);
    EXPECT_EQ(panel::page_led_centre(5), (Vec2{893, 473}));
}

TEST(ToolbarLayout, CellsInThousandthsOfTheWidth) {
    EXPECT_EQ(shell::toolbar_cell(1000, 0, 5).min, (Vec2{716, 6}));
    EXPECT_EQ(shell::toolbar_cell(1000, 1, 6).min, (Vec2{858, 38}));
    EXPECT_EQ(shell::toolbar_cell(1000, 1, 6).size(), (Vec2{136, 26}));
    EXPECT_FLOAT_EQ(shell::toolbar_height_for(1000), 70.0f);
    EXPECT_FLOAT_EQ(shell::toolbar_text_size(1000), 14.0f);
    EXPECT_FLOAT_EQ(shell::toolbar_text_size(500), 10.0f);  // never below 10 points
}

TEST(WindowLayout, ToolbarOnTopStatusBarAtTheBottomPanelBetween) {
    const shell::WindowLayout l = shell::window_layout({1060, 900});
    EXPECT_EQ(l.toolbar, (Rect{{0, 0}, {1060, 74.2f}}));
    EXPECT_EQ(l.status, (Rect{{0, 848}, {1060, 900}}));
    EXPECT_EQ(l.central, (Rect{{0, 74.2f}, {1060, 848}}));
    // A window too small for both bars keeps every part's height at 0 or more.
    const shell::WindowLayout tiny = shell::window_layout({100, 20});
    EXPECT_GE(tiny.central.height(), 0.0f);
    EXPECT_GE(tiny.status.height(), 0.0f);
}

}  // namespace
}  // namespace quill
