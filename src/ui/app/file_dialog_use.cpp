// The file dialogs of the toolbar, shown beside the window: the frame polls
// for the answer and hands the chosen paths on; the window keeps drawing. The
// help's opener is watched the same way.
#include <utility>

#include "ui/app/app.hpp"

namespace quill {

void App::ask_for_files(const FileDialogRequest& request, FileDialogThen then) {
    if (!dialogs || closing || file_dialog_shown()) return;
    dialogs->show(request);
    file_dialog_then = std::move(then);
}

void App::follow_file_dialog() {
    if (!file_dialog_shown() || !dialogs) return;
    std::optional<FileDialogAnswer> answer = dialogs->poll();
    if (!answer) return;
    FileDialogThen then = std::move(file_dialog_then);
    file_dialog_then = nullptr;
    if (answer->error) set_status_message_owned(std::move(*answer->error));
    else if (!answer->paths.empty()) then(*this, std::move(answer->paths));
}

void App::follow_help_opener() {
    if (!help_opener) return;
    OpenerState state = help_opener();
    if (!state.settled) return;
    help_opener = nullptr;
    if (!state.failure.empty()) set_status_message_owned(std::move(state.failure));
}

}  // namespace quill
