// Project files read and written beside the interface: a worst-case project
// file is hundreds of megabytes, seconds of reading or writing. The work runs
// on a thread of its own, one piece after another in the order started; the
// frame that takes a piece over does what touches the App. The SETTINGS keys
// and knob turns pressed meanwhile are held back and act in order after the
// last piece.
#include <utility>

#include "ui/app/app.hpp"
#include "ui/settings_menu/settings_internal.hpp"

namespace quill {

void App::start_file_work(std::function<FileFinish()> work) {
    if (screenshot_run()) {
        // A screenshot shows the result of its command line at once.
        if (FileFinish finish = work()) finish(*this);
        return;
    }
    file_work.post(std::move(work));
}

namespace {

void take_finished(App& app) {
    for (App::FileFinish& finish : app.file_work.take_done())
        if (finish) finish(app);
}

}  // namespace

void App::follow_file_work() {
    if (!file_work.busy()) return;
    take_finished(*this);
    if (file_work.busy()) return;
    // Inputs that start work of their own are held again, after it.
    std::vector<SlotListWait::HeldInput> held = std::move(file_work_held);
    file_work_held.clear();
    settings_detail::replay_held(*this, held);
}

bool App::finish_file_work_now(std::chrono::milliseconds bound) {
    const bool done = file_work.wait_idle(bound);
    take_finished(*this);
    file_work_held.clear();  // nothing new starts at close
    return done;
}

App::FileFinish App::status_finish(std::string text) {
    return [text = std::move(text)](App& app) { app.set_status_message_owned(text); };
}

}  // namespace quill
