// The toolbar's Save and Save as…, and FUNC + SETTINGS for a file that is no
// slot: the file is written beside the interface.
#include "ui/app/app.hpp"
#include "util/atomic_file.hpp"

namespace quill {

void App::save_project(bool save_as) {
    std::filesystem::path target;
    if (save_as || !project_path) {
        if (!dialogs) return;
        FileDialogRequest request;
        request.filters = {FileFilter{"Quillbeat project", {"quillbeat.json", "json"}}};
        request.file_name = "project.quillbeat.json";
        auto chosen = dialogs->save_file(request);
        if (!chosen) return;
        target = std::move(*chosen);
    } else {
        target = *project_path;
    }
    project.store_pattern();
    // Written beside the interface, and beside the target, renamed over it:
    // a failed save leaves the old file whole. The folder is not created.
    start_file_work([target = std::move(target), copy = project]() -> FileFinish {
        const Status written = write_file_atomic(target, copy.to_json_pretty());
        return [target, written](App& app) {
            if (!written) {
                app.set_status_message("Save failed: " + written.error());
                return;
            }
            app.set_status_message("Saved " + target.string());
            // Another project opened meanwhile keeps its own path.
            if (app.finish_on_own_project()) app.project_path = target;
        };
    });
}

}  // namespace quill
