// The JACK client library stops its own threads (a client's notification
// thread, its process thread) with an asynchronous pthread_cancel when the
// client deactivates or closes. A thread cancelled while it holds one of the
// library's mutexes never releases it, and every later opening or closing of
// a client in the process then waits for it for good. A notification thread
// takes such a mutex whenever another client of its server comes or goes
// (another program starting, a port lister, the server ending), so a closing
// while other clients come and go could leave the program without sound or
// MIDI until it was started again.
//
// The guard puts the library's own calls to pthread_cancel, to the mutex
// functions and to the condition waits through code of ours: a cancel of one
// of the library's threads waits (at most JACK_CANCEL_WAIT) until the thread
// holds none of the library's mutexes, and a thread whose cancel is waiting
// cancels itself before it takes one. The audio library's JACK shutdown
// callbacks count as a held mutex (util/jack_cancel_guard.cpp says why). Only
// these libraries' calls change; the rest of the process calls the functions
// as they are.
// Thread: any (not the audio thread)
#pragma once

namespace quill {

// Installs the guard once in the process, before its first JACK client
// opens (util/jack_openings.hpp calls it); a process without the JACK
// library, or one whose library cannot be guarded, goes on unguarded.
void guard_jack_cancellation();

// Whether the guard is in place (for the tests).
bool jack_cancellation_guarded();

}  // namespace quill
