#include "util/jack_openings.hpp"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>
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

}  // namespace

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
