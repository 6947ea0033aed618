// The ports on a real JACK server: engine messages through the "midi-out"
// thread to another program's port, and a whole project dump out of the
// output port and back in through the input callback.
//
// The test run starts a server (dummy driver) and sets QUILL_REQUIRE_JACK;
// without it these tests skip when no server answers.
#include <RtMidi.h>
#include <jack/jack.h>
#include <jack/midiport.h>
#include <jack/ringbuffer.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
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

    // Our output port straight into our input port. The server may show the
    // connections made while opening a moment later on a busy machine.
    std::vector<std::string> our_out, our_in;
    eventually([&] {
        our_out = connections(sink);
        our_in = connections(source);
        return our_out.size() == 1 && our_in.size() == 1;
    });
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

// The ports the settings name are missing once a peer's port goes away,
// whatever other routes a user made to them: the connection says why, so
// that the program says so and asks for them again. A route taken off by
// someone else (a patchbay) leaves both ports there: that is the user's
// choice, and nothing is missing.
TEST_F(JackMidi, AConnectionWhosePeersPortGoesAwayEndsAndOneDisconnectedByAPatchbayDoesNot) {
    jack_port_t* peer_in = jack_port_register(client_, "in", JACK_DEFAULT_MIDI_TYPE, JackPortIsInput, 0);
    jack_port_t* peer_out = jack_port_register(client_, "out", JACK_DEFAULT_MIDI_TYPE, JackPortIsOutput, 0);
    jack_port_t* by_hand_in = jack_port_register(client_, "by hand in", JACK_DEFAULT_MIDI_TYPE, JackPortIsInput, 0);
    jack_port_t* by_hand_out = jack_port_register(client_, "by hand out", JACK_DEFAULT_MIDI_TYPE, JackPortIsOutput, 0);
    ASSERT_TRUE(peer_in && peer_out && by_hand_in && by_hand_out);
    ASSERT_EQ(jack_activate(client_), 0);
    const std::string in_name = jack_port_name(peer_in);
    const std::string out_name = jack_port_name(peer_out);
    MidiPorts ports = open_midi_ports(system_midi_layer(), out_name, in_name, nullptr, {});
    ASSERT_TRUE(ports.status.empty()) << joined(ports.status);
    ASSERT_TRUE(eventually([&] { return jack_port_connected(peer_in) > 0 && jack_port_connected(peer_out) > 0; }));
    const auto ended = [&] {
        const MidiPortsEnded e = midi_ports_ended(ports);
        return e.output ? e.output : e.input;
    };
    EXPECT_EQ(ended(), std::nullopt);

    // A patchbay takes the routes off, and makes them again.
    const std::vector<std::string> our_out = connections(peer_in), our_in = connections(peer_out);
    ASSERT_EQ(our_out.size(), 1u);
    ASSERT_EQ(our_in.size(), 1u);
    ASSERT_EQ(jack_disconnect(client_, our_out[0].c_str(), in_name.c_str()), 0);
    ASSERT_EQ(jack_disconnect(client_, out_name.c_str(), our_in[0].c_str()), 0);
    ASSERT_TRUE(eventually([&] { return jack_port_connected(peer_in) == 0 && jack_port_connected(peer_out) == 0; }));
    std::this_thread::sleep_for(200ms);
    EXPECT_EQ(ended(), std::nullopt);
    ASSERT_EQ(jack_connect(client_, our_out[0].c_str(), in_name.c_str()), 0);
    ASSERT_EQ(jack_connect(client_, out_name.c_str(), our_in[0].c_str()), 0);
    // Routes a user made by hand beside the ones the settings name.
    ASSERT_EQ(jack_connect(client_, our_out[0].c_str(), jack_port_name(by_hand_in)), 0);
    ASSERT_EQ(jack_connect(client_, jack_port_name(by_hand_out), our_in[0].c_str()), 0);
    ASSERT_TRUE(eventually([&] { return jack_port_connected(by_hand_in) > 0 && jack_port_connected(by_hand_out) > 0; }));

    // The peer's ports go away, one after the other: the input's first. Each
    // ends its own connection alone; the other stays.
    ASSERT_EQ(jack_port_unregister(client_, peer_out), 0);
    std::optional<MidiPortEnd> why;
    EXPECT_TRUE(eventually([&] { return (why = ended()).has_value(); }));
    EXPECT_EQ(why, (MidiPortEnd{"the port went away", false}));
    EXPECT_EQ(midi_ports_ended(ports).output, std::nullopt);
    ports.input.reset();
    ASSERT_EQ(jack_port_unregister(client_, peer_in), 0);
    EXPECT_TRUE(eventually([&] { return (why = ended()).has_value(); }));
    EXPECT_EQ(why, (MidiPortEnd{"the port went away", false}));
    replace_midi_out(*ports.out, nullptr);
    system_midi_layer().release();
}

// A peer's MIDI input port on the test's own client that keeps every event
// it reads, cycle by cycle.
class CountingPeer {
public:
    explicit CountingPeer(jack_client_t* client)
        : port_(jack_port_register(client, "counted", JACK_DEFAULT_MIDI_TYPE, JackPortIsInput, 0)) {}
    bool ok() const { return port_ != nullptr; }
    std::string name() const { return jack_port_name(port_); }
    jack_port_t* port() const { return port_; }

    // The events read so far, each as it came.
    std::vector<Bytes> events() const {
        std::vector<Bytes> out;
        const std::size_t n = std::min(count_.load(std::memory_order_acquire), events_.size());
        for (std::size_t i = 0; i < n; ++i) out.emplace_back(events_[i].bytes.begin(), events_[i].bytes.begin() + events_[i].size);
        return out;
    }

    static int process(jack_nframes_t frames, void* arg) {
        auto* self = static_cast<CountingPeer*>(arg);
        void* buffer = jack_port_get_buffer(self->port_, frames);
        const jack_nframes_t n = jack_midi_get_event_count(buffer);
        for (jack_nframes_t e = 0; e < n; ++e) {
            jack_midi_event_t event;
            const std::size_t i = self->count_.load(std::memory_order_relaxed);
            if (i >= self->events_.size() || jack_midi_event_get(&event, buffer, e) != 0) continue;
            Event& kept = self->events_[i];
            kept.size = std::min(event.size, kept.bytes.size());
            std::copy_n(event.buffer, kept.size, kept.bytes.begin());
            self->count_.store(i + 1, std::memory_order_release);
        }
        return 0;
    }

private:
    struct Event {
        std::array<std::uint8_t, 3> bytes{};
        std::size_t size = 0;
    };
    jack_port_t* port_;
    std::vector<Event> events_ = std::vector<Event>(std::size_t{1} << 16);  // made before the client runs
    std::atomic<std::size_t> count_{0};
};

// A MIDI OUT that closes right after its last events (the notes, and the
// All Notes Off of its reset) sends each of them once, also while the server
// is slow to take its port off (another client keeps it busy): the port's
// buffer, which the server hands to its peers in every cycle while the port
// is there, holds nothing once its work goes.
TEST_F(JackMidi, AClosingOutputSendsItsLastEventsOnce) {
    CountingPeer peer(client_);
    ASSERT_TRUE(peer.ok());
    ASSERT_EQ(jack_set_process_callback(client_, &CountingPeer::process, &peer), 0);
    ASSERT_EQ(jack_activate(client_), 0);
    // Another client whose requests keep the server busy.
    jack_status_t status{};
    jack_client_t* busy = jack_client_open(unique_client("busy").c_str(), JackNoStartServer, &status);
    ASSERT_TRUE(busy);
    std::atomic<bool> stop{false};
    std::thread requests([&] {
        const auto until = std::chrono::steady_clock::now() + 60s;
        for (int i = 0; !stop.load() && std::chrono::steady_clock::now() < until; ++i) {
            const std::string name = "p" + std::to_string(i % 8);
            if (jack_port_t* p = jack_port_register(busy, name.c_str(), JACK_DEFAULT_MIDI_TYPE, JackPortIsInput, 0))
                jack_port_unregister(busy, p);
        }
    });
    struct Stop {
        std::atomic<bool>& stop;
        std::thread& thread;
        jack_client_t* client;
        ~Stop() {
            stop = true;
            thread.join();
            jack_client_close(client);
        }
    } stop_requests{stop, requests, busy};
    std::size_t arrived = 0;
    for (int round = 0; round < 5; ++round) {
        SCOPED_TRACE(round);
        const std::size_t before = peer.events().size();
        auto port = std::make_shared<MidiOutPort>();
        {
            MidiPorts ports = open_midi_ports(system_midi_layer(), "", peer.name(), port, {});
            ASSERT_TRUE(ports.status.empty()) << joined(ports.status);
        }
        ASSERT_TRUE(eventually([&] { return jack_port_connected(peer.port()) > 0; }));
        std::this_thread::sleep_for(50ms);  // the new route carries events
        for (std::uint8_t note = 0; note < 8; ++note)
            ASSERT_TRUE(midi_port_send(*port, Bytes{0x90, note, 0x40}));
        replace_midi_out(*port, nullptr);  // with 16 All Notes Off
        ASSERT_TRUE(eventually([&] { return jack_port_connected(peer.port()) == 0; }));
        std::this_thread::sleep_for(300ms);  // what a port left behind would send meanwhile
        std::vector<Bytes> got = peer.events();
        got.erase(got.begin(), got.begin() + std::ptrdiff_t(before));
        // A late cycle of the test's server may lose some; none comes twice.
        std::vector<Bytes> once = got;
        std::sort(once.begin(), once.end());
        EXPECT_EQ(std::adjacent_find(once.begin(), once.end()), once.end()) << got.size() << " events";
        EXPECT_LE(got.size(), 8u + 16u);
        arrived += got.size();
    }
    EXPECT_GT(arrived, 0u) << "nothing came through";
    system_midi_layer().release();
}

// Another program's MIDI output port on the test's own client: each send()
// goes to JACK as one event, byte for byte, in order; a cycle takes as many
// events as its buffer holds.
class RawPeer {
public:
    RawPeer(jack_client_t* client, const char* name)
        : ring_(jack_ringbuffer_create(std::size_t{1} << 20)),
          port_(jack_port_register(client, name, JACK_DEFAULT_MIDI_TYPE, JackPortIsOutput, 0)) {}
    ~RawPeer() { jack_ringbuffer_free(ring_); }  // after the client is deactivated

    bool ok() const { return ring_ && port_; }
    std::string name() const { return jack_port_name(port_); }

    // Queues one event, waiting a bounded time for room.
    bool send(std::span<const std::uint8_t> event) {
        const auto size = static_cast<std::uint32_t>(event.size());
        if (!eventually([&] { return jack_ringbuffer_write_space(ring_) >= sizeof size + size; }, 10s))
            return false;
        jack_ringbuffer_write(ring_, reinterpret_cast<const char*>(&size), sizeof size);
        jack_ringbuffer_write(ring_, reinterpret_cast<const char*>(event.data()), size);
        return true;
    }
    // A long message as several events of at most `piece` bytes.
    bool send_in_pieces(std::span<const std::uint8_t> bytes, std::size_t piece = 4096) {
        for (std::size_t at = 0; at < bytes.size(); at += piece)
            if (!send(bytes.subspan(at, std::min(piece, bytes.size() - at)))) return false;
        return true;
    }
    bool drained() const { return jack_ringbuffer_read_space(ring_) == 0; }

    static int process(jack_nframes_t frames, void* arg) {
        auto* self = static_cast<RawPeer*>(arg);
        void* buffer = jack_port_get_buffer(self->port_, frames);
        jack_midi_clear_buffer(buffer);
        for (;;) {
            std::uint32_t size = 0;
            const std::size_t ready = jack_ringbuffer_read_space(self->ring_);
            if (ready < sizeof size) break;
            jack_ringbuffer_peek(self->ring_, reinterpret_cast<char*>(&size), sizeof size);
            if (ready < sizeof size + size) break;
            jack_midi_data_t* slot = jack_midi_event_reserve(buffer, 0, size);
            if (!slot) break;
            jack_ringbuffer_read_advance(self->ring_, sizeof size);
            jack_ringbuffer_read(self->ring_, reinterpret_cast<char*>(slot), size);
        }
        return 0;
    }

private:
    jack_ringbuffer_t* ring_;
    jack_port_t* port_;
};

// A message or a notice as the user interface gets it.
struct Got {
    Bytes bytes;
    SysexFault fault = SysexFault::None;
    bool operator==(const Got&) const = default;
};

void PrintTo(const Got& g, std::ostream* os) {
    *os << "{fault " << int(g.fault) << ", " << g.bytes.size() << " bytes";
    for (std::size_t i = 0; i < std::min<std::size_t>(g.bytes.size(), 6); ++i)
        *os << " " << std::hex << int(g.bytes[i]) << std::dec;
    *os << "}";
}

const Bytes PEER_NOTE{0x90, 0x3C, 0x64};
const Bytes UNFINISHED{0xF0, 0x7D, 0x01, 0x02};

Bytes project_dump() {
    const std::string json = Project::create().to_json_compact();
    return build_sysex_dump(1, 0, std::span(reinterpret_cast<const std::uint8_t*>(json.data()), json.size()));
}

// The program's input port fed by a peer that sends raw events, as another
// program on the JACK server would.
class JackRawInput : public JackMidi {
protected:
    void SetUp() override {
        JackMidi::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        peer_ = std::make_unique<RawPeer>(client_, "peer");
        ASSERT_TRUE(peer_->ok());
        ASSERT_EQ(jack_set_process_callback(client_, &RawPeer::process, peer_.get()), 0);
        ASSERT_EQ(jack_activate(client_), 0);
    }
    void TearDown() override {
        ports_.reset();
        if (client_) jack_deactivate(client_);
        JackMidi::TearDown();
        client_ = nullptr;
        peer_.reset();
    }

    void open(std::size_t sysex_limit = SYSEX_GATHER_LIMIT, RepaintRequest repaint = {}) {
        ports_.emplace(open_midi_ports(system_midi_layer(), peer_->name(), "", nullptr, std::move(repaint),
                                       sysex_limit));
        ASSERT_TRUE(ports_->status.empty()) << joined(ports_->status);
        ASSERT_TRUE(ports_->receiver);
        // The connection carries events once the server has rebuilt its graph:
        // active sensing goes through before the case begins.
        bool through = false;
        for (int t = 0; t < 50 && !through; ++t) {
            ASSERT_TRUE(peer_->send(Bytes{0xFE}));
            through = !receive(1, 1s).empty();
        }
        ASSERT_TRUE(through) << "the peer's events never reached the input port";
        while (ports_->receiver->try_recv()) {
        }
    }

    // What came in until `count` messages did, or the limit passed.
    std::vector<Got> receive(std::size_t count, std::chrono::seconds limit = 10s) {
        std::vector<Got> got;
        eventually([&] {
            while (auto m = ports_->receiver->try_recv()) got.push_back({std::move(m->bytes), m->sysex_fault});
            return got.size() >= count;
        }, limit);
        return got;
    }

    // Adds what comes in to `got` until it holds `count` of `message`, or 20 s passed.
    void receive_until(std::vector<Got>& got, const Got& message, std::ptrdiff_t count) {
        eventually([&] {
            while (auto m = ports_->receiver->try_recv()) got.push_back({std::move(m->bytes), m->sysex_fault});
            return std::count(got.begin(), got.end(), message) >= count;
        });
    }

    std::unique_ptr<RawPeer> peer_;
    std::optional<MidiPorts> ports_;
};

TEST_F(JackRawInput, AnUnfinishedSysexThenAWholeDumpKeepsTheDump) {
    open();
    const Bytes dump = project_dump();
    ASSERT_GT(dump.size(), 16384u);
    bool arrived = false;
    std::vector<Got> got;
    for (int t = 0; t < TRIES && !arrived; ++t) {
        ASSERT_TRUE(peer_->send(UNFINISHED));
        ASSERT_TRUE(peer_->send_in_pieces(dump));
        got = receive(2);
        arrived = got == std::vector<Got>{{{}, SysexFault::Cut}, {dump}};
    }
    EXPECT_TRUE(arrived) << ::testing::PrintToString(got);
}

TEST_F(JackRawInput, ClocksBetweenTheTwoHalvesOfADumpPassAndTheDumpStaysWhole) {
    open();
    const Bytes dump = project_dump();
    const auto half = std::span(dump).subspan(0, dump.size() / 2);
    const auto rest = std::span(dump).subspan(dump.size() / 2);
    std::vector<Got> expected(30, Got{{0xF8}});
    expected.push_back({dump});
    bool arrived = false;
    std::vector<Got> got;
    for (int t = 0; t < TRIES && !arrived; ++t) {
        ASSERT_TRUE(peer_->send_in_pieces(half));
        for (int i = 0; i < 30; ++i) ASSERT_TRUE(peer_->send(Bytes{0xF8}));
        ASSERT_TRUE(peer_->send_in_pieces(rest));
        got = receive(expected.size());
        arrived = got == expected;
    }
    EXPECT_TRUE(arrived) << ::testing::PrintToString(got);
}

// A peer may put real-time bytes anywhere, inside the events of a SysEx
// message too: a clock in the middle of every piece of a dump and one after
// its F7 come out as clocks, where they stood, and the dump stays whole.
TEST_F(JackRawInput, ClocksInsideTheEventsOfADumpPassAndTheDumpStaysWhole) {
    open();
    const Bytes dump = project_dump();
    ASSERT_GT(dump.size(), 16384u);
    std::vector<Bytes> events;
    for (std::size_t at = 0; at < dump.size(); at += 4096) {
        const auto piece = std::span(dump).subspan(at, std::min<std::size_t>(4096, dump.size() - at));
        Bytes event(piece.begin(), piece.begin() + piece.size() / 2);
        event.push_back(0xF8);
        event.insert(event.end(), piece.begin() + piece.size() / 2, piece.end());
        events.push_back(std::move(event));
    }
    events.back().push_back(0xF8);
    std::vector<Got> expected(events.size(), Got{{0xF8}});
    expected.push_back({dump});
    expected.push_back({{0xF8}});
    bool arrived = false;
    std::vector<Got> got;
    for (int t = 0; t < TRIES && !arrived; ++t) {
        for (const Bytes& e : events) ASSERT_TRUE(peer_->send(e));
        got = receive(expected.size());
        arrived = got == expected;
    }
    EXPECT_TRUE(arrived) << ::testing::PrintToString(got);
}

TEST_F(JackRawInput, ANoteAfterAnUnfinishedSysexArrives) {
    open();
    bool arrived = false;
    std::vector<Got> got;
    for (int t = 0; t < TRIES && !arrived; ++t) {
        ASSERT_TRUE(peer_->send(UNFINISHED));
        ASSERT_TRUE(peer_->send(PEER_NOTE));
        got = receive(2);
        arrived = got == std::vector<Got>{{{}, SysexFault::Cut}, {PEER_NOTE}};
    }
    EXPECT_TRUE(arrived) << ::testing::PrintToString(got);
}

// The limit holds while the bytes come, not at an F7 that never comes: a few
// megabytes after an F0 are dropped with a notice once they pass it.
TEST_F(JackRawInput, ALongSysexWithoutEndIsDroppedAsSoonAsItPassesTheLimit) {
    constexpr std::size_t LIMIT = 64 << 10;
    open(LIMIT);
    Bytes flood(std::size_t{4} << 20, 0x01);
    flood[0] = 0xF0;
    ASSERT_TRUE(peer_->send_in_pieces(flood));
    const std::vector<Got> got = receive(1, 20s);
    ASSERT_EQ(got, (std::vector<Got>{{{}, SysexFault::TooLong}}));
    ASSERT_TRUE(eventually([&] { return peer_->drained(); }));
    // The rest of it is skipped; the next message ends that.
    bool arrived = false;
    for (int t = 0; t < TRIES && !arrived; ++t) {
        ASSERT_TRUE(peer_->send(PEER_NOTE));
        arrived = receive(1, 5s) == std::vector<Got>{{PEER_NOTE}};
    }
    EXPECT_TRUE(arrived);
}

// Holds the input's reader thread inside the repaint request it makes after a
// message, while armed, until released (at most a minute).
class ReaderGate {
public:
    RepaintRequest request() {
        return [this] {
            std::unique_lock lock(mutex_);
            if (!armed_) return;
            held_ = true;
            changed_.notify_all();
            changed_.wait_for(lock, 60s, [&] { return !armed_; });
            held_ = false;
        };
    }
    void arm() {
        std::lock_guard lock(mutex_);
        armed_ = true;
    }
    bool wait_held() {
        std::unique_lock lock(mutex_);
        return changed_.wait_for(lock, 20s, [&] { return held_; });
    }
    void release() {
        std::lock_guard lock(mutex_);
        armed_ = false;
        changed_.notify_all();
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    bool armed_ = false;
    bool held_ = false;
};

// A reader that falls behind by more than the input's ring holds loses events;
// the SysEx message they broke is reported, and its pieces after the hole do
// not come out as a message of their own or joined to its start.
TEST_F(JackRawInput, EventsLostToAFullInputAreReportedAndNothingIsJoinedAcrossTheHole) {
    ReaderGate gate;
    open(SYSEX_GATHER_LIMIT, gate.request());
    // Far more than the input's ring holds (4 MiB) while the reader is held.
    Bytes head(std::size_t{6} << 20, 0x11);
    head[0] = 0xF0;
    const Bytes tail{0x22, 0x22, 0xF7};
    bool arrived = false;
    std::vector<Got> got;
    for (int t = 0; t < TRIES && !arrived; ++t) {
        while (ports_->receiver->try_recv()) {
        }
        gate.arm();
        ASSERT_TRUE(peer_->send(PEER_NOTE));
        ASSERT_TRUE(gate.wait_held());
        ASSERT_TRUE(peer_->send_in_pieces(head));
        ASSERT_TRUE(eventually([&] { return peer_->drained(); }));
        std::this_thread::sleep_for(50ms);  // the last cycles reach the input
        gate.release();
        // A clock passes on its own: once it is in, all before it was read.
        got.clear();
        ASSERT_TRUE(peer_->send(Bytes{0xF8}));
        receive_until(got, {{0xF8}}, 1);
        ASSERT_TRUE(peer_->send(tail));
        ASSERT_TRUE(peer_->send(PEER_NOTE));
        receive_until(got, {PEER_NOTE}, 2);
        std::this_thread::sleep_for(100ms);  // nothing else follows
        receive_until(got, {PEER_NOTE}, 2);
        arrived = got == std::vector<Got>{{PEER_NOTE}, {{}, SysexFault::Cut}, {{0xF8}}, {PEER_NOTE}};
    }
    EXPECT_TRUE(arrived) << ::testing::PrintToString(got);
}

}  // namespace
}  // namespace quill
