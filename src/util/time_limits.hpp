// Every bound on a wait of the program, in one place: what each one bounds is
// said beside it. A wait on something that may answer late or never (the
// sound server, the display, a child program, work beside the interface) has
// one of these as its limit; the code that waits says what happens past it.
// The scripts' own limits (scripts/*.sh) bound the test machinery, not the
// program, and mirror none of these.
#pragma once

#include <chrono>

namespace quill {

// ---------------------------------------------------------------- the sound server
// One call into the audio system (listing devices, opening or closing a
// stream); past it the call is given up and the audio system does not answer.
inline constexpr std::chrono::milliseconds AUDIO_CALL_LIMIT{2000};
// One call into the MIDI system (listing, opening or closing a port).
inline constexpr std::chrono::milliseconds MIDI_CALL_LIMIT{2000};
// Dropping a call runner: how long it waits for the work it still has queued
// before it leaves its thread behind.
inline constexpr std::chrono::milliseconds CALL_RUNNER_CLOSING_LIMIT{2000};
// One exchange with a PulseAudio server on the program's own connection
// (looking at its devices, opening a stream), from connecting to its answer;
// past it the server does not answer. Shorter than AUDIO_CALL_LIMIT, so that
// a call into the audio system says which server does not answer.
inline constexpr std::chrono::milliseconds PULSE_ANSWER_LIMIT{1500};
// A PulseAudio stream's own loop waits at most this long for the server
// before it looks whether the stream is being closed: the wake-up the
// closing sends is lost when it comes just before the loop prepares its
// wait, and a server that sends nothing (stopped) would then hold the
// closing for good.
inline constexpr std::chrono::milliseconds PULSE_LOOP_TICK{100};
// The start-up's opening of the main output counts as answered within this:
// then scripts and screenshots go on, and without an answer the toolbar says
// that the audio system does not answer (the opening goes on beside).
inline constexpr std::chrono::milliseconds OUTPUT_START_LIMIT{3000};
// A stream whose device stops calling it while nothing says that it ended
// (a sound server that still answers but no longer runs the program's
// client, whatever the cause) counts as stopped once its calls have not come
// for this long, far longer than any buffer a device asks for.
inline constexpr std::chrono::milliseconds STREAM_CYCLES_LIMIT{3000};
// A JACK client whose server runs its cycles for this long while it runs
// none of them (the server's frame time moves on, the client's cycles do
// not) is looked at for a cause of its own (JackClient::stuck): one left
// waiting on another client's signal is closed and opened again. Any other
// (a peer upstream that hangs) is a stall, and a server that pauses moves
// its frame time on no more than its clients'.
inline constexpr std::chrono::milliseconds JACK_CLIENT_STUCK_LIMIT{5000};
// How often an output that did not open, or that stopped, is tried again.
inline constexpr std::chrono::milliseconds OUTPUT_RETRY_INTERVAL{2000};
// How long a stream whose output lost its server is kept for its own notice
// of the end: the clients of one server learn of its end one after another.
inline constexpr std::chrono::milliseconds STREAM_END_NOTICE_LIMIT{2000};
// An opening of a JACK client waits up to this long for the closings of
// clients whose server went away, which it must not overlap
// (audio/jack_openings.hpp): they take a moment, longer while the server ends.
// A client that only stopped cycling (a stopped server) costs this wait.
inline constexpr std::chrono::milliseconds JACK_CLIENT_CLOSE_WAIT{5000};
// A cancel of one of the JACK library's threads waits up to this long for the
// thread to let go of the library's mutexes (audio/jack_cancel_guard.hpp): it
// holds one for microseconds, unless it waits for another there.
inline constexpr std::chrono::milliseconds JACK_CANCEL_WAIT{500};
// The JACK library's thread creator (audio/jack_cancel_guard.hpp) returns
// only once the new thread runs, and waits up to this long for it; past it
// the thread is refused, and the client's opening or activation it was made
// for fails as a server that did not answer in time.
inline constexpr std::chrono::milliseconds JACK_THREAD_START_WAIT{5000};
// A JACK client whose activation failed waits up to this long, in all, for
// the library's threads of that activation that had begun to end once
// cancelled (audio/jack_client.cpp); past it the client is left open. A
// thread ends at once when it runs: this is for a machine that runs it late.
inline constexpr std::chrono::milliseconds JACK_LATE_THREAD_END_WAIT{5000};
// A JACK MIDI send: how long it waits for the process cycle to make room
// before it fails.
inline constexpr std::chrono::milliseconds JACK_MIDI_SEND_WAIT{2000};
// A closing JACK MIDI output: how long it waits for its last messages (all
// notes off) to leave.
inline constexpr std::chrono::milliseconds JACK_MIDI_DRAIN_WAIT{500};
// Closing a JACK MIDI port: how long it waits for a process cycle that may
// use the port to end.
inline constexpr std::chrono::milliseconds JACK_CYCLE_END_WAIT{2000};

// ---------------------------------------------------------------- the display
// How long opening the window keeps asking a display that DISPLAY (or
// WAYLAND_DISPLAY) names when it does not take the connection: a server hangs
// up a new client while it resets after its last one left, and a busy one may
// refuse it.
inline constexpr std::chrono::milliseconds DISPLAY_WAIT{5000};
// How long opening the window may take before the display is asked whether
// it still answers; past it, a display that does not answer ends the process
// with an error, and one that answers is waited for another such while (the
// program's own start is slow: a loaded machine, the OpenGL driver's loading).
// The environment variable below sets another limit, in milliseconds: the
// tests' own.
inline constexpr std::chrono::milliseconds WINDOW_OPEN_LIMIT{30000};
inline constexpr const char* WINDOW_OPEN_LIMIT_VARIABLE = "QUILL_WINDOW_OPEN_LIMIT_MS";
// How long the display has to answer that question (over a connection of its
// own, beside the window's). It is asked this long before the limit passes,
// so that one that does not answer is said when the limit passes; a limit
// shorter than this gives the display this long all the same.
inline constexpr std::chrono::milliseconds DISPLAY_ANSWER_WAIT{5000};

// ---------------------------------------------------------------- child programs
// A file dialog closed by the program (a second dialog, the program's end):
// how long it has to end on SIGTERM before it is killed.
inline constexpr std::chrono::milliseconds DIALOG_CLOSE_GRACE{300};
// After SIGKILL the system ends a child at once; this bounds the wait for it
// to be reaped all the same.
inline constexpr std::chrono::milliseconds KILL_REAP_LIMIT{500};

// ---------------------------------------------------------------- work beside the interface
// A reading of the project slots' summaries that finishes no file for this
// long is not waited for by the slot list.
inline constexpr std::chrono::seconds SLOT_READ_LIMIT{20};
// Closing the window: how long it waits, in all, for the project files written
// beside the interface and for the session save under way (what still runs
// then is left, and never replaces a file).
inline constexpr std::chrono::seconds CLOSE_WAIT{20};
// Dropping the owner of work beside the interface: how long it waits for the
// piece that runs, told to stop, before it leaves it to end alone.
inline constexpr std::chrono::milliseconds JOB_STOP_WAIT{2000};
// The program's end: how long it waits for the counted threads still running
// (util/counted_threads.hpp), told to stop, to end; with one still running
// after that the process ends with _Exit.
inline constexpr std::chrono::milliseconds THREADS_END_WAIT{1000};

}  // namespace quill
