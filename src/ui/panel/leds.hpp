// What the panel's lights show, as pure functions of the App and the blink
// clocks: the LEDs of the function keys, the sixteen rules of the trig keys,
// the eight page LEDs, and the playing step the trig keys outline.
// Thread: UI (reads the App and EngineShared)
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>

#include "ui/app/app.hpp"
#include "ui/toolkit/color.hpp"

namespace quill::panel {

using toolkit::Color;

inline constexpr Color LED_RED = Color::rgb(255, 70, 75);
inline constexpr Color LED_GREEN = Color::rgb(70, 230, 100);
inline constexpr Color LED_WHITE = Color::rgb(245, 245, 245);
inline constexpr Color LED_YELLOW = Color::rgb(240, 230, 70);
inline constexpr Color LED_BLUE = Color::rgb(70, 120, 255);
inline constexpr Color LED_ORANGE = Color::rgb(240, 170, 45);

// A key's LED. Colour and intensity mean something only while it is on.
struct LedState {
    bool on = false;
    Color colour;
    float intensity = 0.0f;  // 0..1

    static constexpr LedState lit(Color c, float intensity) noexcept { return {true, c, intensity}; }
    static constexpr LedState off() noexcept { return {}; }
    friend constexpr bool operator==(const LedState&, const LedState&) = default;
};

// The two clocks the lights blink by. Screenshot runs fix both at blink_time.
struct BlinkClocks {
    double ui_seconds = 0.0;   // the toolkit's input time: the REC key and the page LEDs
    std::int64_t wall_ms = 0;  // the wall clock: the trig keys
};
BlinkClocks blink_clocks(std::optional<double> blink_time, double input_seconds, std::int64_t wall_ms) noexcept;

// Whole milliseconds of a time in seconds (NaN and negatives give 0).
std::int64_t whole_ms(double seconds) noexcept;

// `high` while floor(ms / period) is even, else `low` (the bright phase comes
// first, at multiples of twice the period).
float blink(std::int64_t ms, std::int64_t period_ms, float high, float low) noexcept;

// The double flash of STEP RECORDING: 1.0 during [0, 120) and [240, 360) ms of
// every second, else 0.15.
float double_flash(std::int64_t ms) noexcept;

// The engine as the panel sees it: stopped without an audio output.
struct PlayState {
    bool playing = false;
    std::int32_t highlighted = -1;   // the active track's playing step, -1: none (stopped, no playhead)
    std::int32_t playing_step = -1;  // the active track's step after the page mask
    std::int32_t raw_step = -1;      // and before it
};
PlayState play_state(const App& app) noexcept;

LedState function_key_led(const App& app, PanelKey key, const BlinkClocks& clocks);

// Trig key i (0..15): the first of sixteen rules that applies, in their order
// (numbered in leds.cpp).
LedState trig_key_led(const App& app, std::size_t i, const BlinkClocks& clocks);

// Page LED j (0..7): its brightness, 0 for a page the track does not have.
float page_led_brightness(const App& app, std::size_t j, const BlinkClocks& clocks);

// The positions of the SETUP and SETTINGS screens that the trig keys show.
namespace positions {
inline constexpr std::uint64_t SETUP_CONTROL_ALL = 1;   // App::setup_page
inline constexpr std::uint64_t SETUP_COMPRESSOR = 2;
inline constexpr std::uint64_t SETUP_TRACK_SWAP = 3;
inline constexpr std::uint8_t MENU_AUDIO_ROUTING = 15;  // MenuPos::id
inline constexpr std::uint8_t MENU_TO_MAIN = 16;
inline constexpr std::uint8_t MENU_TO_SEND_FX = 17;
inline constexpr std::uint64_t ROUTING_USB_OUT_ROW = 3;  // the cursor on AUDIO ROUTING's USB OUT
}  // namespace positions

}  // namespace quill::panel
