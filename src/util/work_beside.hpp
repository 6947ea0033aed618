// Work done beside the user interface, one piece after another, whose ends
// the interface takes over in a later frame, in the order the work was posted.
// This and its newest-wins form NewestJob (util/newest_job.hpp) are the two
// shapes of such work; every piece of it runs through one of them. (Calls into
// a service that may never answer are another thing: util/call_runner.hpp.)
//
// A piece of work runs on the thread of its WorkBeside and returns what
// finishes it (a `Finish`, e.g. a function that the interface calls with its
// state); the frame takes the finishes of the pieces done and calls them.
//
//   WorkBeside<std::function<void(App&)>> files;
//   files.post([path] { auto read = load(path); return [read](App& app) { ... }; },
//              [](const std::string& error) { return [error](App& app) { say("Load failed: " + error); }; });
//   ... later frames: for (auto& finish : files.take_done()) finish(app);
//   ... at close:     files.wait_idle(bound); then take_done() once more
//
// With `Finish` void, a piece's end is all there is: `busy` holds until it has
// run, and nothing is taken. A piece may take `const std::atomic<bool>&
// stopping`, which is set when the owner goes: a long piece looks at it now
// and then and ends early.
//
// `busy` holds from the post until the finish is taken, so that what must
// wait for the result (keys pressed meanwhile) can tell. A piece that throws
// ends with the Finish that its poster's `failed` makes of the error's text
// (finished_or_failed), so that the failure is said; with `Finish` void it
// just ends. A piece for which no thread can be had (the system has none
// left, or no memory for its stack) ends the same way, with the thread
// library's error, unrun; the next post tries again. Dropped with work still
// waiting, the waiting
// pieces are dropped, the running one is told to stop and waited for at most
// JOB_STOP_WAIT (none after leave_running), and then ends on its own (it owns
// what it touches, and its thread is counted until it ends,
// util/counted_threads.hpp): a file it writes is written through a temporary
// file, so the old file stays whole when the program ends under it.
// Thread: posted to, polled and waited for on one thread (UI); the work runs
// on a thread of its own.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <type_traits>
#include <utility>
#include <vector>

#include "util/background_jobs.hpp"
#include "util/out_of_memory.hpp"
#include "util/time_limits.hpp"

namespace quill {

// What `work()` returns, or, when it throws, what `failed` makes of the
// error's text (caught_error_text: "out of memory" for a failed allocation).
// Should not even the failure be made (no memory left for its text), the
// result is default-made.
template <class Work, class Failed>
auto finished_or_failed(Work&& work, Failed&& failed) -> decltype(work()) {
    try {
        return work();
    } catch (...) {
        try {
            return failed(caught_error_text());
        } catch (...) {
            return {};
        }
    }
}

// What `failed` makes of `error`; default-made should not even that be made.
template <class Failed>
auto failure_made(Failed&& failed, const std::string& error) -> decltype(failed(error)) {
    try {
        return failed(error);
    } catch (...) {
        return {};
    }
}

template <class Finish>
class WorkBeside {
    static constexpr bool KEEPS_FINISHES = !std::is_void_v<Finish>;
    using Kept = std::conditional_t<KEEPS_FINISHES, Finish, char>;

public:
    // `stop_wait`: how long dropping waits for the running piece.
    explicit WorkBeside(std::chrono::milliseconds stop_wait = JOB_STOP_WAIT)
        : shared_(std::make_shared<Shared>()), jobs_(stop_wait) {}

    // Starts the thread for the work unless it runs; when no thread can be
    // had, the error's text (BackgroundJobs::start). post() starts it too:
    // this is for a poster that must know before it gives its work away.
    Status start() { return jobs_.start(); }

    // Queues `work`: a callable taking nothing or the stopping flag, that
    // returns a Finish; should it throw, `failed` (taking the error's text)
    // gives the Finish instead (finished_or_failed), and so it does when no
    // thread can be had for it.
    template <class Work, class Failed>
    void post(Work work, Failed failed) requires KEEPS_FINISHES {
        if (Status started = jobs_.start(); !started) {
            Finish finish = failure_made(failed, started.error());
            std::lock_guard lock(shared_->mutex);
            shared_->done.push_back(std::move(finish));
            ++posted_;
            shared_->ended.fetch_add(1, std::memory_order_release);
            shared_->changed.notify_all();
            return;
        }
        jobs_.post([shared = shared_, work = std::move(work),
                    failed = std::move(failed)](const std::atomic<bool>& stopping) mutable {
            Finish finish = finished_or_failed([&]() -> Finish { return run(work, stopping); }, failed);
            std::lock_guard lock(shared->mutex);
            shared->done.push_back(std::move(finish));
            shared->ended.fetch_add(1, std::memory_order_release);
            shared->changed.notify_all();
        });
        ++posted_;
    }

    // Queues `work`, a callable taking nothing or the stopping flag; should it
    // throw, it just ends, and so it does, unrun, when no thread can be had
    // for it (start() tells).
    template <class Work>
    void post(Work work) requires(!KEEPS_FINISHES) {
        if (!jobs_.start()) return;
        jobs_.post([shared = shared_, work = std::move(work)](const std::atomic<bool>& stopping) mutable {
            try {
                run(work, stopping);
            } catch (...) {
            }
            std::lock_guard lock(shared->mutex);
            shared->ended.fetch_add(1, std::memory_order_release);
            shared->changed.notify_all();
        });
        ++posted_;
    }

    // Posted work whose finish was not taken yet (with `Finish` void: that has
    // not ended yet).
    bool busy() const noexcept {
        if constexpr (KEEPS_FINISHES) return posted_ > taken_;
        else return !all_ended();
    }

    // Every piece posted has ended (its finish waits to be taken). Never waits.
    bool all_ended() const noexcept { return shared_->ended.load(std::memory_order_acquire) >= posted_; }

    // The finishes of the work done since the last call, oldest first.
    std::vector<Kept> take_done() requires KEEPS_FINISHES {
        std::vector<Kept> out;
        if (posted_ == taken_) return out;
        std::lock_guard lock(shared_->mutex);
        while (!shared_->done.empty()) {
            out.push_back(std::move(shared_->done.front()));
            shared_->done.pop_front();
        }
        taken_ += out.size();
        return out;
    }

    // Waits until all posted work has ended, at most `bound`; true when it has.
    bool wait_idle(std::chrono::milliseconds bound) const {
        std::unique_lock lock(shared_->mutex);
        return shared_->changed.wait_for(lock, bound, [&] { return all_ended(); });
    }

    // Dropped from now on, the owner does not wait for the running piece (one
    // that cannot stop and is no longer wanted).
    void leave_running() noexcept { jobs_.leave_running(); }

private:
    template <class Work>
    static decltype(auto) run(Work& work, const std::atomic<bool>& stopping) {
        if constexpr (std::is_invocable_v<Work&, const std::atomic<bool>&>) return work(stopping);
        else return work();
    }

    struct Shared {
        std::mutex mutex;
        std::condition_variable changed;
        std::deque<Kept> done;                // finishes not taken yet
        std::atomic<std::size_t> ended{0};    // pieces that have run
    };
    std::shared_ptr<Shared> shared_;
    std::size_t posted_ = 0;  // UI thread only
    std::size_t taken_ = 0;   // UI thread only
    BackgroundJobs jobs_;     // last, so that its thread is told to stop first
};

}  // namespace quill
