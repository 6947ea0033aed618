// Opening, reopening and using the ports over the in-process port layer.
#include "audio/midi/midi_ports.hpp"

#include <gtest/gtest.h>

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

}  // namespace
}  // namespace quill
