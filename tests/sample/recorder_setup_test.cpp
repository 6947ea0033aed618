/*
 * Checks how knob turns change a RecorderSetup, which names stand for sources and USB outputs, and
 * how record length and time are written. The two table tests build a new setup for each row, so
 * rows share no state and can be reordered. Their loops use EXPECT with the row's inputs in the
 * message, so one failing row doesn't hide the next.
 */
#include "sample/recorder_setup.hpp"

#include <gtest/gtest.h>

namespace quill {
namespace {

TEST(RecorderSetup, KnobTurns) {
    struct Case {
        int knob;
        std::int32_t detents;
        RecorderSetup before;
        bool changed;
        std::int64_t old;
        RecorderSetup after;
    };
    // Replaces one field of a default setup through a member pointer, so a row states just the
    // field it is about.
    const auto with = [](auto field, auto value) {
        RecorderSetup r;
        r.*field = value;
        return r;
    };
    using R = RecorderSetup;
    // Turns past a limit stop there: for knob 3, 60 + 100 = 160 ends at 127. Where the value can't
    // move, changed is false but old still reports it, as with 18 on knob 0.
    const Case cases[] = {
        {0, 5, with(&R::source, 3u), true, 3, with(&R::source, 4u)},           // one step whatever the detents
        {0, -1, with(&R::source, 0u), false, 0, with(&R::source, 0u)},
        {0, 1, with(&R::source, 18u), false, 18, with(&R::source, 18u)},
        {1, 3, with(&R::channels, 2u), true, 2, with(&R::channels, 3u)},
        {1, 1, with(&R::channels, 3u), false, 3, with(&R::channels, 3u)},
        {2, 1, R{}, false, 0, R{}},                                             // C: nothing
        {3, 100, with(&R::threshold, std::int16_t{60}), true, 60, with(&R::threshold, std::int16_t{127})},
        {3, -7, with(&R::threshold, std::int16_t{60}), true, 60, with(&R::threshold, std::int16_t{53})},
        {4, 1, with(&R::monitor, 0u), true, 0, with(&R::monitor, 1u)},        // up: on
        {4, -1, with(&R::monitor, 1u), true, 1, with(&R::monitor, 0u)},        // down: (1 - 1) > 0 is false: off
        {6, -1, with(&R::start_mode, 1u), true, 1, with(&R::start_mode, 0u)},
        {6, 5, with(&R::start_mode, 1u), false, 1, with(&R::start_mode, 1u)},
        {5, -200, with(&R::length, std::int16_t{16}), true, 16, with(&R::length, std::int16_t{1})},
        {5, 200, with(&R::length, std::int16_t{16}), true, 16, with(&R::length, std::int16_t{129})},
        {7, 1, R{}, false, 0, R{}},                                             // H: ARM is the controller's
        {12, 1, R{}, false, 0, R{}},
    };
    for (const auto& c : cases) {
        RecorderSetup r = c.before;
        const auto turn = r.turn_knob(c.knob, c.detents);
        const std::string where = std::to_string(c.knob) + " by " + std::to_string(c.detents);
        EXPECT_EQ(turn.old, c.old) << where;
        // Comparing the fields one by one also catches a turn that changes another knob's field.
        EXPECT_EQ(r.source, c.after.source) << where;
        EXPECT_EQ(r.channels, c.after.channels) << where;
        EXPECT_EQ(r.monitor, c.after.monitor) << where;
        EXPECT_EQ(r.start_mode, c.after.start_mode) << where;
        EXPECT_EQ(r.threshold, c.after.threshold) << where;
        EXPECT_EQ(r.length, c.after.length) << where;
        EXPECT_EQ(turn.changed, c.changed) << where;
    }
}

// Sources 2 to 17 are tracks, numbered one lower: 17 gives TRK16. The last two arguments of
// usb_out_label matter for output 3 and count tracks from zero, so 0 and 15 read T1 and T16.
TEST(RecorderSetup, Labels) {
    EXPECT_EQ(record_source_label(0), "MAIN");
    EXPECT_EQ(record_source_label(1), "USB");
    EXPECT_EQ(record_source_label(2), "TRK1");
    EXPECT_EQ(record_source_label(17), "TRK16");
    EXPECT_EQ(record_source_label(18), "IN");

    EXPECT_EQ(usb_out_label(0, 4, 5), "MAIN");
    EXPECT_EQ(usb_out_label(1, 4, 5), "EXT");
    EXPECT_EQ(usb_out_label(2, 4, 5), "OFF");
    EXPECT_EQ(usb_out_label(3, 0, 15), "L:T1/R:T16");
}

TEST(RecordLengthText, LengthAndTimeCappedAtTheMaximum) {
    struct Case { std::int16_t length; float tempo; const char* len; const char* time; };
    // The times follow length × 15 / tempo in seconds, written as seconds:hundredths: 16 × 15 /
    // 120 gives 2:00. The 66.0 passed below is the maximum in seconds.
    const Case cases[] = {
        {16, 120.0f, "16", "2:00"},
        {129, 120.0f, "MAX", "66:00"},
        {128, 20.0f, "128", "66:00"},       // 96 s reaches the maximum
        {1, 0.0f, "1", "15:00"},            // tempo below 1 counts as 1
        {1, 130.0f, "1", "0:12"},           // 0.1153 s rounds to 0.12
        {7, 1e30f, "7", "0:00"},
    };
    for (const auto& c : cases) {
        RecorderSetup r;
        r.length = c.length;
        const auto [len, time] = record_length_text(r, c.tempo, 66.0);
        EXPECT_EQ(len, c.len) << c.length << " at " << c.tempo;
        EXPECT_EQ(time, c.time) << c.length << " at " << c.tempo;
    }
}

}  // namespace
}  // namespace quill
