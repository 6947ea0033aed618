#include "ui/session_store/session_saver.hpp"

#include <algorithm>
#include <chrono>
#include <string>

#include <fmt/format.h>

#include "session/session.hpp"
#include "ui/session_store/file_storage.hpp"
#include "util/out_of_memory.hpp"
#include "util/utf8.hpp"

namespace quill {

std::string path_left_out_text(const std::filesystem::path& path) {
    return fmt::format("Session saved without its project file: the path {} is not UTF-8 (Save as\u2026 under a "
                       "UTF-8 name links them again)",
                       utf8_lossy(path.native()));
}

SessionSaver::SessionSaver(App& app, SaveWay way) : app_(app), way_(way), last_save_(app.now()) {}

SessionSaver::~SessionSaver() = default;  // a save still under way is abandoned

bool SessionSaver::tick(SteadyTime now) {
    if (closed_) return false;
    if (under_way_ && under_way_->done()) take_over();
    if (now - last_save_ < AUTO_SAVE_INTERVAL || under_way_) return false;
    last_save_ = now;
    if (way_ == SaveWay::Beside) start_beside();
    else tell(save(), path_left_out());
    return true;
}

SessionSaver::Closed SessionSaver::close() {
    if (closed_) return {};
    closed_ = true;
    // Project files written beside the interface are complete first, and
    // what they change (the project's file) is in the session. Both waits
    // together take at most CLOSE_WAIT.
    const auto until = std::chrono::steady_clock::now() + CLOSE_WAIT;
    (void)app_.finish_file_work_now(CLOSE_WAIT);
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - std::chrono::steady_clock::now());
    if (!finish(std::max(left, std::chrono::milliseconds(0)))) {
        // Abandoned: the save below replaces the file. A damaged file the
        // abandoned save moved aside already is not moved again.
        auto* storage = dynamic_cast<FileStorage*>(app_.storage.get());
        if (std::optional<BackgroundSave::MovedAside> moved = under_way_->abandon(); moved && storage)
            storage->aside_made(std::move(moved->to));
        under_way_.reset();
    }
    Closed closed;
    const std::optional<std::filesystem::path> left_out = path_left_out();
    closed.saved = save();
    if (closed.saved && left_out) closed.path_left_out = path_left_out_text(*left_out);
    return closed;
}

bool SessionSaver::finish(std::chrono::milliseconds bound) {
    if (!under_way_) return true;
    if (!under_way_->wait_for(bound)) return false;
    take_over();
    return true;
}

Status SessionSaver::save() {
    if (!app_.storage) return {};
    try {
        return app_.save(*app_.storage);
    } catch (...) {
        return Error{caught_error_text()};
    }
}

std::optional<std::filesystem::path> SessionSaver::path_left_out() const {
    // A run that saves nothing leaves nothing out.
    if (!app_.storage || app_.screenshot_run() || app_.session_path()) return std::nullopt;
    return app_.project_path;
}

void SessionSaver::start_beside() {
    auto* storage = dynamic_cast<FileStorage*>(app_.storage.get());
    if (!storage || app_.screenshot_run()) {
        tell(save(), path_left_out());
        return;
    }
    try {
        app_.store_flags(*storage);
        under_way_left_out_ = path_left_out();
        under_way_ = std::make_unique<BackgroundSave>(Session{app_.project, app_.session_path(), app_.track, app_.page},
                                                      storage->file().copy_without("session"), std::move(spare_));
        spare_ = {};
    } catch (...) {
        // The copies made on this thread found no memory.
        tell(Error{caught_error_text()});
    }
}

void SessionSaver::take_over() {
    BackgroundSave::Outcome outcome = under_way_->take();
    under_way_.reset();
    auto* storage = dynamic_cast<FileStorage*>(app_.storage.get());
    if (storage && outcome.aside_made) storage->aside_made(std::move(outcome.set_aside));
    // A save that threw, or that no thread could run, is said, and not made
    // again in place (on this thread it would meet the same error); the next
    // one comes as usual.
    if (outcome.failed) {
        tell(Error{*outcome.failed});
        return;
    }
    if (!storage) return;
    // A session that cannot be written as text keeps its old text; the save
    // in place writes the file with it and the flags.
    if (!outcome.formatted) {
        tell(save(), path_left_out());
        return;
    }
    // The storage takes the new text also when its file was not written:
    // the next save writes it.
    spare_ = storage->take("session", std::move(outcome.text));
    tell(outcome.written, under_way_left_out_);
}

void SessionSaver::tell(const Status& saved, const std::optional<std::filesystem::path>& left_out) {
    if (saved) {
        failing_ = false;
        if (!left_out) {
            told_left_out_.reset();
            return;
        }
        if (left_out == told_left_out_) return;
        try {
            app_.set_status_message_owned(path_left_out_text(*left_out));
            told_left_out_ = left_out;
        } catch (...) {
            // No memory for the message: the next save says it.
        }
        return;
    }
    if (failing_) return;
    try {
        app_.set_status_message_owned(std::string(SESSION_NOT_SAVED) + saved.error());
        failing_ = true;
    } catch (...) {
        // No memory even for the message: the next failure says it.
    }
}

}  // namespace quill
