#include "audio/jack_client.hpp"

#include "audio/cancel_hold.hpp"
#include "audio/jack_cancel_guard.hpp"
#include "audio/jack_openings.hpp"
#include "util/time_limits.hpp"

#include <cstdio>
#include <fstream>
#include <mutex>
#include <sstream>
#include <string_view>
#include <thread>

namespace quill {

namespace {

// The JACK library's own messages (no server to connect to, and so on).
void quiet(const char*) {}

// How often an opening whose client waits on another client's signal is made
// before it counts as a server that did not start the client in time (the
// caller opens it again later).
constexpr int OPENINGS_FOR_OWN_SIGNAL = 5;
// The longest a server's frame time stands still while the server runs: far
// longer than its longest cycle. Longer, the server pauses.
constexpr std::chrono::milliseconds FRAME_TIME_STILL{1000};
// The longest between two looks at a client's cycles (its holder looks at
// each frame). Longer, the program itself stood still (stopped, or starved)
// and its client with it.
constexpr std::chrono::milliseconds LOOKS_APART{3000};
// The pause before it is made again.
constexpr std::chrono::milliseconds PAUSE_BEFORE_OPENING_AGAIN{20};

}  // namespace

std::string process_memory_map() {
    std::ifstream file("/proc/self/maps");
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

bool waits_on_another_clients_signal(std::string_view maps, std::string_view client) {
    constexpr std::string_view SIGNALS = "/dev/shm/jack_sem.";
    constexpr std::string_view DELETED = " (deleted)";
    bool any = false;
    while (!maps.empty()) {
        const std::size_t end = maps.find('\n');
        std::string_view line = maps.substr(0, end);
        maps = end == std::string_view::npos ? std::string_view{} : maps.substr(end + 1);
        const std::size_t at = line.find(SIGNALS);
        if (at == std::string_view::npos) continue;
        any = true;
        if (line.ends_with(DELETED)) continue;
        // "{uid}_{server}_{client}": the client's name ends the line.
        const std::string_view name = line.substr(at + SIGNALS.size());
        if (name.size() > client.size() && name.ends_with(client) && name[name.size() - client.size() - 1] == '_')
            return false;
    }
    return any;
}

Result<std::unique_ptr<JackClient>> JackClient::open(const std::string& name, JackCycle& cycle, bool count_late) {
    static std::once_flag quieted;
    std::call_once(quieted, [] {
        jack_set_error_function(&quiet);
        jack_set_info_function(&quiet);
    });
    jack_status_t status{};
    jack_client_t* jack = nullptr;
    for (int opening_count = 1;; ++opening_count) {
        bool late = false;
        {
            const JackOpening opening;
            if (opening.may_open()) jack = jack_client_open(name.c_str(), JackNoStartServer, &status);
            late = opening.late();
        }
        if (!jack) return late ? not_answering_error(JACK_NOT_STARTED_IN_TIME) : unreachable_error(JACK_UNREACHABLE);
        if (!waits_on_another_clients_signal(process_memory_map(), jack_get_client_name(jack))) break;
        // Closing it gives the entry up; the other clients meanwhile take in
        // the notices they are behind on. Such a client is never kept: it
        // would never run a cycle.
        {
            const JackClosing closing;
            jack_client_close(jack);
        }
        if (opening_count == OPENINGS_FOR_OWN_SIGNAL) return not_answering_error(JACK_NOT_STARTED_IN_TIME);
        std::this_thread::sleep_for(PAUSE_BEFORE_OPENING_AGAIN);
    }
    std::unique_ptr<JackClient> client(new JackClient(jack, cycle, count_late));
    client->notice_.emplace();
    if (jack_set_process_callback(jack, &JackClient::process, client.get()) != 0)
        return unreachable_error(JACK_UNREACHABLE);
    jack_on_shutdown(jack, &JackClient::server_gone, client.get());
    return client;
}

JackClient::~JackClient() {
    // A thread of the library may still run on it (activate()).
    if (kept_open_) return;
    // Closing deactivates first. A client whose server went away is closed
    // only while no opening since can have freed it; no other JACK client
    // opens or closes meanwhile (audio/jack_openings.hpp).
    if (gone()) {
        close_gone_jack_client(opened_when_gone_.load(), [this] { jack_client_close(jack_); });
        return;
    }
    const JackClosing closing;
    jack_client_close(jack_);
}

// JACK 2's jack_activate (1.9.21: JackClient::Activate, common/JackClient.cpp)
// starts the client's process thread with JackPosixThread::StartSync
// (posix/JackPosixThread.cpp), which waits at most 1000 x 1 ms for the new
// thread to run and then fails with the thread created but not run. The
// client is not marked active then, and its closing (JackClient::Close)
// deactivates nothing: it neither cancels nor joins that thread, and frees
// the client, on which the thread runs later. The library creates the thread
// through the cancel guard (audio/jack_cancel_guard.hpp), which gives it to
// the library only once it runs, and refuses one the machine has not run
// within JACK_THREAD_START_WAIT: the activation then fails cleanly. Should
// the library give up on a thread that did begin (the machine stopped it
// within its first lines), the library first ends what it still counts as
// its own (a client it took as active: jack_deactivate), then the guard ends
// the rest, and the client is closed only once none of them can run. A
// thread that does not end within JACK_LATE_THREAD_END_WAIT of its cancel
// leaves the client open: its ports are taken off the server (a patchbay
// that connects by the program's usual port names finds those of the
// client opened next), its callbacks are emptied, standard error says so,
// and from the next server loss on no client opens while that thread runs
// (audio/jack_openings.hpp). Either failure counts as a server that did not
// answer in time: the caller tries again.
Status JackClient::activate() {
    rate_ = jack_get_sample_rate(jack_);
    ran_at_.store(jack_last_frame_time(jack_));
    JackThreadsMade threads;
    if (jack_activate(jack_) == 0) {
        active_.store(true, std::memory_order_release);
        return {};
    }
    jack_deactivate(jack_);
    if (!threads.end(JACK_LATE_THREAD_END_WAIT)) leave_open(threads.left());
    return not_answering_error(JACK_NOT_STARTED_IN_TIME);
}

void JackClient::leave_open(JackThreadsMade::Left threads) {
    kept_open_ = true;
    // The library may still call back while this object is gone: the
    // callbacks do nothing with it.
    jack_on_shutdown(jack_, &JackClient::left_server_gone, nullptr);
    jack_set_process_callback(jack_, nullptr, nullptr);
    const std::string name = jack_get_client_name(jack_);
    if (const char** ports = jack_get_ports(jack_, nullptr, nullptr, 0)) {
        for (const char** p = ports; *p; ++p) {
            if (!std::string_view(*p).starts_with(name + ":")) continue;
            if (jack_port_t* port = jack_port_by_name(jack_, *p); port && jack_port_is_mine(jack_, port))
                jack_port_unregister(jack_, port);
        }
        jack_free(ports);
    }
    keep_left_jack_client(std::move(threads));
    std::fprintf(stderr,
                 "Warning: a thread of the JACK library for the client \"%s\" did not end within %lld ms after "
                 "the client did not start, so the client is left open, without ports, until the program ends\n",
                 name.c_str(), static_cast<long long>(JACK_LATE_THREAD_END_WAIT.count()));
}

void JackClient::left_server_gone(void*) { left_jack_client_server_gone(); }

bool JackClient::cycles_have_ended(std::uint64_t count, std::chrono::milliseconds bound) const {
    const auto until = std::chrono::steady_clock::now() + bound;
    while (left_.load() < count && !gone() && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(JACK_CYCLE_POLL);
    return left_.load() >= count || gone();
}

int JackClient::process(jack_nframes_t frames, void* arg) {
    auto* self = static_cast<JackClient*>(arg);
    if (!self) return 0;
    // Closing the client cancels this thread: not inside the cycle's work.
    run_without_cancellation([&] {
        const jack_nframes_t start = jack_last_frame_time(self->jack_);
        self->ran_at_.store(start, std::memory_order_relaxed);
        self->entered_.fetch_add(1);
        self->cycle_.process(frames);
        if (self->count_late_) self->count_late(start, frames);
        self->left_.fetch_add(1);
    });
    return 0;
}

void JackClient::count_late(jack_nframes_t start, jack_nframes_t frames) noexcept {
    std::uint64_t late = 0;
    // Frame times wrap: their difference, as a signed count, says which came
    // first. Each buffer of frames past the expected start is a cycle missed.
    if (next_start_) {
        const std::int32_t missed = std::int32_t(start - *next_start_);
        if (missed > 0 && frames > 0) late += (std::uint64_t(missed) + frames - 1) / frames;
    }
    if (jack_frames_since_cycle_start(jack_) > frames) ++late;  // its work ended after the next was due
    if (late > 0) late_.fetch_add(late, std::memory_order_relaxed);
    next_start_ = start + frames;
}

bool JackClient::stuck(std::chrono::steady_clock::time_point now, MemoryMapReader read_map) const {
    if (!active_.load(std::memory_order_acquire) || kept_open_ || gone()) return false;
    // Both read the library's shared memory: no request to the server.
    const std::uint64_t cycles = entered_.load(std::memory_order_acquire);
    const jack_nframes_t frame = jack_last_frame_time(jack_);
    StuckWatch& w = watch_;
    // Looks far apart: the program itself stood still (stopped, or starved),
    // and the client with it; what it missed meanwhile is not the client's.
    const bool looks_apart = !w.looked || now - w.looked_at > LOOKS_APART;
    if (looks_apart || frame != w.frame) w.frame_moved = now;
    // A cycle ran, or the server's frame time stood still (a pause): a new
    // stretch begins.
    if (looks_apart || cycles != w.cycles || now - w.frame_moved > FRAME_TIME_STILL) {
        w.since = now;
        w.waits_on_another.reset();
    }
    w.looked = true;
    w.looked_at = now;
    w.cycles = cycles;
    w.frame = frame;
    if (now - w.since < JACK_CLIENT_STUCK_LIMIT) return false;
    // The server has run that long since the client's last cycle...
    const std::int32_t behind = std::int32_t(frame - ran_at_.load(std::memory_order_relaxed));
    if (behind <= 0 || std::int64_t(behind) * 1000 < std::int64_t(rate_) * JACK_CLIENT_STUCK_LIMIT.count())
        return false;
    // ... and the client waits on a signal that nothing gives again. A peer
    // upstream that hangs holds the client on its own signal: a stall.
    if (!w.waits_on_another) w.waits_on_another = waits_on_another_clients_signal(read_map(), jack_get_client_name(jack_));
    return *w.waits_on_another;
}

void JackClient::server_gone(void* arg) {
    auto* self = static_cast<JackClient*>(arg);
    if (!self) return;
    run_without_cancellation([&] {
        self->opened_when_gone_.store(jack_openings_begun());
        self->gone_.store(true, std::memory_order_release);
        self->notice_->learnt();
    });
}

}  // namespace quill
