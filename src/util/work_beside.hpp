// Work done beside the user interface, one piece after another, whose results
// the interface takes over in a later frame, in the order the work was posted.
// A piece of work runs on a thread of its own and returns what finishes it
// (a `Finish`, e.g. a function that the interface calls with its state); the
// frame takes the finishes of the pieces done and calls them.
//
//   WorkBeside<std::function<void(App&)>> files;
//   files.post([path] { auto read = load(path); return [read](App& app) { ... }; });
//   ... later frames: for (auto& finish : files.take_done()) finish(app);
//   ... at close:     files.wait_idle(bound); then take_done() once more
//
// `busy` holds from the post until the finish is taken, so that what must
// wait for the result (keys pressed meanwhile) can tell. A piece that throws
// gives a default-made Finish. Dropped with work still waiting, the waiting
// pieces are dropped and the running one ends on its own (it owns what it
// touches): a file it writes is written through a temporary file, so the
// old file stays whole when the program ends under it.
// Thread: posted to, polled and waited for on one thread (UI); the work runs
// on a thread of its own.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

#include "util/background_jobs.hpp"

namespace quill {

template <class Finish>
class WorkBeside {
public:
    using Work = std::function<Finish()>;

    WorkBeside() : shared_(std::make_shared<Shared>()) {}

    void post(Work work) {
        ++posted_;
        jobs_.post([shared = shared_, work = std::move(work)](const std::atomic<bool>&) {
            Finish finish{};
            try {
                finish = work();
            } catch (...) {
                finish = Finish{};
            }
            std::lock_guard lock(shared->mutex);
            shared->done.push_back(std::move(finish));
            shared->changed.notify_all();
        });
    }

    // Posted work whose finish was not taken yet.
    bool busy() const noexcept { return posted_ > 0; }

    // The finishes of the work done since the last call, oldest first.
    std::vector<Finish> take_done() {
        std::vector<Finish> out;
        if (posted_ == 0) return out;
        std::lock_guard lock(shared_->mutex);
        while (!shared_->done.empty()) {
            out.push_back(std::move(shared_->done.front()));
            shared_->done.pop_front();
        }
        posted_ -= out.size();
        return out;
    }

    // Waits until all posted work is done, at most `bound`; true when it is.
    bool wait_idle(std::chrono::milliseconds bound) const {
        std::unique_lock lock(shared_->mutex);
        return shared_->changed.wait_for(lock, bound, [&] { return shared_->done.size() >= posted_; });
    }

private:
    struct Shared {
        std::mutex mutex;
        std::condition_variable changed;
        std::deque<Finish> done;
    };
    std::shared_ptr<Shared> shared_;
    std::size_t posted_ = 0;  // UI thread only
    BackgroundJobs jobs_;     // last, so that its thread is told to stop first
};

}  // namespace quill
