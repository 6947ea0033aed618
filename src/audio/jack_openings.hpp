// The JACK client library tidies up after a server that went away in the
// process's next client opening: every client of the process still open then
// is freed. An opening that overlaps the closing of such a client can
// deadlock in the library or free the client twice, and so can two such
// closings. So:
// - every opening of a JACK client in the process (the program's own
//   clients, and the audio library's device queries on JACK) is made inside
//   a JackOpening, which waits for the closings under way;
// - a closing that may meet a gone server is made inside a JackClosing, and a
//   client that learnt its server went away is closed only while no opening
//   has begun since (close_gone_jack_client).
// Thread: any (not the audio thread)
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <optional>

#include "audio/jack_cancel_guard.hpp"

namespace quill {

// What a client keeps when it learns that its server went away: the
// openings begun so far in the process, or GONE_NEVER_CLOSED while one is
// under way (it may tidy up after that moment).
inline constexpr std::uint64_t GONE_NEVER_CLOSED = ~std::uint64_t{0};
std::uint64_t jack_openings_begun();

// Held around a call that may open a JACK client: guards the library's
// thread cancels first (audio/jack_cancel_guard.hpp), waits (at most
// JACK_CLIENT_CLOSE_WAIT in all) until every client opened before a server
// went away has learnt it (JackGoneNotice), no closing is under way and no
// client left open (keep_left_jack_client) may be freed under a thread of
// the library that still runs on it, and counts the opening. `counts`: false
// for a call on another audio system, which goes at once.
class JackOpening {
public:
    explicit JackOpening(bool counts = true);
    ~JackOpening();
    JackOpening(const JackOpening&) = delete;
    JackOpening& operator=(const JackOpening&) = delete;

    // Whether the library may be called: false while a client left open
    // after a server went away still has a thread of the library that runs
    // (the library would free that client at this opening). Then nothing is
    // opened, and the opening counts as a server that did not answer.
    bool may_open() const noexcept { return may_open_; }
    // Whether the opening failed, or went on without a thread of the
    // library, because the machine ran that thread late: a server that did
    // not answer in time, not one that is not there. Also when !may_open().
    bool late() const noexcept { return !may_open_ || (threads_ && threads_->refused()); }

private:
    bool counts_;
    bool may_open_ = true;
    std::optional<JackThreadsMade> threads_;
};

// A client that the program leaves open for good, because a thread of the
// library may still run on it (audio/jack_client.cpp): the library frees
// every client it holds at the first opening after a server went away
// (JACK 2 1.9.21: JackLibGlobals::Init), so from then on an opening waits for
// the client's threads to end, and does not open while one still runs.
void keep_left_jack_client(JackThreadsMade::Left threads);

// Called by the shutdown callback of a client left open: its server went away.
void left_jack_client_server_gone();

// Held around the closing of a JACK client whose server may have gone away:
// an opening meanwhile waits for it.
class JackClosing {
public:
    JackClosing();
    ~JackClosing();
    JackClosing(const JackClosing&) = delete;
    JackClosing& operator=(const JackClosing&) = delete;
};

// A JACK client of ours that learns through its shutdown callback that its
// server went away. The library's tidying at an opening frees every client
// of the process then, also one whose callback has not run yet (each
// client's notification thread learns it on its own): an opening after a
// server went away waits (at most JACK_CLIENT_CLOSE_WAIT) until every client
// opened before has learnt it, so that none is used after the library freed it.
class JackGoneNotice {
public:
    JackGoneNotice();
    ~JackGoneNotice();
    JackGoneNotice(const JackGoneNotice&) = delete;
    JackGoneNotice& operator=(const JackGoneNotice&) = delete;

    // Called by the client's shutdown callback.
    void learnt();

private:
    std::uint64_t server_;  // the servers gone before the client opened
    std::atomic<bool> learnt_{false};
    friend struct JackGoneNotices;
};

// Runs `close`, inside a JackClosing, for a client whose server went away,
// learnt when jack_openings_begun() was `seen`, if no opening has begun since
// (the library has not freed it); true when it ran. A client left unclosed is
// freed by the library at the next opening.
bool close_gone_jack_client(std::uint64_t seen, const std::function<void()>& close);

}  // namespace quill
