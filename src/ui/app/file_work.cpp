// Project files read and written beside the interface: a worst-case project
// file is hundreds of megabytes, seconds of reading or writing. The work runs
// on a thread of its own, one piece after another in the order started; the
// frame that takes a piece over does what touches the App. The input that
// comes meanwhile waits (input_order.cpp) and acts after it. Work that
// throws ends with its operation's own failure, said like any other.
#include <algorithm>
#include <chrono>
#include <utility>

#include "ui/app/app.hpp"

namespace quill {

namespace {

// The finish of work started on the project of serial `serial`: it runs
// knowing which project it was started on.
App::FileFinish on_project(std::uint64_t serial, App::FileFinish finish) {
    if (!finish) return {};
    return [serial, finish = std::move(finish)](App& app) {
        app.finishing_serial = serial;
        finish(app);
        app.finishing_serial.reset();
    };
}

void take_finished(App& app) {
    for (App::FileFinish& finish : app.file_work.take_done())
        if (finish) finish(app);
}

}  // namespace

void App::start_file_work(std::function<FileFinish()> work, FileFailure failed) {
    const std::uint64_t serial = project_serial;
    auto done = [serial, work = std::move(work)]() -> FileFinish { return on_project(serial, work()); };
    auto fail = [serial, failed = std::move(failed)](const std::string& error) -> FileFinish {
        return on_project(serial, failed(error));
    };
    if (screenshot_run()) {
        // A screenshot shows the result of its command line at once.
        if (FileFinish finish = finished_or_failed(done, fail)) finish(*this);
        return;
    }
    file_work.post(std::move(done), std::move(fail));
}

bool App::finish_on_own_project() const noexcept { return !finishing_serial || *finishing_serial == project_serial; }

void App::follow_file_work() {
    if (file_work.busy()) take_finished(*this);
}

bool App::finish_file_work_now(std::chrono::milliseconds bound) {
    // Nothing waits for the user any more: a dialog still shown is closed.
    closing = true;
    if (file_dialog_shown()) {
        file_dialog_then = nullptr;
        if (dialogs) dialogs->close();
    }
    // Real time: the bound holds whatever the App's clock says.
    const auto end = std::chrono::steady_clock::now() + bound;
    bool done = true;
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
        if (file_work.busy() && !file_work.wait_idle(std::max(left, std::chrono::milliseconds(0)))) done = false;
        take_finished(*this);
        finish_slot_list_wait_now();
        if (!done || file_work.busy()) break;
        if (waiting_input.empty()) break;
        let_waiting_input_act();
    }
    waiting_input.clear();  // what could not act before the bound
    return done && !file_work.busy();
}

App::FileFinish App::status_finish(std::string text) {
    return [text = std::move(text)](App& app) { app.set_status_message_owned(text); };
}

App::FileFailure App::status_failure(std::string prefix) {
    return [prefix = std::move(prefix)](const std::string& error) { return status_finish(prefix + error); };
}

}  // namespace quill
