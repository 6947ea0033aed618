/*
 * Turns knob movements into bounded setting values, and settings into dial positions and display
 * texts. A turn computes the new value from the current field, then stores it and reports the old
 * one. Fractions and texts are derived from the values on each call, so nothing needs refreshing
 * after a turn.
 */
#include "sample/recorder_setup.hpp"

#include "util/num.hpp"

#include <fmt/format.h>

#include <cmath>

namespace quill {

namespace {

constexpr std::uint64_t LAST_SOURCE = RECORD_SOURCE_INPUT;
constexpr std::uint64_t LAST_CHANNELS = 3;
constexpr std::int64_t MAX_THRESHOLD = 127;

std::int64_t sign(std::int32_t d) { return (d > 0) - (d < 0); }

// Widens to signed 64 bits before adding, so turning an unsigned field below zero clamps instead
// of wrapping: source 0 turned down gives -1, then 0.
template <typename T>
T stepped(T value, std::int64_t by, std::int64_t lo, std::int64_t hi) {
    return static_cast<T>(clamp_int<std::int64_t>(narrow_clamp<std::int64_t>(value) + by, lo, hi));
}

// On when turned up, off when turned down.
std::uint64_t switched(std::uint64_t value, std::int32_t d) {
    // Without a turn (`d` 0) a stored 0 or 1 stays as it is.
    return narrow_clamp<std::int64_t>(value) + sign(d) > 0 ? 1 : 0;
}

}  // namespace

RecorderSetup::Turn RecorderSetup::turn_knob(int knob, std::int32_t d) {
    // The old value is captured before the assignment. A turn against a limit, such as length 129
    // turned up, reports no change.
    const auto apply = [](auto& field, auto value) {
        const Turn t{value != field, narrow_clamp<std::int64_t>(field)};
        field = value;
        return t;
    };
    switch (knob) {
    case 0: return apply(source, stepped(source, sign(d), 0, LAST_SOURCE));
    case 1: return apply(channels, stepped(channels, sign(d), 0, LAST_CHANNELS));
    case 3: return apply(threshold, stepped(threshold, d, 0, MAX_THRESHOLD));
    case 4: return apply(monitor, switched(monitor, d));
    case 5: return apply(length, stepped(length, d, 1, RECORD_LENGTH_MAX));
    case 6: return apply(start_mode, switched(start_mode, d));
    default: return {};
    }
}

std::optional<float> RecorderSetup::knob_fraction(int knob) const noexcept {
    const auto on_off = [](bool on) { return on ? 1.0f : 0.0f; };
    switch (knob) {
    case 0: return static_cast<float>(source) / 18.0f;
    case 1: return static_cast<float>(channels) / 3.0f;
    case 3: return static_cast<float>(threshold) / 127.0f;
    case 4: return on_off(monitor != 0);
    // Lengths start at 1, so 1 maps to 0, 65 to 0.5 and 129 to 1.
    case 5: return static_cast<float>(length - 1) / 128.0f;
    case 6: return on_off(start_mode != 0);
    case 7: return on_off(armed);
    default: return std::nullopt;
    }
}

std::string record_source_label(std::uint64_t source) {
    switch (source) {
    case RECORD_SOURCE_MAIN: return "MAIN";
    case RECORD_SOURCE_USB: return "USB";
    case RECORD_SOURCE_INPUT: return "IN";
    default: return fmt::format("TRK{}", source - 1);
    }
}

std::pair<std::string, std::string> record_length_text(const RecorderSetup& setup, float tempo,
                                                       double max_seconds) {
    const bool max = setup.length == RECORD_LENGTH_MAX;
    const double bpm = fmax_nan(static_cast<double>(tempo), 1.0);
    // A sixteenth is a quarter of a beat, 60 / bpm / 4 seconds: 16 of them at 120 BPM take 2 s.
    double seconds = static_cast<double>(setup.length) * 15.0 / bpm;
    if (max || !(seconds < max_seconds)) seconds = max_seconds;
    // Rounding comes before the split, so 1.999 s becomes 200 hundredths and shows as 2:00.
    const auto hundredths = round_sat<std::int64_t>(seconds * 100.0);
    return {max ? std::string("MAX") : fmt::format("{}", setup.length),
            fmt::format("{}:{:02}", hundredths / 100, hundredths % 100)};
}

std::string usb_out_label(std::uint32_t usb_out, std::uint32_t usb_out_l, std::uint32_t usb_out_r) {
    switch (usb_out) {
    case 0: return "MAIN";
    case 1: return "EXT";
    case 2: return "OFF";
    // Widened before adding 1, as the largest 32-bit track number would wrap to 0.
    case 3: return fmt::format("L:T{}/R:T{}", std::uint64_t{usb_out_l} + 1, std::uint64_t{usb_out_r} + 1);
    default: return {};
    }
}

}  // namespace quill
