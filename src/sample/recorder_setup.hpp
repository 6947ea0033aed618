// The RECORDER screen's settings, their knobs and value texts.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>

namespace quill {

// Recording sources: 0 the main mix, 1 the USB input, 2-17 tracks 1-16, 18 the input.
inline constexpr std::uint64_t RECORD_SOURCE_MAIN = 0;
inline constexpr std::uint64_t RECORD_SOURCE_USB = 1;
inline constexpr std::uint64_t RECORD_SOURCE_INPUT = 18;
// R.LEN value meaning "as long as the recorder can".
inline constexpr std::int16_t RECORD_LENGTH_MAX = 129;

struct RecorderSetup {
    std::uint64_t source = RECORD_SOURCE_MAIN;
    std::uint64_t channels = 0;    // CHAN: 0 STEREO L R, 1 MONO L, 2 MONO R, 3 MONO L+R
    std::uint64_t monitor = 0;     // MON: 0 PRE MIX, 1 POST MIX
    std::uint64_t start_mode = 0;  // R.STRT: 0 PLAY, 1 THRES
    std::int16_t threshold = 64;   // THRES, 0-127
    std::int16_t length = RECORD_LENGTH_MAX;  // R.LEN in sixteenths, 1-129
    bool armed = false;

    struct Turn {
        bool changed = false;
        std::int64_t old = 0;  // the value before the turn (0 for a knob without a value)
    };

    // Turns knob 0-7 (A-H) by `detents`: A source and B CHAN one step per call, D
    // THRES and F R.LEN by the detents, E MON and G R.STRT on when turned up, off
    // when turned down; C, H and others change nothing.
    // Thread: UI
    Turn turn_knob(int knob, std::int32_t detents);

    // Where knob 0-7 (A-H) points: source / 18, CHAN / 3, THRES / 127, MON,
    // (R.LEN - 1) / 128, R.STRT, armed; none for C and other knobs.
    std::optional<float> knob_fraction(int knob) const noexcept;
};

// "MAIN", "USB", "IN" or "TRK1".."TRK16" (any other value v: "TRK" and v - 1).
std::string record_source_label(std::uint64_t source);

// R.LEN as a number ("MAX" for 129), and its time "s:hh" at `tempo` BPM (below 1
// counts as 1): R.LEN sixteenths in seconds and hundredths, the maximum when R.LEN
// is MAX or the time reaches it.
std::pair<std::string, std::string> record_length_text(const RecorderSetup& setup, float tempo,
                                                       double max_seconds);

// The USB output setting's label: "MAIN", "EXT", "OFF" or "L:T{}/R:T{}" with the two
// tracks 1-based (empty for an unknown setting).
std::string usb_out_label(std::uint32_t usb_out, std::uint32_t usb_out_l, std::uint32_t usb_out_r);

}  // namespace quill
