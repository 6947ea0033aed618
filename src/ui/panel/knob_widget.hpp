// One knob of the painted panel: vertical drags and the wheel become whole
// steps of App::turn_knob, the remainder kept for the next frame; in MAP KEYS
// mode a click chooses the knob for learning (its − key first); it paints
// itself with its value indicator, letter, the learning overlays and its
// tooltip.
// Thread: UI
#pragma once

#include <cstdint>
#include <optional>

#include "ui/app/app.hpp"
#include "ui/toolkit/ui.hpp"

namespace quill::panel {

struct KnobWidget {
    toolkit::Vec2 centre;  // points
    float radius = 0.0f;   // points
    std::uint8_t knob = 0; // 0-7 A-H, 8 LEVEL, 9 MAIN VOL
    float s = 1.0f;
};

void knob_widget(App& app, toolkit::Ui& ui, const KnobWidget& w);

toolkit::Id knob_widget_id(std::uint8_t knob);

// Whole steps of a turn and what is left for the next frame.
struct KnobSteps {
    std::int32_t steps = 0;
    float remainder = 0.0f;
    friend bool operator==(const KnobSteps&, const KnobSteps&) = default;
};

// A vertical drag of dy points (down positive) at panel scale s: one step per
// 5 max(s, 0.3) points, upward turning up. A delta that is not a number keeps
// the remainder and turns nothing.
KnobSteps knob_drag_steps(float remainder, float dy, float s) noexcept;
// Wheel movement of dy points (away from the user positive): a step per 30.
KnobSteps knob_wheel_steps(float remainder, float dy) noexcept;

// The slots of App::knob_remainders: n for knob n's drag, 100 + n for its wheel.
constexpr std::uint32_t drag_slot(std::uint8_t knob) noexcept { return knob; }
constexpr std::uint32_t wheel_slot(std::uint8_t knob) noexcept { return 100u + knob; }

}  // namespace quill::panel
