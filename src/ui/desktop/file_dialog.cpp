/*
 * Turns a dialog request into a zenity command line, runs it as a child program and turns its exit
 * code and output into a result. FileDialogProcess holds either the running child or a start
 * failure, and its poll() hands over whichever answer comes, once. show_file_dialog drives the
 * same object in a loop for callers that can block.
 */
#include "ui/desktop/file_dialog.hpp"

#include <cctype>
#include <thread>
#include <utility>

namespace quill::desktop {

namespace {

std::string upper(std::string s) {
    for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

// "NAME | *.ext *.EXT ...": both cases, as the dialogs of other desktops match
// extensions without regard to case.
std::string filter_argument(const FileFilter& f) {
    std::string arg = "--file-filter=" + f.name + " |";
    for (const auto& ext : f.extensions) {
        arg += " *." + ext;
        // "wav" gives " *.wav *.WAV"; an extension that upper() leaves unchanged, such as "WAV",
        // is added once.
        if (upper(ext) != ext) arg += " *." + upper(ext);
    }
    return arg;
}

std::string first_line(std::string_view text) {
    const auto end = text.find('\n');
    // Without a line break `end` is npos, and substr then takes the whole text.
    return std::string(text.substr(0, end));
}

}  // namespace

std::vector<std::string> zenity_arguments(const FileDialogRequest& request) {
    std::vector<std::string> args{"zenity", "--file-selection", "--title=" + request.title};
    // `save` wins: `multiple` is ignored when both are set.
    if (request.save) {
        args.emplace_back("--save");
        args.emplace_back("--confirm-overwrite");
    } else if (request.multiple) {
        args.emplace_back("--multiple");
        // A line break between paths is what read_zenity_result splits on.
        args.emplace_back("--separator=\n");
    }
    if (!request.initial.empty()) args.push_back("--filename=" + request.initial.string());
    for (const auto& f : request.filters) args.push_back(filter_argument(f));
    return args;
}

FileDialogResult read_zenity_result(int exit_code, std::string_view out, std::string_view err) {
    FileDialogResult r;
    if (exit_code == 1) return r;  // cancelled
    if (exit_code != 0) {
        r.outcome = FileDialogResult::Outcome::Failed;
        r.error = "The file dialog failed (zenity exit " + std::to_string(exit_code) + ")";
        if (const auto line = first_line(err); !line.empty()) r.error += ": " + line;
        return r;
    }
    // Only one line break goes, the one that ends the output; a further one belongs to the last
    // file's name.
    if (!out.empty() && out.back() == '\n') out.remove_suffix(1);
    for (std::size_t start = 0; !out.empty();) {
        const auto newline = out.find('\n', start);
        const auto end = newline == std::string_view::npos ? out.size() : newline;
        const std::string_view line = out.substr(start, end - start);
        // "/a/x\ny.wav\n/b.wav" gives two paths: "y.wav" lacks the leading "/" and is joined back
        // to "/a/x", while "/b.wav" starts a new one. An empty line before the first path is
        // skipped.
        if (!r.paths.empty() && (line.empty() || line.front() != '/'))
            r.paths.back() += "\n" + std::string(line);
        else if (!line.empty())
            r.paths.emplace_back(std::string(line));
        if (newline == std::string_view::npos) break;
        start = newline + 1;
    }
    // The outcome starts as Cancelled, so exit 0 without a path counts as a cancel.
    if (!r.paths.empty()) r.outcome = FileDialogResult::Outcome::Chosen;
    return r;
}

FileDialogProcess::FileDialogProcess(const FileDialogRequest& request) : child_(zenity_arguments(request)) {
    if (child_->running()) return;
    FileDialogResult r;
    r.outcome = FileDialogResult::Outcome::Failed;
    r.error = "Cannot show the file dialog: zenity could not be started (" + child_->start_error() + ")";
    failed_ = std::move(r);
    // With no child left, poll() returns nothing once the failure has been taken.
    child_.reset();
}

std::optional<FileDialogResult> FileDialogProcess::poll() {
    if (failed_) return std::exchange(failed_, std::nullopt);
    if (!child_) return std::nullopt;
    const std::optional<ProgramOutput> ended = child_->poll();
    if (!ended) return std::nullopt;
    child_.reset();
    return read_zenity_result(ended->exit_code, ended->out, ended->err);
}

void FileDialogProcess::close(std::chrono::milliseconds grace) {
    failed_.reset();
    if (child_) child_->stop(grace);
    child_.reset();
}

FileDialogResult show_file_dialog(const FileDialogRequest& request, std::chrono::milliseconds limit) {
    FileDialogProcess dialog(request);
    const auto until = std::chrono::steady_clock::now() + limit;
    for (;;) {
        if (std::optional<FileDialogResult> answer = dialog.poll()) return std::move(*answer);
        // Tested after the poll, so even a limit of 0 polls once.
        if (std::chrono::steady_clock::now() >= until) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    // No grace: SIGKILL follows SIGTERM at once unless zenity has already ended.
    dialog.close(std::chrono::milliseconds(0));
    FileDialogResult r;
    r.outcome = FileDialogResult::Outcome::Failed;
    r.error = "The file dialog did not answer in time";
    return r;
}

}  // namespace quill::desktop
