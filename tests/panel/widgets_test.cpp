// The key and knob widgets' arithmetic and their mouse half: whole knob steps
// with the remainder kept, the value arc, the LED's look, and a key held by the
// mouse and a PC key at once.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "support/app_rig.hpp"
#include "ui/panel/key_widget.hpp"
#include "ui/panel/knob_widget.hpp"
#include "ui/panel/panel_pieces.hpp"

namespace quill::panel {
namespace {

using test_support::AppRig;
using Kind = PanelInput::Kind;

TEST(KnobSteps, DragsAndTheWheelTurnWholeStepsAndKeepTheRest) {
    struct Case {
        const char* name;
        KnobSteps got;
        std::int32_t steps;
        float remainder;
    };
    const Case cases[] = {
        {"12 points up at s 1", knob_drag_steps(0, -12, 1), 2, 0.4f},
        {"the kept 0.4 and 3 points up", knob_drag_steps(0.4f, -3, 1), 1, 0.0f},
        {"down turns down", knob_drag_steps(0, 12, 1), -2, -0.4f},
        {"s 0.2 counts as 0.3: 1.5 points a step", knob_drag_steps(0, -3, 0.2f), 2, 0.0f},
        {"s 2: 10 points a step", knob_drag_steps(0, -9, 2), 0, 0.9f},
        {"a wheel notch of 50", knob_wheel_steps(0, 50), 1, 50.0f / 30.0f - 1.0f},
        {"the next notch", knob_wheel_steps(50.0f / 30.0f - 1.0f, 50), 2, 1.0f / 3.0f},
        {"NaN turns nothing and keeps the rest", knob_drag_steps(0.25f, NAN, 1), 0, 0.25f},
        {"NaN wheel", knob_wheel_steps(0.5f, NAN), 0, 0.5f},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.got.steps, c.steps) << c.name;
        EXPECT_NEAR(c.got.remainder, c.remainder, 1e-5f) << c.name;
    }
    // The wheel leaves 0.667 after one notch.
    EXPECT_NEAR(knob_wheel_steps(0, 50).remainder, 0.667f, 1e-3f);
}

TEST(KnobArc, RunsFromTheLowerLeftOverTheTopToTheLowerRight) {
    const auto empty = knob_arc_points({100, 100}, 29, 0, 1);
    for (const auto& p : empty) EXPECT_EQ(p, empty[0]);
    const float r = 34;  // 29 + 5 s
    EXPECT_NEAR(empty[0].x, 100 - r * std::sqrt(0.5f), 1e-3f);
    EXPECT_NEAR(empty[0].y, 100 + r * std::sqrt(0.5f), 1e-3f);
    const auto full = knob_arc_points({100, 100}, 29, 1, 1);
    EXPECT_NEAR(full[12].x, 100, 1e-3f);  // the top
    EXPECT_NEAR(full[12].y, 100 - r, 1e-3f);
    EXPECT_NEAR(full[24].x, 100 + r * std::sqrt(0.5f), 1e-3f);
    EXPECT_NEAR(full[24].y, 100 + r * std::sqrt(0.5f), 1e-3f);
}

TEST(KeyLook, LedBrightnessBlendAndHaloAlphas) {
    EXPECT_FLOAT_EQ(led_brightness(1.0f, 0), 0.45f);
    EXPECT_FLOAT_EQ(led_brightness(1.0f, 1), 0.7f);
    EXPECT_FLOAT_EQ(led_brightness(0.5f, 9), 0.5f);
    // The first and the seventh halo ring at the LOW setting.
    const float b = led_brightness(1.0f, 0);
    EXPECT_EQ(with_alpha(Color::rgb(255, 70, 75), 0.2f * b * (1 - 1 / 8.0f)).a, 20);
    EXPECT_EQ(with_alpha(Color::rgb(255, 70, 75), 0.2f * b * (1 - 7 / 8.0f)).a, 3);
    // A lit label moves toward the LED's colour.
    EXPECT_FLOAT_EQ(lit_blend(0.0f), 0.45f);
    EXPECT_FLOAT_EQ(lit_blend(1.0f), 1.0f);
    EXPECT_EQ(blend_toward(Color::rgb(120, 120, 126), Color::rgb(255, 70, 75), 1.0f), Color::rgb(255, 70, 75));
    EXPECT_EQ(blend_toward(Color::rgb(100, 100, 100), Color::rgb(200, 0, 100), 0.5f), Color::rgb(150, 50, 100));
}

TEST(KeyMouse, APressByMouseAndPcKeyCountsTwiceAndTheMouseReleaseLeavesItHeld) {
    AppRig rig;
    const PanelKey key{PanelKind::Trig, 4};
    key_mouse(rig.app(), key, true);
    key_mouse(rig.app(), key, true);  // still down: no second press
    ASSERT_EQ(rig.inputs().size(), 1u);
    EXPECT_TRUE(rig.inputs()[0].is(Kind::Press, PanelKind::Trig, 4));
    key_mouse(rig.app(), key, false);
    ASSERT_EQ(rig.inputs().size(), 2u);
    EXPECT_TRUE(rig.inputs()[1].is(Kind::Release, PanelKind::Trig, 4));

    rig.clear_inputs();
    rig.pc_down("5");
    rig.frame();
    key_mouse(rig.app(), key, true);
    EXPECT_EQ(rig.app().held_keys[key], 2);
    key_mouse(rig.app(), key, false);
    EXPECT_EQ(rig.app().held_keys[key], 1);
    EXPECT_TRUE(rig.app().is_key_down(PanelKind::Trig, 4));
    rig.pc_up("5");
    rig.frame();
    ASSERT_EQ(rig.inputs().size(), 2u);
    EXPECT_TRUE(rig.inputs()[1].is(Kind::Release, PanelKind::Trig, 4));

    // A release after focus loss has let go of the key calls nothing.
    key_mouse(rig.app(), key, true);
    rig.lose_focus();
    rig.frame();
    key_mouse(rig.app(), key, false);
    EXPECT_EQ(rig.inputs().size(), 4u);  // the press and the focus loss's release only
    EXPECT_TRUE(rig.app().mouse_keys.empty());
}

TEST(KeyTips, TextsOfTheTips) {
    EXPECT_EQ(key_cell_label("S++", 1).text, "S++");
    EXPECT_EQ(key_cell_label("S++", 1).style.color, KEY_TEXT_YELLOW);
    EXPECT_EQ(key_cell_label(NO_KEY, 1).style.color, NO_KEY_GREY);
    EXPECT_FLOAT_EQ(key_cell_label("A", 2).style.size, 30.0f);
    EXPECT_EQ(knob_tip_label("A", "S", 1).text, "\u2212 A    + S");
    EXPECT_EQ(key_tip_label(KeyCombo::chord("Shift+Plus"), 1).text, "Shift+Plus");
    // The map tip shows the shortened text of the first binding that presses the key.
    Keymap map = Keymap::defaults();
    map.entries.insert(map.entries.begin(), {KeyCombo::chord("Shift+PageDown"), Action::press({PanelKind::Play, 0})});
    EXPECT_EQ(first_key_display_text(map, Action::press({PanelKind::Play, 0})), "S+PgDn");
    EXPECT_EQ(first_key_text(map, Action::turn(0, true)), "S");
    map.remove_action(Action::turn(0, true));
    EXPECT_EQ(first_key_text(map, Action::turn(0, true)), NO_KEY);
}

}  // namespace
}  // namespace quill::panel
