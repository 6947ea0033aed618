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
// functions, to the condition waits and to strerror (which takes the C
// library's locale lock) through code of ours: a cancel of one of the
// library's threads waits (at most JACK_CANCEL_WAIT) until the thread holds
// none of the library's mutexes and is not inside strerror, and a thread
// whose cancel is waiting cancels itself before it takes one or enters it. Only the library's calls change; the
// rest of the process calls the functions as they are. A library that also
// takes locks the guard does not count (a timed mutex lock, read-write or
// spin locks) is left unguarded, and standard error says so once. Limit: of
// the library's calls into the C library that take the C library's own locks
// only strerror is counted; the others (the memory allocator, standard error:
// the library's messages go to the program, which drops them) were not met
// where the library cancels a thread.
//
// The guard creates the library's threads itself (jack_set_thread_creator).
// The library starts each of its threads (JACK 2 1.9.21: the message
// buffer's, made when the process's first client opens; a client's
// notification thread, at its opening; its process thread, at its
// activation) with JackPosixThread::StartSync, which waits at most 1000 x
// 1 ms for the new thread to run its first lines and then gives up: the
// opening or activation fails, or goes on without it, and the library frees
// the object the thread was made for (the message buffer, a client whose
// activation failed), which the thread, run later, uses all the same (a
// crash), or joins the thread, which takes as long as the thread is late (a
// notification thread). A machine that runs a new thread over a second late
// (a loaded one, a suspend, a debugger) met it at every client opening. So the
// creator returns only once the new thread has begun, and the library's wait
// measures the thread's own first lines, not the machine's scheduler; a
// thread that has not begun within JACK_THREAD_START_WAIT is refused (it
// ends at once when it runs, never running the library's code) and the
// library is told that it could not be made, which it takes as a clean
// failure. The call under way then counts as a server that did not answer
// (JackThreadsMade::refused). Limits: a thread the machine stops for over a
// second within its first lines, after it began, still meets the library's
// own fault; for a client's activation the guard then ends the thread or
// keeps the client (JackThreadsMade::end, audio/jack_client.cpp). A library
// the guard is off for creates its threads itself, with the fault.
// Thread: any (not the audio thread)
#pragma once

#include <pthread.h>

#include <chrono>
#include <memory>
#include <string_view>
#include <vector>

namespace quill {

// Installs the guard once in the process, before its first JACK client
// opens (audio/jack_openings.hpp calls it); a process without the JACK
// library, or one whose library cannot be guarded, goes on unguarded. Either
// way the C library's unwinder is loaded first (audio/jack_cancel_guard.cpp
// says why).
void guard_jack_cancellation();

// Whether the guard is in place (for the tests).
bool jack_cancellation_guarded();

// What the guard keeps of each thread of the library (audio/jack_cancel_guard.cpp).
struct JackThreadGuard;

// The threads that the JACK library creates through the guard on this thread
// while one is alive: those of one call into the library (a client's opening,
// or its activation). Made, ended and dropped on one thread.
class JackThreadsMade {
public:
    JackThreadsMade();
    ~JackThreadsMade();
    JackThreadsMade(const JackThreadsMade&) = delete;
    JackThreadsMade& operator=(const JackThreadsMade&) = delete;

    // A thread that the library asked for meanwhile had not begun within
    // JACK_THREAD_START_WAIT, and was refused: the library's call failed, or
    // went on without it, because the machine ran the thread late.
    bool refused() const noexcept;

    // The call was a client's activation, which failed: the client is not
    // active, so the library will neither cancel nor join these threads.
    // Each has begun the library's routine (the creator hands the library
    // only threads that have; one that had not was refused and never
    // recorded); each that has not ended yet is cancelled (as the guard
    // cancels) and waited for, at most `bound` in all. True when none of them
    // can run the library's code any more; false when one may (it did not end
    // in time, or was not recorded): then the client must never be freed
    // while it runs (still_running()).
    bool end(std::chrono::milliseconds bound);

    // After end() failed: whether one of the threads may still run the
    // library's code, asked later from any thread.
    class Left {
    public:
        bool still_running() const noexcept;

    private:
        friend class JackThreadsMade;
        std::vector<std::shared_ptr<const JackThreadGuard>> threads_;
        bool unknown_ = false;  // one was not recorded: it may run for good
    };
    Left left() const;

    struct Recording;  // audio/jack_cancel_guard.cpp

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
