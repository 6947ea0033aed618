// The "midi-out" thread: every engine message reaches the port, messages with
// no connection are dropped, and the thread ends once the engine is gone.
#include "audio/midi/midi_out_thread.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <thread>

#include "audio/midi/midi_port_double.hpp"

namespace quill {
namespace {

using Bytes = std::vector<std::uint8_t>;
using namespace std::chrono_literals;

// Waits up to 10 s for `done`.
template <class F>
bool soon(F done) {
    const auto until = std::chrono::steady_clock::now() + 10s;
    while (!done()) {
        if (std::chrono::steady_clock::now() > until) return false;
        std::this_thread::sleep_for(1ms);
    }
    // Pairs with the release of the thread's last use (its reference drop).
    std::atomic_thread_fence(std::memory_order_acquire);
    return true;
}

std::shared_ptr<MidiOutPort> connected_port(MidiPortDouble& layer) {
    layer.set_outputs({"Out"});
    auto port = std::make_shared<MidiOutPort>();
    port->connection = std::move(*layer.open_output(0));
    return port;
}

TEST(MidiOutThread, SendsEachMessageWithItsLengthAndEndsWhenTheEngineIsGone) {
    MidiPortDouble layer;
    auto port = connected_port(layer);
    auto [tx, rx] = new_midi();
    ASSERT_TRUE(tx.push(PackedMidi::one(MIDI_CLOCK)));
    ASSERT_TRUE(tx.push(PackedMidi::three(0x90, 0x3C, 0x64)));
    ASSERT_TRUE(tx.push(PackedMidi::two(0xC0, 0x05)));
    ASSERT_TRUE(tx.push(PackedMidi{0x03020107}));  // a length past 3 sends the 3 stored bytes
    ASSERT_TRUE(tx.push(PackedMidi{0x0000F800}));  // length 0: nothing to send
    { auto engine_gone = std::move(tx); }

    midi_out_thread(std::move(rx), port);  // returns once the ring is drained

    EXPECT_EQ(layer.sent(), (std::vector<Bytes>{{0xF8}, {0x90, 0x3C, 0x64}, {0xC0, 0x05},
                                                {0x01, 0x02, 0x03}}));
    EXPECT_EQ(port.use_count(), 1);
}

TEST(MidiOutThread, DetachedThreadSendsWhatIsLeftAtShutDownAndLetsGoOfThePort) {
    MidiPortDouble layer;
    auto port = connected_port(layer);
    auto [tx, rx] = new_midi();
    ASSERT_TRUE(spawn_midi_out_thread(std::move(rx), port));
    std::vector<Bytes> expected;
    for (std::uint8_t i = 0; i < 100; ++i) {
        ASSERT_TRUE(tx.push(PackedMidi::three(0xB0, 1, i)));
        expected.push_back({0xB0, 1, i});
    }
    { auto engine_gone = std::move(tx); }
    ASSERT_TRUE(soon([&] { return port.use_count() == 1; }));
    EXPECT_EQ(layer.sent(), expected);
}

TEST(MidiOutThread, MessagesPoppedWithoutAConnectionAreNotSentLater) {
    MidiPortDouble layer;
    layer.set_outputs({"Out"});
    auto port = std::make_shared<MidiOutPort>();
    // One slot: the next push succeeds only once the thread has taken the last.
    auto [tx, rx] = SpscRing<PackedMidi>::create(1);
    ASSERT_TRUE(spawn_midi_out_thread(std::move(rx), port));

    ASSERT_TRUE(tx.push(PackedMidi::one(MIDI_START)));  // no connection yet
    ASSERT_TRUE(soon([&] { return tx.push(PackedMidi::one(MIDI_CLOCK)); }));
    replace_midi_out(*port, std::move(*layer.open_output(0)));
    ASSERT_TRUE(soon([&] { return tx.push(PackedMidi::one(MIDI_STOP)); }));
    { auto engine_gone = std::move(tx); }
    ASSERT_TRUE(soon([&] { return port.use_count() == 1; }));

    const auto sent = layer.sent();
    EXPECT_EQ(std::count(sent.begin(), sent.end(), Bytes{MIDI_START}), 0);
    EXPECT_EQ(sent.back(), Bytes{MIDI_STOP});
}

// With nothing due the thread waits for a command or its idle timeout; what the
// engine pushes meanwhile still goes out, in order, and the thread still ends.
TEST(MidiOutThread, PacedThreadSendsWhatComesWhileItSleepsAndWhileTheTransportRuns) {
    MidiPortDouble layer;
    auto port = connected_port(layer);
    auto shared = std::make_shared<EngineShared>();
    auto pacing = std::make_shared<MidiOutPacing>(shared, 0ms, 20ms);  // idle at once
    auto [tx, rx] = new_midi();
    ASSERT_TRUE(spawn_midi_out_thread(std::move(rx), port, pacing));

    std::this_thread::sleep_for(30ms);
    ASSERT_TRUE(tx.push(PackedMidi::three(0xB0, 1, 7)));  // a modulated controller while stopped
    ASSERT_TRUE(soon([&] { return layer.sent().size() == 1; }));
    pacing->wake();  // a command: the note the engine plays for it follows
    ASSERT_TRUE(tx.push(PackedMidi::three(0x90, 60, 100)));
    ASSERT_TRUE(soon([&] { return layer.sent().size() == 2; }));
    shared->playing.store(1);
    EXPECT_TRUE(pacing->engine_running());
    ASSERT_TRUE(tx.push(PackedMidi::one(MIDI_CLOCK)));
    { auto engine_gone = std::move(tx); }
    ASSERT_TRUE(soon([&] { return port.use_count() == 1; }));
    EXPECT_EQ(layer.sent(), (std::vector<Bytes>{{0xB0, 1, 7}, {0x90, 60, 100}, {0xF8}}));
}

TEST(MidiOutThread, PacingWaitEndsAtAWakeOrItsTimeout) {
    MidiOutPacing pacing(nullptr);
    EXPECT_FALSE(pacing.engine_running());
    EXPECT_FALSE(pacing.wait(1ms));
    pacing.wake();  // a wake before the wait is not lost
    EXPECT_TRUE(pacing.wait(10s));
    std::thread waker([&] {
        std::this_thread::sleep_for(5ms);
        pacing.wake();
    });
    EXPECT_TRUE(pacing.wait(10s));
    waker.join();
}

}  // namespace
}  // namespace quill
