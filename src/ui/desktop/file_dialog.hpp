// Open and save dialogs of the desktop, shown by zenity as a program beside
// the caller, which polls for the answer while its own window goes on.
#pragma once

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ui/desktop/spawn.hpp"

namespace quill::desktop {

// A named filter over file extensions (without the dot): {"Audio", {"wav", "flac"}}.
struct FileFilter {
    std::string name;
    std::vector<std::string> extensions;
};

struct FileDialogRequest {
    std::string title;
    std::vector<FileFilter> filters{};
    bool save = false;       // a save dialog (asks before replacing a file)
    bool multiple = false;   // an open dialog that takes several files
    std::filesystem::path initial{};  // the file or folder to start at (may be empty)
};

struct FileDialogResult {
    enum class Outcome { Chosen, Cancelled, Failed };
    Outcome outcome = Outcome::Cancelled;
    std::vector<std::filesystem::path> paths;  // Chosen: at least one
    std::string error;                         // Failed: for the status bar
};

// zenity's argument vector for the request (zenity first).
std::vector<std::string> zenity_arguments(const FileDialogRequest& request);

// What zenity's exit code and output mean: exit 0 with paths on its output
// chooses them (one a line; a line not starting with "/" continues the path
// before it, whose name held a line break), exit 1 cancels, anything else fails.
FileDialogResult read_zenity_result(int exit_code, std::string_view out, std::string_view err);

// One dialog shown beside the caller. A zenity that cannot be started gives
// its failure, with a text for the status bar, at the first poll.
// Thread: its owner's
class FileDialogProcess {
public:
    explicit FileDialogProcess(const FileDialogRequest& request);
    // The answer once the user has chosen or cancelled; nothing before.
    std::optional<FileDialogResult> poll();
    // Closes the dialog (SIGTERM, SIGKILL after `grace`); it answers nothing.
    void close(std::chrono::milliseconds grace);

private:
    std::optional<ChildProgram> child_;
    std::optional<FileDialogResult> failed_;
};

// Shows the dialog and waits for its answer at most `limit`; past that the
// dialog is closed and the answer is a failure.
FileDialogResult show_file_dialog(const FileDialogRequest& request, std::chrono::milliseconds limit);

}  // namespace quill::desktop
