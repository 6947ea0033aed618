// The ports on a real JACK server: engine messages through the "midi-out"
// thread to another program's port, and a whole project dump out of the
// output port and back in through the input callback.
//
// The test run starts a server (dummy driver) and sets QUILL_REQUIRE_JACK;
// without it these tests skip when no server answers.
#include <RtMidi.h>
#include <jack/jack.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <mutex>
#include <string>
#include <thread>

#include <unistd.h>

#include "audio/midi/midi_out_thread.hpp"
#include "audio/midi/midi_ports.hpp"
#include "audio/midi/midi_rtmidi.hpp"
#include "audio/midi/midi_sysex_dump.hpp"
#include "model/project.hpp"

namespace quill {
namespace {

using Bytes = std::vector<std::uint8_t>;
using namespace std::chrono_literals;

template <class F>
bool eventually(F done, std::chrono::seconds limit = 20s) {
    const auto until = std::chrono::steady_clock::now() + limit;
    while (!done()) {
        if (std::chrono::steady_clock::now() > until) return false;
        std::this_thread::sleep_for(1ms);
    }
    std::atomic_thread_fence(std::memory_order_acquire);
    return true;
}

// The test server runs without real-time scheduling on a shared machine: a
// late process cycle (an xrun) loses what JACK carried in it. A path that works
// gets its messages through within a few tries; a broken one never does.
constexpr int TRIES = 3;

std::string unique_client(const char* what) {
    return std::string("quill-") + what + "-" + std::to_string(::getpid());
}

class JackMidi : public ::testing::Test {
protected:
    void SetUp() override {
        // Never the server named "default": only the one this run names.
        ::setenv("JACK_NO_START_SERVER", "1", 1);
        const bool named = std::getenv("JACK_DEFAULT_SERVER") != nullptr;
        jack_status_t status{};
        client_ = named ? jack_client_open(unique_client("loop").c_str(), JackNoStartServer, &status)
                        : nullptr;
        if (!client_) {
            if (std::getenv("QUILL_REQUIRE_JACK")) FAIL() << "no JACK server answers";
            GTEST_SKIP() << "no JACK server (set JACK_DEFAULT_SERVER)";
        }
    }
    void TearDown() override {
        if (client_) jack_client_close(client_);
    }

    // The full names of the ports connected to `port`.
    std::vector<std::string> connections(jack_port_t* port) {
        std::vector<std::string> names;
        if (const char** list = jack_port_get_all_connections(client_, port)) {
            for (const char** p = list; *p; ++p) names.emplace_back(*p);
            jack_free(list);
        }
        return names;
    }

    jack_client_t* client_ = nullptr;
};

struct Collector {
    std::mutex mutex;
    std::vector<Bytes> messages;

    static void take(double, std::vector<unsigned char>* m, void* user) {
        auto* self = static_cast<Collector*>(user);
        std::lock_guard lock(self->mutex);
        self->messages.emplace_back(m->begin(), m->end());
    }
    std::size_t size() {
        std::lock_guard lock(mutex);
        return messages.size();
    }
};

std::string joined(const std::vector<std::string>& lines) {
    std::string out;
    for (const auto& l : lines) out += l + "; ";
    return out;
}

TEST_F(JackMidi, EngineClockAndNotesReachAnotherProgramsPort) {
    Collector got;
    const std::string client = unique_client("clock");
    RtMidiIn sink(RtMidi::UNIX_JACK, client);
    sink.ignoreTypes(false, false, false);
    sink.setCallback(&Collector::take, &got);
    sink.openVirtualPort("sink");
    const std::string sink_name = client + ":sink";
    const auto outputs = midi_output_names();
    ASSERT_NE(std::find(outputs.begin(), outputs.end(), sink_name), outputs.end());

    auto port = std::make_shared<MidiOutPort>();
    {
        MidiPorts ports = open_midi_ports(system_midi_layer(), "", sink_name, port, {});
        ASSERT_TRUE(ports.status.empty()) << joined(ports.status);
        ASSERT_TRUE(midi_out_connected(ports));
    }
    auto [engine, midi] = new_midi();
    ASSERT_TRUE(spawn_midi_out_thread(std::move(midi), port));
    const std::vector<Bytes> expected{{0xFA}, {0xF8}, {0xF8}, {0x90, 0x3C, 0x64}, {0xF8}, {0x80, 0x3C, 0x00}, {0xFC}};
    bool arrived = false;
    for (int t = 0; t < TRIES && !arrived; ++t) {
        {
            std::lock_guard lock(got.mutex);
            got.messages.clear();
        }
        for (const Bytes& m : expected) {
            const PackedMidi packed = m.size() == 1   ? PackedMidi::one(m[0])
                                      : m.size() == 2 ? PackedMidi::two(m[0], m[1])
                                                      : PackedMidi::three(m[0], m[1], m[2]);
            ASSERT_TRUE(engine.push(packed));
        }
        eventually([&] { return got.size() >= expected.size(); }, 3s);
        std::lock_guard lock(got.mutex);
        arrived = got.messages == expected;
    }
    EXPECT_TRUE(arrived);

    { auto engine_gone = std::move(engine); }
    ASSERT_TRUE(eventually([&] { return port.use_count() == 1; }));
    replace_midi_out(*port, nullptr);
}

TEST_F(JackMidi, AProjectDumpComesBackWholeThroughTheInputCallback) {
    jack_port_t* sink = jack_port_register(client_, "sink", JACK_DEFAULT_MIDI_TYPE, JackPortIsInput, 0);
    jack_port_t* source = jack_port_register(client_, "source", JACK_DEFAULT_MIDI_TYPE, JackPortIsOutput, 0);
    ASSERT_TRUE(sink && source);
    ASSERT_EQ(jack_activate(client_), 0);
    const std::string name = jack_get_client_name(client_);

    std::atomic<int> repaints{0};
    auto port = std::make_shared<MidiOutPort>();
    MidiPorts ports = open_midi_ports(system_midi_layer(), name + ":source", name + ":sink", port,
                                      [&] { ++repaints; });
    ASSERT_TRUE(ports.status.empty()) << joined(ports.status);
    ASSERT_TRUE(ports.receiver);

    // Our output port straight into our input port.
    const auto our_out = connections(sink);
    const auto our_in = connections(source);
    ASSERT_EQ(our_out.size(), 1u);
    ASSERT_EQ(our_in.size(), 1u);
    ASSERT_EQ(jack_connect(client_, our_out[0].c_str(), our_in[0].c_str()), 0);
    // The stand-in ports have done their part (naming what to open); their
    // idle buffers stay out of the way.
    ASSERT_EQ(jack_disconnect(client_, (name + ":source").c_str(), our_in[0].c_str()), 0);
    ASSERT_EQ(jack_disconnect(client_, our_out[0].c_str(), (name + ":sink").c_str()), 0);
    ASSERT_TRUE(eventually([&] { return jack_port_connected_to(jack_port_by_name(client_, our_out[0].c_str()),
                                                               our_in[0].c_str()) != 0; }));

    const std::string json = Project::create().to_json_compact();
    const auto payload = std::span(reinterpret_cast<const std::uint8_t*>(json.data()), json.size());
    const Bytes dump = build_sysex_dump(1, 0, payload);
    ASSERT_GT(dump.size(), 16384u);  // more than one JACK event can carry
    // The clock byte after the dump must come out as a message of its own.
    bool arrived = false;
    std::vector<IncomingMidi> received;
    for (int t = 0; t < TRIES && !arrived; ++t) {
        midi_send(ports, dump);
        midi_send(ports, Bytes{0xF8});
        received.clear();
        eventually([&] {
            while (auto m = ports.receiver->try_recv()) received.push_back(std::move(*m));
            return received.size() >= 2;
        }, 5s);
        arrived = received.size() == 2 && received[0].bytes == dump && received[1].bytes == Bytes{0xF8};
    }
    ASSERT_TRUE(arrived);
    const auto parsed = parse_sysex_dump(received[0].bytes);
    ASSERT_TRUE(parsed);
    EXPECT_EQ(parsed->text, json);
    EXPECT_LE(received[0].time, received[1].time);
    EXPECT_GE(repaints.load(), 2);

    replace_midi_out(*port, nullptr);
}

}  // namespace
}  // namespace quill
