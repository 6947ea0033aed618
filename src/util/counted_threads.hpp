// The program's own threads that may outlive what started them, counted while
// they run: the threads of work beside the interface (util/work_beside.hpp),
// the call runners' (util/call_runner.hpp), the "midi-out" thread, the JACK
// MIDI input's reader and the waits for child programs.
//
// The program's end asks the count (main). A thread that still runs then (a
// call into a sound server that never answered, a job that did not stop in
// time, a session save still writing) may be inside a library, or use memory,
// that exit handlers and static destructors tear down: the process then ends
// with _Exit after its own clean-up instead of returning from main.
//
//   std::thread([counted = CountedThread(), ...] { ... }).detach();
//
// The token is made by the thread's starter and moved into the thread's
// callable, so the thread counts from before it starts until its callable is
// dropped at its very end.
#pragma once

#include <chrono>
#include <cstdint>

namespace quill {

class CountedThread {
public:
    CountedThread();
    CountedThread(CountedThread&& other) noexcept;
    CountedThread& operator=(CountedThread&&) = delete;
    CountedThread(const CountedThread&) = delete;
    CountedThread& operator=(const CountedThread&) = delete;
    ~CountedThread();

private:
    bool counted_ = true;
};

// Counted threads running now.
// Thread: any
std::uint64_t counted_threads_running() noexcept;

// Waits until no counted thread runs, at most `bound`; how many still run then.
// Thread: any
std::uint64_t counted_threads_after(std::chrono::milliseconds bound);

}  // namespace quill
