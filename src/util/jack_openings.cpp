#include "util/jack_openings.hpp"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

#include "util/jack_cancel_guard.hpp"
#include "util/time_limits.hpp"

namespace quill {

namespace {

// All sequentially consistent. An opening counts itself in `opening_now`,
// then in `openings`, then looks for closings; a closing counts itself in
// `closings`, then looks at the openings. So either the opening sees the
// closing and waits, or the closing sees the opening and leaves the client.
std::atomic<std::uint64_t> openings{0};
std::atomic<int> opening_now{0};
std::atomic<int> closings{0};

// How often a waiting opening looks again: a few process cycles of a server.
constexpr std::chrono::milliseconds LOOK_AGAIN{20};

struct Watches {
    std::mutex mutex;
    std::vector<const JackCloseWatch*> list;
};
Watches& watches() {
    static Watches w;
    return w;
}

using Sample = std::vector<std::pair<const JackCloseWatch*, std::optional<std::uint64_t>>>;

// The cycle count of every watched client that is open; empty when none is.
Sample sample_watches() {
    Watches& w = watches();
    const std::lock_guard lock(w.mutex);
    Sample out;
    for (const JackCloseWatch* watch : w.list)
        if (auto n = watch->cycles()) out.emplace_back(watch, n);
    return out;
}

// Whether every client open in `before` and still open in `after` cycled in between.
bool all_cycled(const Sample& before, const Sample& after) {
    return std::all_of(after.begin(), after.end(), [&](const auto& now) {
        const auto was = std::find_if(before.begin(), before.end(), [&](const auto& b) { return b.first == now.first; });
        return was == before.end() || was->second != now.second;
    });
}

// Waits, until `until` at most, for every watched client to be closed or
// seen cycling: one that stopped cycling may be closing on its own thread.
// `closed`: to be closed. When a server went away every client of it closes,
// and one may cycle a last time while the server ends.
void wait_for_watches(std::chrono::steady_clock::time_point until, bool closed = false) {
    Sample before = sample_watches();
    while (!before.empty() && std::chrono::steady_clock::now() < until) {
        std::this_thread::sleep_for(LOOK_AGAIN);
        Sample after = sample_watches();
        if (after.empty() || (!closed && all_cycled(before, after))) return;
        before = std::move(after);
    }
}

// Servers seen gone so far: the first client of a server to learn that it
// went away counts it. A client opened since belongs to the next server.
std::atomic<std::uint64_t> servers_gone{0};

}  // namespace

struct JackGoneNotices {
    std::mutex mutex;
    std::vector<const JackGoneNotice*> list;

    // Never destroyed: a client may close while the process ends.
    static JackGoneNotices& all() {
        static auto* n = new JackGoneNotices;
        return *n;
    }

    // Whether a client opened before the last server went away has not learnt it yet.
    bool one_unaware() {
        const std::uint64_t gone = servers_gone.load();
        const std::lock_guard lock(mutex);
        return std::any_of(list.begin(), list.end(),
                           [&](const JackGoneNotice* n) { return n->server_ < gone && !n->learnt_.load(); });
    }

    // Whether a client of the server in use is open and has not learnt yet
    // that it went away.
    bool one_of_the_server_in_use() {
        const std::uint64_t gone = servers_gone.load();
        const std::lock_guard lock(mutex);
        return std::any_of(list.begin(), list.end(),
                           [&](const JackGoneNotice* n) { return n->server_ == gone && !n->learnt_.load(); });
    }
};

namespace {

void wait_for_notices(std::chrono::steady_clock::time_point until) {
    while (JackGoneNotices::all().one_unaware() && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
}

}  // namespace

void jack_server_gone_seen() {
    // A client without a notice (the audio library's): of the server in use,
    // when clients of ours are still open on it.
    std::uint64_t gone = servers_gone.load();
    if (JackGoneNotices::all().one_of_the_server_in_use()) servers_gone.compare_exchange_strong(gone, gone + 1);
}

JackGoneNotice::JackGoneNotice() : server_(servers_gone.load()) {
    JackGoneNotices& n = JackGoneNotices::all();
    const std::lock_guard lock(n.mutex);
    n.list.push_back(this);
}

JackGoneNotice::~JackGoneNotice() {
    JackGoneNotices& n = JackGoneNotices::all();
    const std::lock_guard lock(n.mutex);
    n.list.erase(std::remove(n.list.begin(), n.list.end(), this), n.list.end());
}

void JackGoneNotice::learnt() {
    if (learnt_.exchange(true)) return;
    std::uint64_t server = server_;
    servers_gone.compare_exchange_strong(server, server_ + 1);  // the first of its server to learn it
}

std::uint64_t jack_openings_begun() {
    const std::uint64_t begun = openings.load();
    // An opening under way may tidy up after this moment: as if it began after.
    return opening_now.load() > 0 ? GONE_NEVER_CLOSED : begun;
}

JackOpening::JackOpening(bool counts) : counts_(counts) {
    if (!counts_) return;
    guard_jack_cancellation();
    const auto until = std::chrono::steady_clock::now() + JACK_CLIENT_CLOSE_WAIT;
    wait_for_watches(until);
    wait_for_notices(until);
    // Then no closing under way.
    for (;;) {
        opening_now.fetch_add(1);
        openings.fetch_add(1);
        if (closings.load() == 0 || std::chrono::steady_clock::now() >= until) return;
        opening_now.fetch_sub(1);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

JackOpening::~JackOpening() {
    if (counts_) opening_now.fetch_sub(1);
}

JackClosing::JackClosing(bool counts, bool server_gone) : counts_(counts) {
    if (!counts_) return;
    wait_for_watches(std::chrono::steady_clock::now() + JACK_CLIENT_CLOSE_WAIT, server_gone);
    closings.fetch_add(1);
}

JackClosing::~JackClosing() {
    if (counts_) closings.fetch_sub(1);
}

bool close_gone_jack_client(std::uint64_t seen, const std::function<void()>& close) {
    const JackClosing closing(true, true);
    const bool safe = seen != GONE_NEVER_CLOSED && openings.load() == seen;
    if (safe) close();
    return safe;
}

JackCloseWatch::JackCloseWatch(std::function<std::optional<std::uint64_t>()> cycles) : cycles_(std::move(cycles)) {
    Watches& w = watches();
    const std::lock_guard lock(w.mutex);
    w.list.push_back(this);
}

JackCloseWatch::~JackCloseWatch() {
    Watches& w = watches();
    const std::lock_guard lock(w.mutex);
    w.list.erase(std::remove(w.list.begin(), w.list.end(), this), w.list.end());
}

}  // namespace quill
