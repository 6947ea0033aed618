// The newest-wins form of work beside the user interface (util/work_beside.hpp):
// only the newest request counts. A request started later supersedes the
// earlier ones, whose work is skipped when it has not begun and whose result
// is never handed over. The work runs on a thread of the job's own, and
// dropping the job waits for it as dropping a WorkBeside does.
//
//   NewestJob<SharedSample> decode;
//   decode.start([path] { return load(path); },      // on the owner's thread
//                [](const std::string&) { return SharedSample{}; });
//   if (auto done = decode.take()) use(*done);       // in a later frame
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <utility>

#include "util/work_beside.hpp"

namespace quill {

template <class T>
class NewestJob {
public:
    NewestJob() = default;
    NewestJob(const NewestJob&) = delete;
    NewestJob& operator=(const NewestJob&) = delete;

    // Runs `work` on the job's thread unless a newer request comes first;
    // should it throw, the result is what `failed` makes of the error's text
    // (finished_or_failed), and so it is when no thread can be had for it.
    // Thread: the owner's
    void start(std::function<T()> work, std::function<T(const std::string&)> failed) {
        std::uint64_t serial = 0;
        {
            std::lock_guard lock(shared_->mutex);
            serial = ++shared_->newest;
            shared_->result.reset();
        }
        if (Status started = work_.start(); !started) {
            T value = failure_made(failed, started.error());
            std::lock_guard lock(shared_->mutex);
            shared_->result.emplace(std::move(value));
            pending_ = true;
            return;
        }
        work_.post([shared = shared_, serial, work = std::move(work),
                    failed = std::move(failed)](const std::atomic<bool>& stopping) {
            if (stopping.load() || !shared->is_newest(serial)) return;
            T value = finished_or_failed(work, failed);
            // A superseded value is freed here once the lock is given up.
            std::lock_guard lock(shared->mutex);
            if (shared->newest == serial) shared->result.emplace(std::move(value));
        });
        pending_ = true;
    }

    // Supersedes the request that waits or runs.
    // Thread: the owner's
    void cancel() {
        if (!pending_) return;
        std::optional<T> dropped;
        {
            std::lock_guard lock(shared_->mutex);
            ++shared_->newest;
            dropped = std::move(shared_->result);
            shared_->result.reset();
        }
        pending_ = false;
    }

    // The newest request's result once its work is done; then nothing waits.
    // Thread: the owner's
    std::optional<T> take() {
        if (!pending_) return std::nullopt;
        std::optional<T> out;
        {
            std::lock_guard lock(shared_->mutex);
            out = std::move(shared_->result);
            shared_->result.reset();
        }
        if (out) pending_ = false;
        return out;
    }

    // A request was started and neither taken nor cancelled.
    bool pending() const noexcept { return pending_; }

    // Waits until the work of every request (superseded ones too) has ended,
    // at most `bound`; true when it has. What it gave is taken with take().
    // Thread: the owner's
    bool wait_idle(std::chrono::milliseconds bound) const { return work_.wait_idle(bound); }

private:
    struct Shared {
        std::mutex mutex;
        std::uint64_t newest = 0;
        std::optional<T> result;
        bool is_newest(std::uint64_t serial) {
            std::lock_guard lock(mutex);
            return newest == serial;
        }
    };
    std::shared_ptr<Shared> shared_ = std::make_shared<Shared>();
    bool pending_ = false;
    WorkBeside<void> work_;  // last, so that its thread is told to stop first
};

}  // namespace quill
