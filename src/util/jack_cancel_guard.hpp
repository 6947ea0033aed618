// A guard against a fault of the JACK 2 client library, known upstream as
// jack2 issue 395 (https://github.com/jackaudio/jack2/issues/395; a fix is
// proposed in its pull request 889, still open): a client's deactivation or
// closing stops the client's notification thread (and its process thread)
// with an asynchronous pthread_cancel, while that thread may hold the
// library's process-wide mutex. A thread cancelled there never releases it,
// and every later opening or closing of a client in the process then waits
// for it for good. A notification thread takes that mutex whenever another
// client of its server comes or goes (another program starting, a port
// lister, the server ending), so a closing while other clients come and go
// could leave the program without sound or MIDI until it was started again.
// Seen with JACK 2 1.9.21 as Debian 12 ships it (libjack-jackd2-0
// 1.9.21~dfsg-3): without the guard, tests/midi/jack_closing_test.cpp's loop
// of closings stopped within a few hundred.
//
// The guard puts the library's own calls to pthread_cancel, to the mutex
// functions and to the condition waits through code of ours: a cancel of one
// of the library's threads waits (at most JACK_CANCEL_WAIT) until the thread
// holds none of the library's mutexes, and a thread whose cancel is waiting
// cancels itself before it takes one. Only the library's calls change; the
// rest of the process calls the functions as they are. A library that also
// takes locks the guard does not count (a timed mutex lock, read-write or
// spin locks) is left unguarded, and standard error says so once.
//
// The guard creates the library's threads itself (jack_set_thread_creator),
// and so also ends those of a client whose activation failed, which the
// library leaves running (JackActivationThreads; audio/jack_client.cpp says
// why).
//
// The cancels' guard can go once the library the program runs on has the
// upstream fix (for Debian, a libjack-jackd2-0 with it) and, with the guard
// taken out, that closing test no longer hangs on it; the thread creator
// stays for as long as the library's activation leaves a thread behind.
// Thread: any (not the audio thread)
#pragma once

#include <pthread.h>

#include <chrono>
#include <memory>
#include <string_view>
#include <vector>

namespace quill {

// Installs the guard once in the process, before its first JACK client
// opens (util/jack_openings.hpp calls it); a process without the JACK
// library, or one whose library cannot be guarded, goes on unguarded. Either
// way the C library's unwinder is loaded first (util/jack_cancel_guard.cpp
// says why).
void guard_jack_cancellation();

// Whether the guard is in place (for the tests).
bool jack_cancellation_guarded();

// The threads that the JACK library creates through the guard on this thread
// while one is alive: those of one client's activation (jack_activate).
// Made, ended and dropped on one thread.
class JackActivationThreads {
public:
    JackActivationThreads();
    ~JackActivationThreads();
    JackActivationThreads(const JackActivationThreads&) = delete;
    JackActivationThreads& operator=(const JackActivationThreads&) = delete;

    // The activation failed and the client is not active, so the library
    // will neither cancel nor join these threads. Each that has not begun
    // the library's routine yet never will: it ends at once when it runs.
    // Each that has is cancelled (as the guard cancels) and waited for, at
    // most `bound` in all. True when none of them can run the library's code
    // any more; false when one may (it did not end in time, or was not
    // recorded): then the client must never be freed.
    bool end(std::chrono::milliseconds bound);

    struct Recording;  // util/jack_cancel_guard.cpp

private:
    std::unique_ptr<Recording> recording_;
};

// The guard's thread creator, as the JACK library calls it (for the tests).
using JackThreadCreator = int (*)(pthread_t*, const pthread_attr_t*, void* (*)(void*), void*);
JackThreadCreator jack_guard_thread_creator();

// The lock functions among `imports`, the names of the functions a library
// takes from others, that the guard does not put through itself: a mutex,
// read-write or spin lock, or a condition wait, under any of its names. With
// one of them the JACK library is left unguarded.
std::vector<std::string_view> unguarded_lock_functions(const std::vector<std::string_view>& imports);

// A slot of the JACK library, filled by the dynamic linker, for a function
// the guard puts through itself (for the tests).
struct JackGuardSlot {
    std::string_view function;  // the function the library calls there
    void* const* slot;          // where the library finds it
    void* guard;                // the guard's function for it
};
std::vector<JackGuardSlot> jack_guard_slots();

}  // namespace quill
