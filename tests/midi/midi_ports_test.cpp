// Opening, reopening and using the ports over the in-process port layer.
#include "audio/midi/midi_ports.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>

#include "audio/midi/bounded_midi_layer.hpp"
#include "audio/midi/midi_port_double.hpp"

namespace quill {
namespace {

using Bytes = std::vector<std::uint8_t>;
using Kind = MidiDoubleEvent::Kind;

class MidiPortsTest : public ::testing::Test {
protected:
    MidiPortsTest() {
        layer.set_outputs({"Synth", std::nullopt, "Drums"});
        layer.set_inputs({std::nullopt, "Keys", "Pads"});
    }

    MidiPorts open(std::string_view in, std::string_view out) {
        return open_midi_ports(layer, in, out, port, [this] { ++repaints; });
    }

    MidiPortDouble layer;
    std::shared_ptr<MidiOutPort> port = std::make_shared<MidiOutPort>();
    int repaints = 0;
};

TEST_F(MidiPortsTest, NamesLeaveOutUnreadablePorts) {
    EXPECT_EQ(midi_output_names(layer), (std::vector<std::string>{"Synth", "Drums"}));
    EXPECT_EQ(midi_input_names(layer), (std::vector<std::string>{"Keys", "Pads"}));
}

TEST_F(MidiPortsTest, OutputAloneOpensOneConnection) {
    MidiPorts ports = open("", "Drums");
    EXPECT_TRUE(ports.status.empty());
    EXPECT_FALSE(ports.receiver);
    EXPECT_FALSE(ports.input);
    EXPECT_EQ(ports.output_name, "Drums");
    EXPECT_EQ(ports.out, port);
    ASSERT_TRUE(midi_out_connected(ports));

    midi_send(ports, Bytes{0x90, 0x3C, 0x64});
    const auto events = layer.events();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0], (MidiDoubleEvent{Kind::Send, 2, 1, {0x90, 0x3C, 0x64}}));
}

TEST_F(MidiPortsTest, MissingPortsGiveStatusLinesOutputFirst) {
    MidiPorts ports = open("Nowhere In", "Nowhere Out");
    EXPECT_EQ(ports.status, (std::vector<std::string>{"MIDI OUT Nowhere Out: not found",
                                                      "MIDI IN Nowhere In: not found"}));
    EXPECT_FALSE(ports.receiver);
    EXPECT_FALSE(midi_out_connected(ports));
    midi_send(ports, Bytes{0xF8});  // no connection: nothing happens
    EXPECT_TRUE(layer.events().empty());
}

// A system that is there but did not answer lists no port: the ports are
// said in its words, as not answering, where a port simply missing, or one
// refused, is not.
TEST_F(MidiPortsTest, PortsOfASystemThatDidNotAnswerAreSaidAsNotAnswering) {
    using Cause = MidiPortMissing::Cause;
    const auto output_cause = [](const MidiPorts& ports) -> std::optional<Cause> {
        return ports.output_missing ? std::optional(ports.output_missing->cause) : std::nullopt;
    };
    EXPECT_EQ(output_cause(open("Keys", "Synth")), std::nullopt);
    layer.refuse_output(0, "port busy");
    EXPECT_EQ(output_cause(open("Keys", "Synth")), Cause::Refused);
    layer.refuse_output(0, not_answering_error("the server did not start the client"));
    EXPECT_EQ(output_cause(open("Keys", "Synth")), Cause::NotAnswering);

    layer.set_outputs({});
    layer.set_inputs({});
    layer.listing_failure = not_answering_error("the server did not start the client");
    MidiPorts ports = open("Keys", "Synth");
    EXPECT_EQ(ports.status, (std::vector<std::string>{"MIDI OUT Synth: the server did not start the client",
                                                      "MIDI IN Keys: the server did not start the client"}));
    EXPECT_EQ(output_cause(ports), Cause::NotAnswering);
    ASSERT_TRUE(ports.input_missing);
    EXPECT_EQ(ports.input_missing->cause, Cause::NotAnswering);
    layer.listing_failure = unreachable_error("the server cannot be reached");
    EXPECT_EQ(output_cause(open("Keys", "Synth")), Cause::Unreachable);
    layer.listing_failure.reset();
    EXPECT_EQ(output_cause(open("Keys", "Synth")), Cause::NotListed);
}

TEST_F(MidiPortsTest, OneFailingDirectionLeavesTheOtherOpen) {
    layer.refuse_output(0, "port busy");
    MidiPorts ports = open("Keys", "Synth");
    EXPECT_EQ(ports.status, (std::vector<std::string>{"MIDI OUT Synth: port busy"}));
    EXPECT_TRUE(ports.receiver);
    EXPECT_TRUE(layer.input_connected(1));

    layer.refuse_input(2, "cannot start");
    MidiPorts again = open("Pads", "Synth");
    EXPECT_EQ(again.status, (std::vector<std::string>{"MIDI OUT Synth: port busy",
                                                      "MIDI IN Pads: cannot start"}));
    EXPECT_FALSE(again.receiver);
}

TEST_F(MidiPortsTest, ReopeningResetsAndClosesTheOldOutputBeforeTheNewOneIsUsed) {
    MidiPorts first = open("", "Synth");
    midi_send(first, Bytes{0xF8});
    MidiPorts second = open("", "Drums");
    midi_send(second, Bytes{0xFA});
    EXPECT_EQ(layer.events(), (std::vector<MidiDoubleEvent>{
                                  {Kind::Send, 0, 1, {0xF8}},
                                  {Kind::Reset, 0, 1, {}},
                                  {Kind::Close, 0, 1, {}},
                                  {Kind::Send, 2, 2, {0xFA}},
                              }));
    // The port is shared: the first MidiPorts now reaches the new connection too.
    midi_send(first, Bytes{0xFC});
    EXPECT_EQ(layer.events().back(), (MidiDoubleEvent{Kind::Send, 2, 2, {0xFC}}));
}

TEST_F(MidiPortsTest, ClosingTheOutputLeavesNoConnection) {
    MidiPorts ports = open("", "Synth");
    replace_midi_out(*port, nullptr);
    EXPECT_FALSE(midi_out_connected(ports));
    midi_send(ports, Bytes{0xF8});
    EXPECT_EQ(layer.events().back().kind, Kind::Close);
}

TEST_F(MidiPortsTest, InputMessagesReachTheReceiverUntilThePortsAreDropped) {
    {
        MidiPorts ports = open("Pads", "");
        ASSERT_TRUE(ports.receiver);
        EXPECT_TRUE(layer.deliver(2, Bytes{0xF0, 0x7D}));
        EXPECT_TRUE(layer.deliver(2, Bytes{0x01, 0xF7}));
        EXPECT_TRUE(layer.deliver(2, Bytes{0xF8}));
        auto m = ports.receiver->try_recv();
        ASSERT_TRUE(m);
        EXPECT_EQ(m->bytes, (Bytes{0xF0, 0x7D, 0x01, 0xF7}));
        m = ports.receiver->try_recv();
        ASSERT_TRUE(m);
        EXPECT_EQ(m->bytes, (Bytes{0xF8}));
        EXPECT_FALSE(ports.receiver->try_recv());
        EXPECT_EQ(repaints, 2);
    }
    EXPECT_FALSE(layer.input_connected(2));
    EXPECT_FALSE(layer.deliver(2, Bytes{0xF8}));
}

TEST_F(MidiPortsTest, TheFirstPortOfADuplicatedNameIsTaken) {
    layer.set_outputs({std::nullopt, "Twin", "Twin"});
    MidiPorts ports = open("", "Twin");
    midi_send(ports, Bytes{0xF8});
    EXPECT_EQ(layer.events().at(0).port, 1u);
}

// One input port whose connection closes only once the test lets it, as on a
// service that stopped answering; the test plays the service's input thread,
// which goes on meanwhile.
class StuckClosingLayer final : public MidiPortLayer {
public:
    struct Shared {
        std::mutex mutex;
        std::condition_variable changed;
        MidiInHandler handler;
        bool released = false;
        bool closed = false;
    };

    std::vector<std::optional<std::string>> input_ports() override { return {"Keys"}; }
    std::vector<std::optional<std::string>> output_ports() override { return {}; }
    Result<std::unique_ptr<MidiOutConnection>> open_output(std::size_t) override { return Error{"none"}; }
    Result<std::unique_ptr<MidiInConnection>> connect_input(std::size_t, MidiInHandler handler) override {
        shared_->handler = std::move(handler);
        return std::unique_ptr<MidiInConnection>(std::make_unique<Connection>(shared_));
    }

    void deliver(std::span<const std::uint8_t> bytes, std::uint64_t lost = 0) { shared_->handler(0.0, bytes, lost); }
    void release() {
        std::lock_guard lock(shared_->mutex);
        shared_->released = true;
        shared_->changed.notify_all();
    }
    bool closed_within(std::chrono::seconds limit) {
        std::unique_lock lock(shared_->mutex);
        return shared_->changed.wait_for(lock, limit, [&] { return shared_->closed; });
    }

private:
    struct Connection final : MidiInConnection {
        explicit Connection(std::shared_ptr<Shared> s) : shared(std::move(s)) {}
        ~Connection() override {
            std::unique_lock lock(shared->mutex);
            shared->changed.wait_for(lock, std::chrono::seconds(30), [&] { return shared->released; });
            shared->handler = nullptr;  // not called after this
            shared->closed = true;
            shared->changed.notify_all();
        }
        std::shared_ptr<Shared> shared;
    };
    std::shared_ptr<Shared> shared_ = std::make_shared<Shared>();
};

// Closing an input on a service that does not answer waits on the layer's
// thread; the service may then still call the handler, after the ports and the
// layer are gone. What the handler uses must still be there (a sanitizer build
// sees it), and its messages go nowhere.
TEST(MidiPortsGivenUp, AnInputWhoseCloseWasGivenUpMayStillBeCalled) {
    using namespace std::chrono_literals;
    StuckClosingLayer service;
    auto repaints = std::make_shared<std::atomic<int>>(0);
    {
        BoundedMidiLayer layer(service, 100ms);
        {
            MidiPorts ports = open_midi_ports(layer, "Keys", "", nullptr, [repaints] { ++*repaints; });
            ASSERT_TRUE(ports.receiver);
        }
        // The close waits on the service, on the layer's thread: a call behind
        // it is given up, and the layer is late.
        EXPECT_TRUE(layer.input_ports().empty());
        EXPECT_TRUE(layer.late());
        service.deliver(Bytes{0xF0, 0x01});
        service.deliver({}, 3);
    }
    service.deliver(Bytes{0x02, 0xF7});
    service.deliver(Bytes{0x90, 0x3C, 0x64});
    service.deliver(Bytes{0xF8});
    EXPECT_EQ(repaints->load(), 3);  // the broken SysEx's notice, the note and the clock
    service.release();
    EXPECT_TRUE(service.closed_within(std::chrono::seconds(20)));
}

}  // namespace
}  // namespace quill
