// YES on the naming screen for the samples browser's targets: RENAME of a
// +Rivur file and CREATE FOLDER. Nothing existing is ever written over.
#include <filesystem>
#include <string>
#include <system_error>
#include <variant>

#include <fmt/format.h>

#include "ui/app/app.hpp"
#include "ui/samples/samples.hpp"
#include "util/rename_no_replace.hpp"

namespace quill {

namespace fs = std::filesystem;

namespace {

bool exists_at(const fs::path& path) {
    std::error_code ec;
    return fs::exists(fs::symlink_status(path, ec));
}

// The new path of a file renamed to `name`: the same folder, the typed name
// and the old extension as it was.
fs::path renamed_path(const fs::path& old_path, const std::string& name) {
    const std::string file = old_path.filename().native();
    const std::size_t dot = file.rfind('.');
    std::string new_file = name;
    if (dot != std::string::npos && dot > 0) new_file += file.substr(dot);
    return old_path.parent_path() / new_file;
}

void back_to_browser(App& app) {
    app.samples_browser.refresh();
    app.screen = Screen::Samples;
}

}  // namespace

void rename_sample_file(App& app) {
    const auto* target = std::get_if<name_target::RenameFile>(&app.name_target);
    if (!target) return;
    const std::string name = naming_text(app.name_buffer);
    if (name.empty()) {
        app.set_status_message("The name is empty");
        return;
    }
    const fs::path old_path = target->path;
    app.name_target = name_target::SampleName{};
    const fs::path new_path = renamed_path(old_path, name);
    if (exists_at(new_path) || rename_no_replace(old_path, new_path)) {
        app.set_status_message_owned(fmt::format("Cannot rename to {}", name));
    } else {
        app.repoint_pool_samples(old_path.native(), new_path.native(), name);
        app.samples_browser.drive_selection.clear();
        app.set_status_message_owned(fmt::format("Renamed to {}", name));
    }
    back_to_browser(app);
}

void make_sample_folder(App& app) {
    if (!std::holds_alternative<name_target::NewFolder>(app.name_target)) return;
    const std::string name = naming_text(app.name_buffer);
    if (name.empty()) {
        app.set_status_message("The name is empty");
        return;
    }
    app.name_target = name_target::SampleName{};
    SamplesBrowser& b = app.samples_browser;
    const fs::path parent = b.current_folder();
    const fs::path folder = parent / name;
    std::error_code ec;
    bool made = false;
    if (!exists_at(folder)) {
        fs::create_directories(parent, ec);
        // create_directory answers false for a folder that came meanwhile.
        made = !ec && fs::create_directory(folder, ec) && !ec;
    }
    if (made) {
        b.folder.push_back(name);
        b.list_cursor = 0;
    } else {
        app.set_status_message_owned(fmt::format("Cannot make the folder {}", name));
    }
    back_to_browser(app);
}

}  // namespace quill
