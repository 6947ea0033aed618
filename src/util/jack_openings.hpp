// The JACK client library tidies up after a server that went away in the
// process's next client opening: every client of the process still open then
// is freed. An opening that overlaps the closing of such a client (one of
// ours, or one that the audio library closes on a thread of its own) can
// deadlock in the library or free the client twice, and so can two such
// closings. So:
// - every opening of a JACK client in the process (the MIDI client, and the
//   audio library's device queries and streams on JACK) is made inside a
//   JackOpening, which waits for the closings under way;
// - a closing that may meet a gone server is made inside a JackClosing, and a
//   client that learnt its server went away is closed only while no opening
//   has begun since (close_gone_jack_client);
// - a client that the audio library may close by itself is watched
//   (JackCloseWatch): while it is open and its process cycles have stopped,
//   that close may be under way.
// Thread: any (not the audio thread)
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <optional>

namespace quill {

// What a client keeps when it learns that its server went away: the
// openings begun so far in the process, or GONE_NEVER_CLOSED while one is
// under way (it may tidy up after that moment).
inline constexpr std::uint64_t GONE_NEVER_CLOSED = ~std::uint64_t{0};
std::uint64_t jack_openings_begun();

// Held around a call that may open a JACK client: guards the library's
// thread cancels first (util/jack_cancel_guard.hpp), waits (at most
// JACK_CLIENT_CLOSE_WAIT in all) until every watched client is closed or
// cycling and no closing is under way, and counts the opening. `counts`:
// false for a call on another audio system, which goes at once.
class JackOpening {
public:
    explicit JackOpening(bool counts = true);
    ~JackOpening();
    JackOpening(const JackOpening&) = delete;
    JackOpening& operator=(const JackOpening&) = delete;

private:
    bool counts_;
};

// Held around the closing of a JACK client whose server may have gone away:
// waits first (at most JACK_CLIENT_CLOSE_WAIT) until every watched client is
// closed or cycling, as two closings must not overlap either; `server_gone`
// (the client learnt that its server went away): until every one is closed.
class JackClosing {
public:
    explicit JackClosing(bool counts = true, bool server_gone = false);
    ~JackClosing();
    JackClosing(const JackClosing&) = delete;
    JackClosing& operator=(const JackClosing&) = delete;

private:
    bool counts_;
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

// A client of the audio library, which has no JackGoneNotice, learnt that
// its server went away: the one in use.
void jack_server_gone_seen();

// Runs `close`, inside a JackClosing, for a client whose server went away,
// learnt when jack_openings_begun() was `seen`, if no opening has begun since
// (the library has not freed it); true when it ran. A client left unclosed is
// freed by the library at the next opening.
bool close_gone_jack_client(std::uint64_t seen, const std::function<void()>& close);

// A JACK client that another library may close on a thread of its own.
// `cycles` gives the count of its process cycles so far, or nothing once it
// is closed (or was never started); it is asked under the watch list's lock,
// never after the watch is gone.
class JackCloseWatch {
public:
    explicit JackCloseWatch(std::function<std::optional<std::uint64_t>()> cycles);
    ~JackCloseWatch();
    JackCloseWatch(const JackCloseWatch&) = delete;
    JackCloseWatch& operator=(const JackCloseWatch&) = delete;

    std::optional<std::uint64_t> cycles() const { return cycles_(); }

private:
    std::function<std::optional<std::uint64_t>()> cycles_;
};

}  // namespace quill
