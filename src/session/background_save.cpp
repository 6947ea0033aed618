#include "session/background_save.hpp"

#include <span>
#include <utility>

#include "util/atomic_file.hpp"
#include "util/text_file.hpp"

namespace quill {

BackgroundSave::BackgroundSave(Session session, StorageFile others, std::string buffer)
    : shared_(std::make_shared<Shared>()) {
    auto input = std::make_shared<Input>(Input{std::move(session), std::move(others), std::move(buffer)});
    work_.post([shared = shared_, input = std::move(input)] { return run(*shared, *input); },
               [](const std::string& error) {
                   Outcome outcome;
                   outcome.failed = error;
                   return outcome;
               });
}

BackgroundSave::~BackgroundSave() {
    if (done()) return;
    // Unfinished: it may not replace the file any more; it ends on its own
    // and owns everything it still uses.
    abandon();
    work_.leave_running();
}

bool BackgroundSave::done() const { return work_.all_ended(); }

bool BackgroundSave::wait_for(std::chrono::milliseconds bound) const { return work_.wait_idle(bound); }

std::optional<BackgroundSave::MovedAside> BackgroundSave::abandon() {
    std::lock_guard lock(shared_->mutex);
    shared_->abandoned = true;
    return shared_->moved_aside;
}

BackgroundSave::Outcome BackgroundSave::take() {
    std::vector<Outcome> done = work_.take_done();
    if (done.empty()) return {};
    Outcome outcome = std::move(done.front());
    if (outcome.failed) {
        // It may have moved the damaged file aside before the error.
        std::lock_guard lock(shared_->mutex);
        if (shared_->moved_aside) {
            outcome.aside_made = true;
            outcome.set_aside = shared_->moved_aside->to;
        }
    }
    return outcome;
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

BackgroundSave::Outcome BackgroundSave::run(Shared& shared, Input& input) {
    StorageFile& file = input.file;
    Project& project = input.session.project;
    if (project.current < project.patterns.size()) project.patterns.set(project.current, project.working_pattern());
    Outcome outcome;
    outcome.text = std::move(input.buffer);
    outcome.formatted = static_cast<bool>(write_session(input.session, outcome.text));
    { Session dropped = std::move(input.session); }  // the copy is freed here, not on the interface thread
    if (!outcome.formatted) outcome.text = {};
    if (outcome.formatted && file.aside_pending()) {
        // The damaged file is moved only while the save may still replace
        // it: a save made in its place after an abandon moves it itself.
        std::lock_guard lock(shared.mutex);
        if (shared.abandoned) {
            outcome.abandoned = true;
        } else if (Status aside = file.set_aside_if_pending(); !aside) {
            outcome.written = std::move(aside);  // nothing is written over it
        } else {
            outcome.aside_made = true;
            outcome.set_aside = file.set_aside();
            shared.moved_aside = MovedAside{outcome.set_aside};
        }
    }
    if (outcome.formatted && !outcome.abandoned && outcome.written) {
        file.set("session", outcome.text);
        Result<AtomicFileWriter> out = write_unnamed(file);
        if (!out) outcome.written = Error{out.error()};
        std::lock_guard lock(shared.mutex);
        if (out && shared.abandoned) outcome.abandoned = true;  // the temporary file goes with `out`
        else if (out) outcome.written = out->commit();
    }
    return outcome;
}

}  // namespace quill
