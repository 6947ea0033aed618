// Calls into a service that may answer late or never (a sound server that is
// stopped or hangs, a MIDI service behind it), made with a time limit.
//
// A CallRunner owns one thread that runs the work given to it one piece at a
// time, in order. A caller waits for its call at most the call's time limit.
// A call that does not finish in time is given up by its caller: when it has
// not begun it never runs; when it runs, it runs to its end and its result is
// dropped there. From then until the piece of work the runner was busy with
// ends, the runner is late: later calls fail at once, without running, so a
// service that stays silent costs a caller no more than one limit. Once that
// piece ends the runner answers again: late is not lost.
//
// Posted work is never waited for: it runs after what is queued before it,
// late or not (closing a stream or a port, making a host, a whole opening
// beside the user interface). On the runner's own thread calls and posted work
// run at once, so that posted work can make calls of its own.
//
// What work touches must belong to it (captured by value or owned through a
// shared pointer), never to the caller's stack: work may still run after its
// caller has gone. A call that is not run is dropped on the caller's thread,
// so it must own nothing whose dropping waits on the service.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <thread>
#include <type_traits>
#include <utility>

#include "util/time_limits.hpp"

namespace quill {

// Threads that CallRunners in this process left behind (they may still be
// inside a call that never returns). A process with such a thread ends with
// _Exit after its own clean-up, so that no library's exit handler waits on it.
// Thread: any
std::uint64_t abandoned_call_threads() noexcept;

class CallRunner {
public:
    using Clock = std::chrono::steady_clock;

    CallRunner();
    // Waits at most CALL_RUNNER_CLOSING_LIMIT for the work still queued, then
    // ends the thread; the thread of a late runner, of one whose work has run
    // longer than that already, or of one still busy then, is left behind
    // instead (counted in abandoned_call_threads).
    ~CallRunner();
    CallRunner(const CallRunner&) = delete;
    CallRunner& operator=(const CallRunner&) = delete;

    // Runs `f` on the runner's thread and returns its result, or nothing when
    // the runner is late or `f` did not finish within `limit` (see above).
    // Thread: any, one caller at a time (the runner's own thread included)
    template <class F>
    auto call(F f, std::chrono::milliseconds limit) -> std::optional<std::invoke_result_t<F&>> {
        using T = std::invoke_result_t<F&>;
        struct Box {
            explicit Box(F g) : f(std::move(g)) {}
            // Not inlined into the job: g++ 12 then takes the moved-from
            // temporary for a stack object that is freed.
            [[gnu::noinline]] void fill() { value.emplace(f()); }
            F f;
            std::optional<T> value;
        };
        auto box = std::make_shared<Box>(std::move(f));
        if (!run([box] { box->fill(); }, limit)) return std::nullopt;
        return std::move(box->value);
    }

    // Queues `f` without waiting for it; on the runner's own thread it runs
    // at once.
    // Thread: any
    void post(std::function<void()> f);

    // A call was given up and the work the runner was busy with then has not
    // ended: calls fail at once.
    // Thread: any
    bool late() const noexcept;

    // Whether the caller is the runner's own thread.
    bool on_own_thread() const noexcept;

private:
    bool run(std::function<void()> f, std::chrono::milliseconds limit);

    struct Shared;
    static void serve(std::shared_ptr<Shared> shared);

    std::shared_ptr<Shared> shared_;
    std::thread thread_;
};

}  // namespace quill
