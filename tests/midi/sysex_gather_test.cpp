// The input callback's framing: short messages, SysEx gathered from chunks,
// real-time bytes alone and inside SysEx chunks, empty deliveries, the
// gathering limit, input lost between deliveries and the rest of a SysEx
// message whose start never came.
#include "audio/midi/midi_input.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

namespace quill {
namespace {

using Bytes = std::vector<std::uint8_t>;

// What came out of the channel: a message, or the notice of a dropped one.
struct Out {
    Bytes bytes;
    SysexFault fault = SysexFault::None;
    bool operator==(const Out&) const = default;
};

// Stands for the layer's notice that input was lost there.
const Bytes LOSS{0xFF, 0xFF, 0xFF, 0xFF};

constexpr SysexFault CUT = SysexFault::Cut;
constexpr SysexFault TOO_LONG = SysexFault::TooLong;

void PrintTo(const Out& o, std::ostream* os) {
    if (o.fault == CUT) { *os << "<cut>"; return; }
    if (o.fault == TOO_LONG) { *os << "<too long>"; return; }
    *os << "[";
    for (auto b : o.bytes) *os << std::hex << int(b) << " ";
    *os << "]";
}

struct Case {
    std::string name;
    std::vector<Bytes> deliveries;
    std::vector<Out> expected;
    int repaints;
    std::size_t limit = SYSEX_GATHER_LIMIT;
};

void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

class Gathering : public ::testing::TestWithParam<Case> {};

TEST_P(Gathering, DeliveriesBecomeMessages) {
    const Case& c = GetParam();
    auto [tx, rx] = midi_in_channel();
    int repaints = 0;
    MidiInputState state{std::move(tx), [&] { ++repaints; }, {}, false, c.limit};
    const auto before = std::chrono::steady_clock::now();
    for (const Bytes& d : c.deliveries) {
        if (d == LOSS) midi_input_lost(state);
        else midi_input_callback(state, d);
    }
    const auto after = std::chrono::steady_clock::now();

    std::vector<Out> got;
    while (auto m = rx.try_recv()) {
        EXPECT_GE(m->time, before);
        EXPECT_LE(m->time, after);
        got.push_back({m->bytes, m->sysex_fault});
    }
    EXPECT_EQ(got, c.expected);
    EXPECT_EQ(repaints, c.repaints);
}

const Bytes NOTE{0x90, 0x3C, 0x64};

INSTANTIATE_TEST_SUITE_P(
    Framing, Gathering,
    ::testing::Values(
        Case{"ShortMessagePassesAsIs", {NOTE, {0xC0, 0x05}}, {{NOTE}, {{0xC0, 0x05}}}, 2},
        Case{"WholeSysexInOneChunk", {{0xF0, 0x01, 0x02, 0xF7}}, {{{0xF0, 0x01, 0x02, 0xF7}}}, 1},
        Case{"ThreeChunksMakeOneMessageAndOneRepaint",
             {{0xF0, 0x01}, {0x02, 0x03}, {0x04, 0xF7}},
             {{{0xF0, 0x01, 0x02, 0x03, 0x04, 0xF7}}},
             1},
        // A status byte ends a SysEx message: the unfinished one is reported
        // and the note passes on.
        Case{"ShortMessageEndsAnUnfinishedSysex",
             {{0xF0, 0x01}, NOTE, {0xF7}},
             {{{}, CUT}, {NOTE}, {{0xF7}}},
             3},
        Case{"UnfinishedSysexThenAWholeOne",
             {{0xF0, 0x7D, 0x01, 0x02}, {0xF0, 0x03, 0xF7}},
             {{{}, CUT}, {{0xF0, 0x03, 0xF7}}},
             2},
        // The note passes; the data after it no longer belong to any message.
        Case{"ShortMessageEndsSkippingAnOverLongSysex",
             {{0xF0, 0x01, 0x02, 0x03, 0x04, 0x05}, {0x06}, NOTE, {0x07, 0xF7}},
             {{{}, TOO_LONG}, {NOTE}, {{}, CUT}},
             3,
             5},
        Case{"EmptyDeliveryPassesWhenIdle", {{}}, {{{}}}, 1},
        Case{"EmptyDeliveryIgnoredWhileGathering",
             {{0xF0, 0x01}, {}, {0xF7}},
             {{{0xF0, 0x01, 0xF7}}},
             1},
        Case{"LoneRealTimeByteInsideSysexPassesOnItsOwn",
             {{0xF0, 0x01}, {0xF8}, {0xFE}, {0x02, 0xF7}},
             {{{0xF8}}, {{0xFE}}, {{0xF0, 0x01, 0x02, 0xF7}}},
             3},
        // Real-time bytes may stand anywhere, inside a SysEx message too: each
        // is taken out and passes on by itself, at its place among the others.
        Case{"RealTimeBytesInsideChunksPassBeforeTheSysexTheyWereIn",
             {{0xF0, 0x01, 0xF8, 0x02}, {0x03, 0xFE, 0x04, 0xF7}},
             {{{0xF8}}, {{0xFE}}, {{0xF0, 0x01, 0x02, 0x03, 0x04, 0xF7}}},
             3},
        Case{"RealTimeByteThatEndsAChunk",
             {{0xF0, 0x01, 0xF8}, {0x02, 0xF7}},
             {{{0xF8}}, {{0xF0, 0x01, 0x02, 0xF7}}},
             2},
        Case{"SeveralRealTimeBytesInARowUndefinedAndResetToo",
             {{0xF0, 0x01, 0xF8, 0xF8, 0xF9, 0xFD, 0xFF, 0x02}, {0xF8, 0xFE}, {0x03, 0xF7}},
             {{{0xF8}}, {{0xF8}}, {{0xF9}}, {{0xFD}}, {{0xFF}}, {{0xF8}}, {{0xFE}}, {{0xF0, 0x01, 0x02, 0x03, 0xF7}}},
             8},
        Case{"RealTimeBytesAroundTheEndInOneChunk",
             {{0xF0, 0x01}, {0x02, 0xFA, 0xF7, 0xF8, 0xFC}, NOTE},
             {{{0xFA}}, {{0xF0, 0x01, 0x02, 0xF7}}, {{0xF8}}, {{0xFC}}, {NOTE}},
             5},
        Case{"RealTimeBytesCountNotTowardsTheLimit",
             {{0xF0, 0x01, 0xF8, 0x02}, {0xF8, 0x03, 0xF7}},
             {{{0xF8}}, {{0xF8}}, {{0xF0, 0x01, 0x02, 0x03, 0xF7}}},
             3,
             5},
        Case{"RealTimeBytesInsideTheSkippedRestOfAnOverLongSysex",
             {{0xF0, 0x01, 0x02, 0x03, 0xF8, 0x04, 0x05, 0x06}, {0x07, 0xF8, 0x08}, {0xF7, 0xFE}, NOTE},
             {{{0xF8}}, {{}, TOO_LONG}, {{0xF8}}, {{0xFE}}, {NOTE}},
             5,
             5},
        Case{"RealTimeBytesInsideARestWithoutItsStart",
             {{0x01, 0xF8, 0x02}, {0x03, 0xF7, 0xF8}, NOTE},
             {{{}, CUT}, {{0xF8}}, {{0xF8}}, {NOTE}},
             4},
        Case{"LoneF7WhenIdleIsAMessage", {{0xF7}}, {{{0xF7}}}, 1},
        Case{"SysexOfExactlyTheLimitIsKept",
             {{0xF0, 0x01, 0x02}, {0x03, 0xF7}},
             {{{0xF0, 0x01, 0x02, 0x03, 0xF7}}},
             1,
             5},
        Case{"OverLongSysexInChunksIsDroppedAndItsTailSkipped",
             {{0xF0, 0x01, 0x02}, {0x03, 0x04, 0x05}, {0x06, 0x07}, {0xF8}, {0x08, 0xF7}, NOTE},
             {{{}, TOO_LONG}, {{0xF8}}, {NOTE}},
             3,
             5},
        Case{"OverLongSysexInOneChunkIsDroppedAndInputGoesOn",
             {{0xF0, 0x01, 0x02, 0x03, 0x04, 0x05, 0xF7}, NOTE},
             {{{}, TOO_LONG}, {NOTE}},
             2,
             5},
        Case{"NewSysexEndsSkippingAnOverLongOne",
             {{0xF0, 0x01, 0x02, 0x03, 0x04, 0x05}, {0x06}, {0xF0, 0x09, 0xF7}},
             {{{}, TOO_LONG}, {{0xF0, 0x09, 0xF7}}},
             2,
             5},
        // Lost input: nothing is joined across the place it was lost.
        Case{"LossWhileGatheringDropsTheSysexAndSkipsItsRest",
             {{0xF0, 0x01}, LOSS, {0x02}, {0xF8}, {0x03, 0xF7}, {0xF0, 0x09, 0xF7}},
             {{{}, CUT}, {{0xF8}}, {{0xF0, 0x09, 0xF7}}},
             3},
        Case{"LossOfASysexStartReportsItsRestOnce",
             {NOTE, LOSS, {0x02}, {0x03, 0xF7}, NOTE},
             {{NOTE}, {{}, CUT}, {NOTE}},
             3},
        Case{"LossBetweenShortMessagesLosesNothingMore", {NOTE, LOSS, LOSS, NOTE}, {{NOTE}, {NOTE}}, 2},
        // A dump whose first piece never arrived, with no word from the layer
        // (a late JACK cycle): its rest is said once, clocks among it pass, and
        // nothing after its end is lost.
        Case{"DumpWithoutItsFirstPieceIsSaidOnce",
             {{0x7D, 0x01, 0x02}, {0x03, 0x04}, {0xF8}, {0x05}, {0x06, 0xF7}, NOTE, {0xF0, 0x09, 0xF7}},
             {{{}, CUT}, {{0xF8}}, {NOTE}, {{0xF0, 0x09, 0xF7}}},
             4},
        Case{"DumpWithoutItsFirstPieceInOnePiece", {{0x01, 0x02, 0xF7}, NOTE}, {{{}, CUT}, {NOTE}}, 2},
        Case{"EachBrokenDumpIsSaid",
             {{0xF0, 0x01, 0xF7}, {0x02}, {0x03, 0xF7}, {0x04, 0xF7}},
             {{{0xF0, 0x01, 0xF7}}, {{}, CUT}, {{}, CUT}},
             3},
        // A status byte or an F0 ends the run; data bytes after it start a new one.
        Case{"StatusByteEndsTheRunOfARestWithoutItsStart",
             {{0x01}, {0x02}, NOTE, {0x03}, {0xF0, 0x04}, {0x05, 0xF7}},
             {{{}, CUT}, {NOTE}, {{}, CUT}, {{0xF0, 0x04, 0x05, 0xF7}}},
             4},
        Case{"LossWhileSkippingAnOverLongSysexIsNotReportedAgain",
             {{0xF0, 0x01, 0x02, 0x03, 0x04, 0x05}, LOSS, {0x06, 0xF7}, NOTE},
             {{{}, TOO_LONG}, {NOTE}},
             2,
             5}),
    [](const auto& info) { return info.param.name; });

TEST(GatheringChannel, MessagesAfterTheReceiverIsGoneAreDropped) {
    auto [tx, rx] = midi_in_channel();
    int repaints = 0;
    MidiInputState state{std::move(tx), [&] { ++repaints; }, {}, false, SYSEX_GATHER_LIMIT};
    { MidiInReceiver gone = std::move(rx); }
    midi_input_callback(state, NOTE);
    EXPECT_EQ(repaints, 1);
    EXPECT_FALSE(state.sender.send(IncomingMidi{}));
}

}  // namespace
}  // namespace quill
