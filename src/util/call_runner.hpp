// Calls into a service that may never answer (a sound server that hangs, a
// MIDI service behind it), made with a time limit.
//
// A CallRunner owns one thread that runs the calls given to it one at a time,
// in order. The caller waits for each call at most its time limit. A call that
// does not finish in time is abandoned: the runner counts as stuck from then
// on, every later call fails at once without running, and the runner's thread
// is never joined again; when the runner is dropped the thread is left to
// finish (or hang) on its own, keeping alive everything its calls hold.
//
// What a call works on must therefore belong to the call itself (captured by
// value or owned through a shared pointer), never to the caller's stack: an
// abandoned call may still run to its end after the caller has gone. Its
// result is then dropped on the runner's thread.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <type_traits>
#include <utility>

namespace quill {

// Threads abandoned by CallRunners in this process (they may still be inside
// a call that never returns). A process with such a thread ends with _Exit
// after its own clean-up, so that no library's exit handler waits on it.
// Thread: any
std::uint64_t abandoned_call_threads() noexcept;

class CallRunner {
public:
    using Clock = std::chrono::steady_clock;

    CallRunner();
    // Waits at most `limit` for the calls still queued, then ends the thread;
    // a stuck or slow thread is left behind instead.
    ~CallRunner();
    CallRunner(const CallRunner&) = delete;
    CallRunner& operator=(const CallRunner&) = delete;

    // Runs `f` on the runner's thread and returns its result, or nothing when
    // the runner is stuck or `f` did not finish within `limit` (the runner is
    // stuck from then on). `f` must own what it uses (see above).
    // Thread: the runner's owner (one caller at a time)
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
        const bool done = run([box] { box->fill(); }, limit);
        if (!done) return std::nullopt;
        return std::move(box->value);
    }

    // Runs `f` (returning nothing) likewise; false when it was not run or did
    // not finish in time.
    // Thread: the runner's owner
    bool run(std::function<void()> f, std::chrono::milliseconds limit);

    // Queues `f` without waiting for it (the next call waits behind it); not
    // run when the runner is stuck.
    // Thread: the runner's owner
    void post(std::function<void()> f);

    // A call was abandoned: every later call fails at once.
    // Thread: any
    bool stuck() const noexcept;

private:
    struct Shared;
    static void serve(std::shared_ptr<Shared> shared);

    std::shared_ptr<Shared> shared_;
    std::thread thread_;
};

}  // namespace quill
