// The toolbar's Save and Save as…, and FUNC + SETTINGS for a file that is no
// slot: the file is written beside the interface.
#include <system_error>

#include "model/folders.hpp"
#include "model/project_files.hpp"
#include "ui/app/app.hpp"

namespace quill {

namespace {

constexpr const char* NEW_PROJECT_FILE = "project.quillbeat.json";

}  // namespace

void App::save_project(bool save_as) {
    if (!save_as && project_path) {
        write_project_file(*project_path);
        return;
    }
    // Titled, and at the project's own file or else in the projects folder
    // (never the working folder the program was started in).
    FileDialogRequest request;
    request.kind = FileDialogRequest::Kind::Save;
    request.title = "Save the project as";
    request.filters = {FileFilter{"Quillbeat project", {"quillbeat.json", "json"}}};
    if (project_path && project_path->has_parent_path()) {
        request.folder = project_path->parent_path();
        request.file_name = project_path->filename().string();
    } else {
        std::error_code ec;
        std::filesystem::create_directories(projects_dir(), ec);  // a failure leaves the system's choice
        request.folder = projects_dir();
        request.file_name = NEW_PROJECT_FILE;
    }
    ask_for_files(request, [](App& app, std::vector<std::filesystem::path> chosen) {
        app.write_project_file(std::move(chosen.front()));
    });
}

void App::write_project_file(std::filesystem::path target) {
    project.store_pattern();
    // Written beside the interface, and beside the target, renamed over it:
    // a failed save leaves the old file whole. The folder is not created.
    FileFailure failed = status_failure("Save failed: ");
    start_file_work(
        [target = std::move(target), copy = std::make_shared<const Project>(project), failed]() -> FileFinish {
            const Status written = replace_project_file(target, *copy);
            if (!written) return failed(written.error());
            return [target, copy](App& app) {
                app.set_status_message("Saved " + target.string());
                // Another project opened meanwhile keeps its own path.
                if (!app.finish_on_own_project()) return;
                app.project_path = target;
                app.saved_project = *copy;
            };
        },
        failed);
}

}  // namespace quill
