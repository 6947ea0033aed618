#include "audio/jack_openings.hpp"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>
#include <vector>

#include "audio/jack_cancel_guard.hpp"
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
};

namespace {

void wait_for_notices(std::chrono::steady_clock::time_point until) {
    while (JackGoneNotices::all().one_unaware() && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
}

// The clients left open for good, with the servers seen gone when each was
// left. A left client's own shutdown callback counts too: it may be the only
// client of the process to learn that its server went away.
struct LeftClient {
    JackThreadsMade::Left threads;
    std::uint64_t servers_gone_then;
};
struct LeftClients {
    std::mutex mutex;
    std::vector<LeftClient> clients;
    std::atomic<std::uint64_t> own_notices{0};  // of the left clients' shutdown callbacks

    // Never destroyed: a client may open while the process ends.
    static LeftClients& all() {
        static auto* c = new LeftClients;
        return *c;
    }

    // Whether the next opening would free a left client that a thread of the
    // library still runs on: its server went away since it was left.
    bool one_would_be_freed_running() {
        const std::lock_guard lock(mutex);
        std::erase_if(clients, [](const LeftClient& c) { return !c.threads.still_running(); });
        const std::uint64_t gone = servers_gone.load() + own_notices.load();
        return std::any_of(clients.begin(), clients.end(),
                           [&](const LeftClient& c) { return gone > c.servers_gone_then; });
    }
};

// Waits (at most until `until`) until no left client would be freed while a
// thread of the library runs on it; false when one still would.
bool wait_for_left_clients(std::chrono::steady_clock::time_point until) {
    while (LeftClients::all().one_would_be_freed_running()) {
        if (std::chrono::steady_clock::now() >= until) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

}  // namespace

void keep_left_jack_client(JackThreadsMade::Left threads) {
    LeftClients& c = LeftClients::all();
    const std::lock_guard lock(c.mutex);
    c.clients.push_back({std::move(threads), servers_gone.load() + c.own_notices.load()});
}

void left_jack_client_server_gone() { LeftClients::all().own_notices.fetch_add(1); }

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
    wait_for_notices(until);
    if (!wait_for_left_clients(until)) {
        // Nothing is opened: nothing is counted.
        may_open_ = false;
        counts_ = false;
        return;
    }
    threads_.emplace();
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

JackClosing::JackClosing() { closings.fetch_add(1); }

JackClosing::~JackClosing() { closings.fetch_sub(1); }

bool close_gone_jack_client(std::uint64_t seen, const std::function<void()>& close) {
    const JackClosing closing;
    const bool safe = seen != GONE_NEVER_CLOSED && openings.load() == seen;
    if (safe) close();
    return safe;
}

}  // namespace quill
