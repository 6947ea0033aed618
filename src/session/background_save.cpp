#include "session/background_save.hpp"

#include <span>
#include <utility>

#include "util/atomic_file.hpp"
#include "util/text_file.hpp"

namespace quill {

BackgroundSave::BackgroundSave(Session session, StorageFile others, std::string buffer)
    : shared_(std::make_shared<Shared>()) {
    thread_ = std::thread(run, shared_, std::move(session), std::move(others), std::move(buffer));
}

BackgroundSave::~BackgroundSave() {
    if (!thread_.joinable()) return;
    if (done()) {
        thread_.join();
        return;
    }
    // Unfinished: it may not replace the file any more; it ends on its own
    // and owns everything it still uses.
    abandon();
    thread_.detach();
}

bool BackgroundSave::done() const { return shared_->done.load(std::memory_order_acquire); }

bool BackgroundSave::wait_for(std::chrono::milliseconds bound) const {
    std::unique_lock lock(shared_->mutex);
    return shared_->finished.wait_for(lock, bound, [&] { return shared_->done.load(); });
}

void BackgroundSave::abandon() {
    std::lock_guard lock(shared_->mutex);
    shared_->abandoned = true;
}

BackgroundSave::Outcome BackgroundSave::take() {
    std::lock_guard lock(shared_->mutex);
    if (!shared_->done.load()) return {};
    return std::move(shared_->outcome);
}

namespace {

// The file's text written to a temporary file and on the disk; the rename is
// left to the caller. The wait for the disk comes before the caller takes the
// lock that the interface thread's polls take too.
Result<AtomicFileWriter> write_unnamed(const StorageFile& file) {
    if (Status st = create_folders(file.path().parent_path()); !st) return Error{st.error()};
    Result<AtomicFileWriter> out = AtomicFileWriter::replacing(file.path());
    if (!out) return out;
    const std::string json = file.to_json();
    if (Status st = out->write(std::as_bytes(std::span(json.data(), json.size()))); !st) return Error{st.error()};
    if (Status st = out->flush(); !st) return Error{st.error()};
    return out;
}

}  // namespace

void BackgroundSave::run(const std::shared_ptr<Shared>& shared, Session session, StorageFile file,
                         std::string buffer) {
    Project& project = session.project;
    if (project.current < project.patterns.size()) project.patterns.set(project.current, project.working_pattern());
    Outcome outcome;
    outcome.text = std::move(buffer);
    outcome.formatted = static_cast<bool>(write_session(session, outcome.text));
    { Session dropped = std::move(session); }  // the copy is freed here, not on the interface thread
    if (!outcome.formatted) outcome.text = {};
    if (outcome.formatted && file.aside_pending()) {
        // The damaged file is moved only while the save may still replace
        // it: a save made in its place after an abandon moves it itself.
        std::lock_guard lock(shared->mutex);
        if (shared->abandoned) {
            outcome.abandoned = true;
        } else if (Status aside = file.set_aside_if_pending(); !aside) {
            outcome.written = std::move(aside);  // nothing is written over it
        } else {
            outcome.aside_made = true;
            outcome.set_aside = file.set_aside();
        }
    }
    if (outcome.formatted && !outcome.abandoned && outcome.written) {
        file.set("session", outcome.text);
        Result<AtomicFileWriter> out = write_unnamed(file);
        if (!out) outcome.written = Error{out.error()};
        std::lock_guard lock(shared->mutex);
        if (out && shared->abandoned) outcome.abandoned = true;  // the temporary file goes with `out`
        else if (out) outcome.written = out->commit();
    }
    std::lock_guard lock(shared->mutex);
    shared->outcome = std::move(outcome);
    shared->done.store(true, std::memory_order_release);
    shared->finished.notify_all();
}

}  // namespace quill
