// The program's own JACK clients: the one that carries its MIDI ports and one
// for each audio stream on a JACK server. All of them are opened, run and
// closed by the rules here:
// - a client is opened on a running server only (never starts one), inside a
//   JackOpening, with the JACK library's own messages silenced (the program
//   says what matters itself);
// - it learns through its shutdown callback that its server went away, and
//   is then closed only while that is still safe (audio/jack_openings.hpp);
// - an opening or an activation that fails because the machine ran a thread
//   of the library late (audio/jack_cancel_guard.hpp) counts as a server that
//   did not answer, and no thread of the library runs on the client once it
//   is closed;
// - its process cycle takes whatever buffer size the server gives it, each
//   cycle anew: the server may change its buffer size at any moment while the
//   client runs (jack_bufsize, a patchbay's latency setting, PipeWire's quantum),
//   and a client that refuses a new size is made inactive for good;
// - its process cycles are counted, begun and ended, so that its user can
//   tell that a piece of work is out of use and that cycles still come;
// - it asks the server for no notification beyond what the library asks
//   for itself and its end: the server writes each one into the client's
//   socket and waits, without a bound, while that socket is full. The
//   server's notices of late cycles (xruns) come one per late cycle, 1500 a
//   second at 32 frames: a client whose library reads them late (a closing
//   one, or one whose threads a busy machine starves) filled that socket and
//   held the server, every client's requests and its cycles, until the
//   client read again (seen under the address sanitizer on two busy cores,
//   and with the program stopped for a moment: no client got an answer
//   meanwhile). A client that counts its late cycles counts them in its own
//   process cycle (late_cycles()), from the server's frame times.
#pragma once

#include <jack/jack.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "audio/jack_openings.hpp"
#include "util/result.hpp"

namespace quill {

// How often a wait on what a client's process cycle does looks again: a
// fraction of the shortest cycle a server runs.
inline constexpr std::chrono::milliseconds JACK_CYCLE_POLL{1};

// Why a client did not open or start: a running server that did not start it
// in time (not answering), or no server that takes it.
inline constexpr const char* JACK_NOT_STARTED_IN_TIME = "the JACK server did not start the program's client in time";
inline constexpr const char* JACK_UNREACHABLE = "the JACK server cannot be reached";
// Why a client that opened is given up: it cannot run for a cause of its own
// (stuck()).
inline constexpr const char* JACK_CLIENT_STUCK = "the program's JACK client waited on a client that had left";

// The work of a client's process cycle, `frames` frames of the server's
// current buffer size.
// Thread: JACK process (no allocation, no lock, no wait)
class JackCycle {
public:
    virtual void process(jack_nframes_t frames) noexcept = 0;

protected:
    ~JackCycle() = default;
};

// Thread: one user at a time (not the JACK process thread)
// Whether the process's memory map `maps` (as /proc/self/maps reads) shows
// the client `client` of JACK 2 waiting on a signal that is not its own.
// JACK 2's client library keeps one table of the clients' cycle signals for
// the whole process, by client number, and each client of the process brings
// it up to date as the server's notices of other clients coming and going
// reach it. A client opened while another client of the process has not yet
// taken in that the last client of its number left finds that number's entry
// filled and keeps it: its process thread then waits on the departed
// client's signal, which nothing gives again, and the server's signals for
// it never wake it (seen with JACK 2 1.9.21 on a loaded machine: the output's
// client waiting on a departed port lister's signal, the server reporting it
// late in every cycle for good). The library maps each signal it uses as a
// file "/dev/shm/jack_sem.{uid}_{server}_{client}"; where signals of it are
// mapped but none of this client, the client waits on another's. A library
// that maps no such file (PipeWire's, or one built with other signals) is
// never taken for it.
bool waits_on_another_clients_signal(std::string_view maps, std::string_view client);

// The process's memory map as /proc/self/maps reads (empty when it cannot be
// read).
std::string process_memory_map();
using MemoryMapReader = std::string (*)();

class JackClient {
public:
    // A client named `name` (the server adds a number to a name in use) on
    // the running server, whose process cycle runs `cycle` once it is
    // activated; `cycle` outlives the client. With `count_late` it counts its
    // late cycles (late_cycles()). Fails as unreachable
    // when no server takes it, as not answering when the server did not
    // start it in time. A client left waiting on another client's signal
    // (waits_on_another_clients_signal) is closed and opened again, a few
    // times; one still waiting then is closed too, and counts as not started
    // in time (its caller opens it again later).
    static Result<std::unique_ptr<JackClient>> open(const std::string& name, JackCycle& cycle,
                                                    bool count_late = false);

    // Deactivates and closes the client: no cycle runs after this, and no
    // notification is asked for while it closes. A client that a thread of
    // the library may still run on (activate()) is left open, without ports.
    ~JackClient();
    JackClient(const JackClient&) = delete;
    JackClient& operator=(const JackClient&) = delete;

    // Starts the client's process cycles. A failure is a server that did not
    // answer in time (not_answering()): the caller closes the client and
    // opens another later (audio/jack_client.cpp says why).
    Status activate();
    jack_client_t* get() const noexcept { return jack_; }

    // The server went away (the client learnt it); the client runs no more.
    bool gone() const noexcept { return gone_.load(std::memory_order_acquire); }

    // Process cycles begun so far.
    std::uint64_t cycles() const noexcept { return entered_.load(std::memory_order_acquire); }
    // Cycles that came late so far: each cycle of the server that the client
    // missed (the frames between two of its cycles, over the buffer size),
    // and each cycle whose work ended after the next was due; 0 for a client
    // that does not count them.
    std::uint64_t late_cycles() const noexcept { return late_.load(std::memory_order_relaxed); }

    // Whether this active client cannot run for a cause of its own: its
    // server's frame time has moved on, cycle after cycle, for
    // JACK_CLIENT_STUCK_LIMIT while the client ran none of its cycles, and
    // the process's memory map (`read_map`, read once such a stretch has
    // lasted that long) shows it waiting on another client's signal
    // (waits_on_another_clients_signal). Such a client never runs again by
    // itself: its holder closes it and opens another. A client whose cycles
    // stop for any other cause is in a stall and is never taken for one: a
    // peer upstream that hangs holds it (the server runs it after that
    // peer), and a server that pauses (its frame time stands still) holds
    // every client. Each look compares with the last one: the holder asks at
    // each of its frames.
    // Thread: one caller at a time, not the JACK process thread (never waits
    // on the server)
    bool stuck(std::chrono::steady_clock::time_point now, MemoryMapReader read_map = process_memory_map) const;

    // Waits (at most `bound`) until every process cycle begun by now has
    // ended, or the server went away; false when one may still run.
    bool cycles_begun_have_ended(std::chrono::milliseconds bound) const { return cycles_have_ended(cycles(), bound); }
    // Waits (at most `bound`) until `count` cycles have ended, or the server
    // went away; false when they have not. cycles() + 1: a cycle that begins
    // after this call has run.
    bool cycles_have_ended(std::uint64_t count, std::chrono::milliseconds bound) const;

private:
    JackClient(jack_client_t* jack, JackCycle& cycle, bool count_late)
        : jack_(jack), cycle_(cycle), count_late_(count_late) {}

    // Thread: JACK process
    static int process(jack_nframes_t frames, void* arg);
    // Thread: the library's notification thread, which a closing cancels
    static void server_gone(void* arg);
    static void left_server_gone(void* arg);
    // Leaves the client open for good (activate() says why).
    void leave_open(JackThreadsMade::Left threads);
    // Thread: JACK process
    void count_late(jack_nframes_t start, jack_nframes_t frames) noexcept;

    jack_client_t* jack_;
    JackCycle& cycle_;
    const bool count_late_;
    std::atomic<std::uint64_t> entered_{0};
    std::atomic<std::uint64_t> left_{0};
    std::atomic<std::uint64_t> late_{0};
    // Thread: JACK process. Where the next cycle starts when none is missed.
    std::optional<jack_nframes_t> next_start_;
    // The server's frame time at the start of the last cycle the client ran
    // (at its activation before the first).
    std::atomic<jack_nframes_t> ran_at_{0};
    std::atomic<bool> active_{false};
    jack_nframes_t rate_ = 0;
    // What the last look of stuck() saw.
    struct StuckWatch {
        bool looked = false;
        std::chrono::steady_clock::time_point looked_at{};
        std::uint64_t cycles = 0;
        jack_nframes_t frame = 0;
        std::chrono::steady_clock::time_point frame_moved{};  // when the frame time last moved
        std::chrono::steady_clock::time_point since{};        // since when the client runs no cycle
        // What the memory map said in this stretch without cycles, once read.
        std::optional<bool> waits_on_another;
    };
    mutable StuckWatch watch_;
    std::atomic<bool> gone_{false};
    std::atomic<std::uint64_t> opened_when_gone_{0};
    bool kept_open_ = false;  // a thread of the library may still run on it
    std::optional<JackGoneNotice> notice_;  // set before the callbacks
};

}  // namespace quill
