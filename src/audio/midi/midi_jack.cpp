#include "audio/midi/midi_jack.hpp"
#include "audio/jack_client.hpp"
#include "util/counted_threads.hpp"

#include <jack/jack.h>
#include <jack/midiport.h>
#include <jack/ringbuffer.h>

#include <fmt/format.h>
#include <pthread.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <cstdint>
#include <limits>
#include <mutex>
#include <optional>
#include <thread>
#include <utility>
#include <vector>

namespace quill {

namespace {

// Ports of one direction beyond the first are numbered: "MIDI OUT 2", ...
constexpr int MAX_SAME_NAME = 16;
// Ports the client carries at once.
constexpr std::size_t MAX_PORTS = 32;

// Output: room for many pieces, so that a long dump waits for the process
// cycle only now and then.
constexpr std::size_t OUT_RING_BYTES = std::size_t{64} << 10;
// Input: what the reader thread may fall behind by (far more than a port
// carries in a second), so that a busy moment does not lose events.
constexpr std::size_t IN_RING_BYTES = std::size_t{4} << 20;

using Header = std::uint32_t;  // the byte count written before each event's bytes
// In the input ring, a header with this value is no event but marks events
// lost at that place (the ring was full); a LostCount follows it.
constexpr Header LOST_MARK = 0xFFFFFFFF;
using LostCount = std::uint32_t;

struct RingDeleter {
    void operator()(jack_ringbuffer_t* ring) const { jack_ringbuffer_free(ring); }
};
using Ring = std::unique_ptr<jack_ringbuffer_t, RingDeleter>;

// What a connection says once its server has gone away.
constexpr const char* JACK_SERVER_GONE = "the JACK server has stopped";
// What a port says when the server no longer lists it, and when the peer's
// port it was connected to went away (after the port's name).
constexpr const char* JACK_PORT_TAKEN_OFF = "the program's port is not on the JACK server any more";
constexpr const char* JACK_PEER_GONE = "the port went away";

}  // namespace

// One port's share of the client's process cycle. Named outside the unnamed
// namespace: the client, which has linkage, holds it.
// Thread: JACK process (no allocation, no lock)
class JackPortWork {
public:
    virtual ~JackPortWork() = default;
    virtual void process(jack_nframes_t frames) noexcept = 0;
    jack_port_t* port = nullptr;
};

// The program's one JACK client for MIDI: its ports' work runs in its
// process cycle.
struct JackMidi::Client final : JackCycle {
    // None when no server takes the client, or when the server does not
    // open or start it in time: then `failure` says which.
    static std::shared_ptr<Client> open(const std::string& name, std::optional<Error>& failure) {
        failure.reset();
        auto client = std::make_shared<Client>();
        Result<std::unique_ptr<JackClient>> opened = JackClient::open(name, *client);
        if (!opened) {
            failure = opened.failure();
            return nullptr;
        }
        client->jack_ = std::move(*opened);
        if (Status active = client->jack_->activate(); !active) {
            failure = active.failure();
            return nullptr;
        }
        client->jack = client->jack_->get();
        return client;
    }

    bool gone() const { return jack_->gone(); }
    // Why the client is of no more use to any port: its server went away, or
    // it cannot run for a cause of its own (jack_client.hpp), for good once
    // seen. A client held by a peer upstream that hangs is in a stall, and
    // stays.
    // Thread: any but the process thread
    std::optional<std::string> ended() const {
        if (gone()) return std::string(JACK_SERVER_GONE);
        std::lock_guard lock(watch_mutex);
        if (!stuck) stuck = jack_->stuck(std::chrono::steady_clock::now());
        if (stuck) return std::string(JACK_CLIENT_STUCK);
        return std::nullopt;
    }

    // How an open port of this client, connected to `peer`, went away: with
    // the client (ended()), or alone, when the port is not among the
    // server's ports any more or the peer's port went away (whatever other
    // routes the user made to the port). A connection someone else took off
    // (a patchbay) leaves both ports there: that route is the user's, and
    // the port is not missing. Reads the library's shared memory only.
    // Thread: any but the process thread
    std::optional<MidiPortEnd> missing(jack_port_t* port, const std::string& peer) const {
        if (auto why = ended()) return MidiPortEnd{std::move(*why), true};
        if (jack_port_connected_to(port, peer.c_str())) return std::nullopt;
        if (jack_port_by_name(jack, jack_port_name(port)) != port) return MidiPortEnd{JACK_PORT_TAKEN_OFF, false};
        if (!jack_port_by_name(jack, peer.c_str())) return MidiPortEnd{JACK_PEER_GONE, false};
        return std::nullopt;
    }

    std::uint64_t cycles() const { return jack_->cycles(); }

    std::vector<std::optional<std::string>> ports(unsigned long flags) {
        std::vector<std::optional<std::string>> out;
        if (const char** names = jack_get_ports(jack, nullptr, JACK_DEFAULT_MIDI_TYPE, flags)) {
            for (const char** n = names; *n; ++n) out.emplace_back(std::string(*n));
            jack_free(names);
        }
        return out;
    }

    // Registers a port named `base` (or "base 2", ... when taken) and puts its
    // work in the process cycle; the error text when it cannot.
    Status add(JackPortWork& work, const char* base, unsigned long flags) {
        for (int i = 1; i <= MAX_SAME_NAME && !work.port; ++i) {
            const std::string name = i == 1 ? std::string(base) : fmt::format("{} {}", base, i);
            work.port = jack_port_register(jack, name.c_str(), JACK_DEFAULT_MIDI_TYPE, flags, 0);
        }
        if (!work.port) return Error{"could not create a JACK MIDI port"};
        for (auto& slot : slots) {
            JackPortWork* expected = nullptr;
            if (slot.compare_exchange_strong(expected, &work)) return {};
        }
        jack_port_unregister(jack, work.port);
        work.port = nullptr;
        return Error{"too many MIDI ports are open"};
    }

    // Takes an output port's work out of the process cycle, then the port off
    // the server, once what the port's buffer holds can reach no peer again.
    // The server hands the buffer's events to the port's peers in every cycle
    // for as long as the port is there and nothing clears it: the work
    // clears it at the start of each cycle, so a cycle that begins once no
    // more events are queued leaves it empty. Without such a cycle in time
    // (a stall, or a server gone), the port's routes are taken off first.
    void remove_output(std::shared_ptr<JackPortWork> work) {
        if (!jack_->cycles_have_ended(jack_->cycles() + 1, JACK_CYCLE_END_WAIT) && !gone())
            jack_port_disconnect(jack, work->port);
        remove(std::move(work));
    }

    // Takes the port's work out of the process cycle, then the port off the
    // server. Work that a cycle may still use (one that did not end in time)
    // is kept until the client closes.
    void remove(std::shared_ptr<JackPortWork> work) {
        for (auto& slot : slots) {
            JackPortWork* expected = work.get();
            slot.compare_exchange_strong(expected, nullptr);
        }
        const bool out_of_use = jack_->cycles_begun_have_ended(JACK_CYCLE_END_WAIT);
        if (work->port && !gone()) jack_port_unregister(jack, work->port);
        if (!out_of_use) {
            std::lock_guard lock(kept_mutex);
            kept.push_back(std::move(work));
        }
    }

    Status connect(const char* from, const char* to) {
        const int rc = jack_connect(jack, from, to);
        if (rc != 0 && rc != EEXIST) return Error{fmt::format("could not connect to {}", to)};
        return {};
    }

    // Thread: JACK process
    void process(jack_nframes_t frames) noexcept override {
        for (auto& slot : slots)
            if (JackPortWork* work = slot.load(std::memory_order_acquire)) work->process(frames);
    }

    jack_client_t* jack = nullptr;

private:
    std::array<std::atomic<JackPortWork*>, MAX_PORTS> slots{};
    mutable std::mutex watch_mutex;  // stuck()'s looks come one at a time
    mutable bool stuck = false;
    std::mutex kept_mutex;
    std::vector<std::shared_ptr<JackPortWork>> kept;
    // Last: closed first, so that no cycle runs while the rest goes.
    std::unique_ptr<JackClient> jack_;
};

namespace {

using Client = JackMidi::Client;

// The output's work: moves whole events from its ring into the port's buffer
// while it has room; the rest waits for the next cycle.
struct OutWork final : JackPortWork {
    OutWork() : ring(jack_ringbuffer_create(OUT_RING_BYTES)) {}

    void process(jack_nframes_t frames) noexcept override {
        void* buffer = jack_port_get_buffer(port, frames);
        jack_midi_clear_buffer(buffer);
        jack_ringbuffer_t* r = ring.get();
        for (;;) {
            Header size = 0;
            const std::size_t ready = jack_ringbuffer_read_space(r);
            if (ready < sizeof size) break;
            jack_ringbuffer_peek(r, reinterpret_cast<char*>(&size), sizeof size);
            if (ready < sizeof size + size) break;  // its bytes are still being written
            jack_midi_data_t* slot = jack_midi_event_reserve(buffer, 0, size);
            if (!slot) break;  // this cycle's buffer is full
            jack_ringbuffer_read_advance(r, sizeof size);
            jack_ringbuffer_read(r, reinterpret_cast<char*>(slot), size);
        }
    }

    Ring ring;
};

class JackOut final : public MidiOutConnection {
public:
    static Result<std::unique_ptr<MidiOutConnection>> open(std::shared_ptr<Client> client,
                                                           const std::string& destination) {
        auto work = std::make_shared<OutWork>();
        if (!work->ring) return Error{"out of memory"};
        if (Status s = client->add(*work, MIDI_OUT_PORT_NAME, JackPortIsOutput); !s) return Error{s.error()};
        auto out = std::unique_ptr<JackOut>(new JackOut(std::move(client), std::move(work), destination));
        if (Status s = out->client_->connect(jack_port_name(out->work_->port), destination.c_str()); !s)
            return Error{s.error()};
        return std::unique_ptr<MidiOutConnection>(std::move(out));
    }

    // What is queued goes out first; then the port goes, each event having
    // reached its peers once (Client::remove_output).
    ~JackOut() override {
        const auto until = std::chrono::steady_clock::now() + JACK_MIDI_DRAIN_WAIT;
        while (jack_ringbuffer_read_space(work_->ring.get()) > 0 && !client_->gone() &&
               std::chrono::steady_clock::now() < until)
            std::this_thread::sleep_for(JACK_CYCLE_POLL);
        client_->remove_output(std::move(work_));
    }

    Status send(std::span<const std::uint8_t> bytes) override {
        for (std::size_t at = 0; at < bytes.size(); at += JACK_MIDI_PIECE) {
            const auto piece = bytes.subspan(at, std::min(JACK_MIDI_PIECE, bytes.size() - at));
            if (Status s = queue(piece); !s) return s;
        }
        return {};
    }

    void reset() override {
        // All Notes Off on every channel.
        for (std::uint8_t channel = 0; channel < 16; ++channel) {
            const std::uint8_t off[3] = {static_cast<std::uint8_t>(0xB0 | channel), 123, 0};
            (void)queue(off);
        }
    }

    std::optional<MidiPortEnd> ended() const override { return client_->missing(work_->port, destination_); }
    std::optional<std::uint64_t> cycles() const override { return client_->cycles(); }

private:
    JackOut(std::shared_ptr<Client> client, std::shared_ptr<OutWork> work, std::string destination)
        : client_(std::move(client)), work_(std::move(work)), destination_(std::move(destination)) {}

    // Puts one event into the ring, waiting while the process cycle has not
    // yet taken enough of what is queued.
    Status queue(std::span<const std::uint8_t> event) {
        jack_ringbuffer_t* ring = work_->ring.get();
        const Header size = static_cast<Header>(event.size());
        const std::size_t need = sizeof size + event.size();
        const auto until = std::chrono::steady_clock::now() + JACK_MIDI_SEND_WAIT;
        while (jack_ringbuffer_write_space(ring) < need) {
            if (client_->gone()) return Error{JACK_SERVER_GONE};
            if (std::chrono::steady_clock::now() > until) return Error{"the JACK server takes no MIDI data"};
            std::this_thread::sleep_for(JACK_CYCLE_POLL);
        }
        if (client_->gone()) return Error{JACK_SERVER_GONE};
        jack_ringbuffer_write(ring, reinterpret_cast<const char*>(&size), sizeof size);
        jack_ringbuffer_write(ring, reinterpret_cast<const char*>(event.data()), event.size());
        return {};
    }

    std::shared_ptr<Client> client_;
    std::shared_ptr<OutWork> work_;
    std::string destination_;
};

// The input's work: copies every event of the cycle into its ring as it came.
// Events that find the ring full are lost; the place where they were is marked
// in the ring as soon as it has room for the mark again, before anything later.
struct InWork final : JackPortWork {
    InWork() : ring(jack_ringbuffer_create(IN_RING_BYTES)) {}

    void process(jack_nframes_t frames) noexcept override {
        void* buffer = jack_port_get_buffer(port, frames);
        jack_ringbuffer_t* r = ring.get();
        mark_lost();
        const jack_nframes_t count = jack_midi_get_event_count(buffer);
        for (jack_nframes_t i = 0; i < count; ++i) {
            jack_midi_event_t event;
            if (jack_midi_event_get(&event, buffer, i) != 0) continue;
            const Header size = static_cast<Header>(event.size);
            if (!mark_lost() || jack_ringbuffer_write_space(r) < sizeof size + event.size) {
                if (lost < std::numeric_limits<LostCount>::max()) ++lost;
                continue;
            }
            jack_ringbuffer_write(r, reinterpret_cast<const char*>(&size), sizeof size);
            jack_ringbuffer_write(r, reinterpret_cast<const char*>(event.buffer), event.size);
        }
    }

    // Writes the mark of the events lost since the last mark, if there are
    // any and the ring has room for it; false while they stay unmarked.
    bool mark_lost() noexcept {
        if (lost == 0) return true;
        jack_ringbuffer_t* r = ring.get();
        if (jack_ringbuffer_write_space(r) < sizeof(Header) + sizeof(LostCount)) return false;
        jack_ringbuffer_write(r, reinterpret_cast<const char*>(&LOST_MARK), sizeof LOST_MARK);
        jack_ringbuffer_write(r, reinterpret_cast<const char*>(&lost), sizeof lost);
        lost = 0;
        return true;
    }

    Ring ring;
    LostCount lost = 0;  // events lost since the last mark; the process cycle's own
};

class JackIn final : public MidiInConnection {
public:
    static Result<std::unique_ptr<MidiInConnection>> connect(std::shared_ptr<Client> client,
                                                             const std::string& source, MidiInHandler handler) {
        auto work = std::make_shared<InWork>();
        if (!work->ring) return Error{"out of memory"};
        if (Status s = client->add(*work, MIDI_IN_PORT_NAME, JackPortIsInput); !s) return Error{s.error()};
        auto in = std::unique_ptr<JackIn>(new JackIn(std::move(client), std::move(work), std::move(handler), source));
        if (Status s = in->client_->connect(source.c_str(), jack_port_name(in->work_->port)); !s)
            return Error{s.error()};
        try {
            in->reader_ = std::thread([self = in.get(), counted = CountedThread()] { self->read_loop(); });
        } catch (const std::exception&) {
            return Error{"could not start the MIDI input thread"};
        }
        return std::unique_ptr<MidiInConnection>(std::move(in));
    }

    ~JackIn() override {
        client_->remove(work_);  // no more events into the ring
        stop_.store(true, std::memory_order_release);
        if (reader_.joinable()) reader_.join();
    }

    std::optional<MidiPortEnd> ended() const override { return client_->missing(work_->port, source_); }
    std::optional<std::uint64_t> cycles() const override { return client_->cycles(); }

private:
    JackIn(std::shared_ptr<Client> client, std::shared_ptr<InWork> work, MidiInHandler handler, std::string source)
        : client_(std::move(client)), work_(std::move(work)), handler_(std::move(handler)), source_(std::move(source)) {}

    // Hands each event, and each mark of lost events, to the handler in
    // order, until the connection closes.
    void read_loop() {
        pthread_setname_np(pthread_self(), "midi-in");
        jack_ringbuffer_t* ring = work_->ring.get();
        while (!stop_.load(std::memory_order_acquire)) {
            bool any = false;
            for (;;) {
                Header size = 0;
                const std::size_t ready = jack_ringbuffer_read_space(ring);
                if (ready < sizeof size) break;
                jack_ringbuffer_peek(ring, reinterpret_cast<char*>(&size), sizeof size);
                if (size == LOST_MARK) {
                    LostCount lost = 0;
                    if (ready < sizeof size + sizeof lost) break;
                    jack_ringbuffer_read_advance(ring, sizeof size);
                    jack_ringbuffer_read(ring, reinterpret_cast<char*>(&lost), sizeof lost);
                    handler_(0.0, {}, lost);
                    any = true;
                    continue;
                }
                if (ready < sizeof size + size) break;
                jack_ringbuffer_read_advance(ring, sizeof size);
                scratch_.resize(size);  // grows to the longest event once
                jack_ringbuffer_read(ring, reinterpret_cast<char*>(scratch_.data()), size);
                handler_(0.0, std::span<const std::uint8_t>(scratch_.data(), scratch_.size()), 0);
                any = true;
            }
            if (!any) std::this_thread::sleep_for(JACK_CYCLE_POLL);
        }
    }

    std::shared_ptr<Client> client_;
    std::shared_ptr<InWork> work_;
    MidiInHandler handler_;
    std::string source_;
    std::vector<std::uint8_t> scratch_;
    std::atomic<bool> stop_{false};
    std::thread reader_;
};

}  // namespace

JackMidi::JackMidi(std::string client_name) : name_(std::move(client_name)) {}

JackMidi::~JackMidi() = default;

std::shared_ptr<JackMidi::Client> JackMidi::client() {
    // A client whose server went away is let go before the next opening, so
    // that it is closed while that is still safe (audio/jack_openings.hpp);
    // so is one that cannot run, which would never run a cycle again.
    if (client_ && client_->ended()) client_.reset();
    if (!client_) client_ = Client::open(name_, failure_);
    return client_;
}

bool JackMidi::serves() { return client() != nullptr || (failure_ && failure_->not_answering); }

std::vector<std::optional<std::string>> JackMidi::destinations() {
    auto c = client();
    return c ? c->ports(JackPortIsInput) : std::vector<std::optional<std::string>>{};
}

std::vector<std::optional<std::string>> JackMidi::sources() {
    auto c = client();
    return c ? c->ports(JackPortIsOutput) : std::vector<std::optional<std::string>>{};
}

Result<std::unique_ptr<MidiOutConnection>> JackMidi::open_output(const std::string& destination) {
    auto c = client();
    if (!c) return Error{"could not connect to the JACK server"};
    return JackOut::open(std::move(c), destination);
}

Result<std::unique_ptr<MidiInConnection>> JackMidi::connect_input(const std::string& source,
                                                                 MidiInHandler handler) {
    auto c = client();
    if (!c) return Error{"could not connect to the JACK server"};
    return JackIn::connect(std::move(c), source, std::move(handler));
}

void JackMidi::release() { client_.reset(); }

}  // namespace quill
