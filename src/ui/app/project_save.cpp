// The toolbar's Save and Save as…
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
    // Written beside the target and renamed over it: a failed save leaves the
    // old file whole. The folder is not created.
    const Status written = write_file_atomic(target, project.to_json_pretty());
    if (!written) {
        set_status_message("Save failed: " + written.error());
        return;
    }
    set_status_message("Saved " + target.string());
    project_path = std::move(target);
}

}  // namespace quill
