#include "model/project_slots.hpp"

#include "model/folders.hpp"
#include "model/plain_number.hpp"

#include <cstdio>
#include <vector>

namespace quill {

namespace fs = std::filesystem;

namespace {

// The parts of a path as a path comparison sees them: the root, then every
// non-empty part; "." counts only as the first part of a relative path.
std::vector<std::string> path_parts(const std::string& text) {
    std::vector<std::string> parts;
    std::size_t i = 0;
    if (!text.empty() && text[0] == '/') {
        parts.emplace_back("/");
        i = 1;
    }
    while (i <= text.size()) {
        std::size_t next = text.find('/', i);
        if (next == std::string::npos) next = text.size();
        std::string part = text.substr(i, next - i);
        const bool leading_dot = part == "." && parts.empty();
        if (!part.empty() && (part != "." || leading_dot)) parts.push_back(std::move(part));
        i = next + 1;
    }
    return parts;
}

}  // namespace

std::string project_slot_file_name(std::size_t slot) {
    char number[24];
    std::snprintf(number, sizeof number, "%03llu", static_cast<unsigned long long>(slot) + 1);
    return number + std::string(PROJECT_FILE_SUFFIX);
}

fs::path project_slot_path(std::size_t slot) { return projects_dir() / project_slot_file_name(slot); }

std::optional<std::size_t> project_slot_of_path(const fs::path& path) {
    std::vector<std::string> parts = path_parts(path.native());
    if (parts.empty() || parts.back() == "/" || parts.back() == "." || parts.back() == "..") return std::nullopt;
    const std::string name = std::move(parts.back());
    parts.pop_back();
    if (parts != path_parts(projects_dir().native())) return std::nullopt;

    // Letters are compared byte for byte; only ASCII digits and "+" may stand
    // before the suffix, so a name that is not UTF-8 fails the number test.
    const std::string_view view(name);
    if (view.size() <= PROJECT_FILE_SUFFIX.size() || !view.ends_with(PROJECT_FILE_SUFFIX)) return std::nullopt;
    const auto number = parse_plain_unsigned(view.substr(0, view.size() - PROJECT_FILE_SUFFIX.size()));
    if (!number || *number < 1 || *number > PROJECT_SLOT_COUNT) return std::nullopt;
    return static_cast<std::size_t>(*number - 1);
}

bool project_slot_is_free(std::size_t slot) { return project_file_is_absent(project_slot_path(slot)); }

bool project_file_is_absent(const fs::path& path) {
    std::error_code ec;
    const fs::file_status status = fs::symlink_status(path, ec);
    return status.type() == fs::file_type::not_found;
}

}  // namespace quill
