#include "audio/midi/midi_jack.hpp"

#include <jack/jack.h>
#include <jack/midiport.h>
#include <jack/ringbuffer.h>

#include <fmt/format.h>
#include <pthread.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cerrno>
#include <cstring>
#include <limits>
#include <thread>
#include <utility>
#include <vector>

namespace quill {

namespace {


// Output: room for many pieces, so that a long dump waits for the process
// cycle only now and then.
constexpr std::size_t OUT_RING_BYTES = std::size_t{64} << 10;
// Input: what the reader thread may fall behind by (far more than a port
// carries in a second), so that a busy moment does not lose events.
constexpr std::size_t IN_RING_BYTES = std::size_t{4} << 20;
constexpr auto POLL = std::chrono::milliseconds(1);
// How long a closing output waits for its last messages (all notes off) to leave.
constexpr auto CLOSE_DRAIN_WAIT = std::chrono::milliseconds(500);

using Header = std::uint32_t;  // the byte count written before each event's bytes
// In the input ring, a header with this value is no event but marks events
// lost at that place (the ring was full); a LostCount follows it.
constexpr Header LOST_MARK = 0xFFFFFFFF;
using LostCount = std::uint32_t;

struct RingDeleter {
    void operator()(jack_ringbuffer_t* ring) const { jack_ringbuffer_free(ring); }
};
using Ring = std::unique_ptr<jack_ringbuffer_t, RingDeleter>;

// One JACK client with one MIDI port; closing the client ends its process
// callback before anything else of the connection goes away.
class JackMidiClient {
public:
    ~JackMidiClient() { close(); }

    Status open(const std::string& client_name, const char* port_name, unsigned long flags,
                JackProcessCallback process, void* arg) {
        jack_status_t status{};
        client_ = jack_client_open(client_name.c_str(), JackNoStartServer, &status);
        if (!client_) return Error{"could not connect to the JACK server"};
        port_ = jack_port_register(client_, port_name, JACK_DEFAULT_MIDI_TYPE, flags, 0);
        if (!port_) return Error{"could not create a JACK MIDI port"};
        if (jack_set_process_callback(client_, process, arg) != 0)
            return Error{"could not set up the JACK MIDI port"};
        jack_on_shutdown(client_, &JackMidiClient::server_gone, this);
        if (jack_activate(client_) != 0) return Error{"could not start the JACK MIDI port"};
        return {};
    }

    Status connect(const char* from, const char* to) {
        const int rc = jack_connect(client_, from, to);
        if (rc != 0 && rc != EEXIST) return Error{fmt::format("could not connect to {}", to)};
        return {};
    }

    void close() {
        if (client_) jack_client_close(client_);  // deactivates first
        client_ = nullptr;
        port_ = nullptr;
    }

    jack_port_t* port() const { return port_; }
    const char* port_name() const { return jack_port_name(port_); }
    bool gone() const { return gone_.load(std::memory_order_acquire); }

private:
    static void server_gone(void* arg) {
        static_cast<JackMidiClient*>(arg)->gone_.store(true, std::memory_order_release);
    }

    jack_client_t* client_ = nullptr;
    jack_port_t* port_ = nullptr;
    std::atomic<bool> gone_{false};
};

class JackOut final : public MidiOutConnection {
public:
    static Result<std::unique_ptr<MidiOutConnection>> open(const std::string& client_name,
                                                           const std::string& destination) {
        auto out = std::unique_ptr<JackOut>(new JackOut());
        if (!out->ring_) return Error{"out of memory"};
        if (Status s = out->client_.open(client_name, MIDI_OUT_PORT_NAME, JackPortIsOutput, process, out.get()); !s)
            return Error{s.error()};
        if (Status s = out->client_.connect(out->client_.port_name(), destination.c_str()); !s)
            return Error{s.error()};
        return std::unique_ptr<MidiOutConnection>(std::move(out));
    }

    ~JackOut() override {
        const auto until = std::chrono::steady_clock::now() + CLOSE_DRAIN_WAIT;
        while (jack_ringbuffer_read_space(ring_.get()) > 0 && !client_.gone() &&
               std::chrono::steady_clock::now() < until)
            std::this_thread::sleep_for(POLL);
        client_.close();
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

private:
    JackOut() : ring_(jack_ringbuffer_create(OUT_RING_BYTES)) {}

    // Puts one event into the ring, waiting while the process cycle has not
    // yet taken enough of what is queued.
    Status queue(std::span<const std::uint8_t> event) {
        const Header size = static_cast<Header>(event.size());
        const std::size_t need = sizeof size + event.size();
        const auto until = std::chrono::steady_clock::now() + JACK_MIDI_SEND_WAIT;
        while (jack_ringbuffer_write_space(ring_.get()) < need) {
            if (client_.gone()) return Error{"the JACK server has stopped"};
            if (std::chrono::steady_clock::now() > until)
                return Error{"the JACK server takes no MIDI data"};
            std::this_thread::sleep_for(POLL);
        }
        if (client_.gone()) return Error{"the JACK server has stopped"};
        jack_ringbuffer_write(ring_.get(), reinterpret_cast<const char*>(&size), sizeof size);
        jack_ringbuffer_write(ring_.get(), reinterpret_cast<const char*>(event.data()), event.size());
        return {};
    }

    // Moves whole events from the ring into the port's buffer while it has
    // room; the rest waits for the next cycle.
    // Thread: JACK process (no allocation, no lock)
    static int process(jack_nframes_t frames, void* arg) {
        auto* self = static_cast<JackOut*>(arg);
        void* buffer = jack_port_get_buffer(self->client_.port(), frames);
        jack_midi_clear_buffer(buffer);
        jack_ringbuffer_t* ring = self->ring_.get();
        for (;;) {
            Header size = 0;
            const std::size_t ready = jack_ringbuffer_read_space(ring);
            if (ready < sizeof size) break;
            jack_ringbuffer_peek(ring, reinterpret_cast<char*>(&size), sizeof size);
            if (ready < sizeof size + size) break;  // its bytes are still being written
            jack_midi_data_t* slot = jack_midi_event_reserve(buffer, 0, size);
            if (!slot) break;  // this cycle's buffer is full
            jack_ringbuffer_read_advance(ring, sizeof size);
            jack_ringbuffer_read(ring, reinterpret_cast<char*>(slot), size);
        }
        return 0;
    }

    Ring ring_;
    JackMidiClient client_;  // after ring_: closed before the ring is freed
};

class JackIn final : public MidiInConnection {
public:
    static Result<std::unique_ptr<MidiInConnection>> connect(const std::string& client_name,
                                                             const std::string& source,
                                                             MidiInHandler handler) {
        auto in = std::unique_ptr<JackIn>(new JackIn(std::move(handler)));
        if (!in->ring_) return Error{"out of memory"};
        if (Status s = in->client_.open(client_name, MIDI_IN_PORT_NAME, JackPortIsInput, process, in.get()); !s)
            return Error{s.error()};
        if (Status s = in->client_.connect(source.c_str(), in->client_.port_name()); !s)
            return Error{s.error()};
        try {
            in->reader_ = std::thread([self = in.get()] { self->read_loop(); });
        } catch (const std::exception&) {
            return Error{"could not start the MIDI input thread"};
        }
        return std::unique_ptr<MidiInConnection>(std::move(in));
    }

    ~JackIn() override {
        client_.close();  // no more process callbacks
        stop_.store(true, std::memory_order_release);
        if (reader_.joinable()) reader_.join();
    }

private:
    explicit JackIn(MidiInHandler handler)
        : handler_(std::move(handler)), ring_(jack_ringbuffer_create(IN_RING_BYTES)) {}

    // Copies every event of the cycle into the ring as it came. Events that
    // find the ring full are lost; the place where they were is marked in the
    // ring as soon as it has room for the mark again, before anything later.
    // Thread: JACK process (no allocation, no lock)
    static int process(jack_nframes_t frames, void* arg) {
        auto* self = static_cast<JackIn*>(arg);
        void* buffer = jack_port_get_buffer(self->client_.port(), frames);
        jack_ringbuffer_t* ring = self->ring_.get();
        self->mark_lost();
        const jack_nframes_t count = jack_midi_get_event_count(buffer);
        for (jack_nframes_t i = 0; i < count; ++i) {
            jack_midi_event_t event;
            if (jack_midi_event_get(&event, buffer, i) != 0) continue;
            const Header size = static_cast<Header>(event.size);
            if (!self->mark_lost() || jack_ringbuffer_write_space(ring) < sizeof size + event.size) {
                if (self->lost_ < std::numeric_limits<LostCount>::max()) ++self->lost_;
                continue;
            }
            jack_ringbuffer_write(ring, reinterpret_cast<const char*>(&size), sizeof size);
            jack_ringbuffer_write(ring, reinterpret_cast<const char*>(event.buffer), event.size);
        }
        return 0;
    }

    // Writes the mark of the events lost since the last mark, if there are
    // any and the ring has room for it; false while they stay unmarked.
    // Thread: JACK process
    bool mark_lost() {
        if (lost_ == 0) return true;
        jack_ringbuffer_t* ring = ring_.get();
        if (jack_ringbuffer_write_space(ring) < sizeof(Header) + sizeof(LostCount)) return false;
        jack_ringbuffer_write(ring, reinterpret_cast<const char*>(&LOST_MARK), sizeof LOST_MARK);
        jack_ringbuffer_write(ring, reinterpret_cast<const char*>(&lost_), sizeof lost_);
        lost_ = 0;
        return true;
    }

    // Hands each event, and each mark of lost events, to the handler in
    // order, until the connection closes.
    void read_loop() {
        pthread_setname_np(pthread_self(), "midi-in");
        jack_ringbuffer_t* ring = ring_.get();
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
            if (!any) std::this_thread::sleep_for(POLL);
        }
    }

    MidiInHandler handler_;
    Ring ring_;
    std::vector<std::uint8_t> scratch_;
    LostCount lost_ = 0;  // events lost since the last mark; the process callback's own
    std::atomic<bool> stop_{false};
    std::thread reader_;
    JackMidiClient client_;  // last: closed first, before the ring is freed
};

}  // namespace

Result<std::unique_ptr<MidiOutConnection>> open_jack_midi_output(const std::string& client_name,
                                                                 const std::string& destination) {
    return JackOut::open(client_name, destination);
}

Result<std::unique_ptr<MidiInConnection>> connect_jack_midi_input(const std::string& client_name,
                                                                 const std::string& source,
                                                                 MidiInHandler handler) {
    return JackIn::connect(client_name, source, std::move(handler));
}

}  // namespace quill
