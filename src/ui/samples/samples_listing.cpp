// The +Rivur listing of the samples browser: the open folder's sub-folders and
// sample files in their order, and the labels of sample slots.
#include <algorithm>
#include <array>
#include <filesystem>
#include <limits>
#include <string_view>
#include <system_error>
#include <utility>
#include <vector>

#include <fmt/format.h>

#include "cli/unicode_text.hpp"
#include "model/folders.hpp"
#include "model/plain_number.hpp"
#include "ui/app/menu_state.hpp"
#include "ui/samples/samples.hpp"
#include "util/utf8.hpp"

namespace quill {

namespace fs = std::filesystem;

namespace {

constexpr std::string_view INCOMING_FOLDER = "incoming";
constexpr std::array<std::string_view, 6> SAMPLE_EXTENSIONS{"wav", "aif", "aiff", "flac", "mp3", "ogg"};

// A row with its sort key, computed once.
struct FolderEntry {
    std::uint32_t number;
    std::string lower;
    sample_row::Folder row;
};

struct FileEntry {
    std::string lower;
    sample_row::File row;
};

// The number before the first '-' of a folder name; the largest number when
// there is none that reads.
std::uint32_t folder_number(std::string_view name) {
    return parse_plain_unsigned<std::uint32_t>(name.substr(0, name.find('-')))
        .value_or(std::numeric_limits<std::uint32_t>::max());
}

bool is_sample_extension(std::string_view ext) {
    return std::any_of(SAMPLE_EXTENSIONS.begin(), SAMPLE_EXTENSIONS.end(),
                       [&](std::string_view e) { return equals_ignore_ascii_case(e, ext); });
}

// The text before the last '.' of a sample file's name (the name as text:
// its bytes that are not UTF-8 read as U+FFFD, which no extension holds), or
// none when the name is not one of a sample file.
std::optional<std::string_view> sample_stem(std::string_view name) {
    if (name.empty() || name == "..") return std::nullopt;
    const std::size_t dot = name.rfind('.');
    if (dot == std::string_view::npos || dot == 0) return std::nullopt;
    if (!is_sample_extension(name.substr(dot + 1))) return std::nullopt;
    return name.substr(0, dot);
}

}  // namespace

std::string sample_slot_label(std::uint64_t slot) {
    if (slot == 0) return "A000";
    const std::uint64_t bank = std::min<std::uint64_t>((slot - 1) / RAM_BANK_SLOTS, RAM_BANK_COUNT - 1);
    return fmt::format("{}{:03}", static_cast<char>('A' + bank), slot - RAM_BANK_SLOTS * bank);
}

fs::path SamplesBrowser::current_folder() const {
    fs::path path = drive_root();
    for (const std::string& name : folder) path /= name;
    return path;
}

bool SamplesBrowser::inside_factory() const noexcept { return !folder.empty() && folder.front() == FACTORY_FOLDER; }

void SamplesBrowser::refresh() {
    const bool root = folder.empty();
    const bool factory = inside_factory();
    std::error_code ec;
    if (root) fs::create_directories(drive_root() / INCOMING_FOLDER, ec);

    // The reference prefix of the files of a FACTORY folder.
    std::string factory_prefix(FACTORY_PREFIX);
    if (factory)
        for (std::size_t i = 1; i < folder.size(); ++i) factory_prefix += folder[i] + "/";

    std::vector<FolderEntry> folders;
    std::vector<FileEntry> files;
    const fs::path dir = current_folder();
    fs::directory_iterator it(dir, ec);
    for (; !ec && it != fs::directory_iterator(); it.increment(ec)) {
        const fs::directory_entry& entry = *it;
        const std::string native = entry.path().filename().native();
        std::error_code type_error;
        const bool is_folder = entry.is_directory(type_error);  // a link to a folder counts as one
        if (type_error) continue;
        if (is_folder) {
            if (root && (native == KITS_FOLDER || native == PRESETS_FOLDER || native == FACTORY_FOLDER)) continue;
            std::string name = utf8_lossy(native);
            folders.push_back({folder_number(name), to_lower_unicode(name), {std::move(name), factory, native}});
            continue;
        }
        const std::string text = utf8_lossy(native);
        const std::optional<std::string_view> stem = sample_stem(text);
        if (!stem) continue;
        std::string path = factory ? factory_prefix + native.substr(0, native.rfind('.')) : entry.path().native();
        files.push_back({to_lower_unicode(*stem), {std::string(*stem), std::move(path)}});
    }

    std::stable_sort(folders.begin(), folders.end(), [](const FolderEntry& a, const FolderEntry& b) {
        if (a.number != b.number) return a.number < b.number;
        return a.lower < b.lower;
    });
    std::stable_sort(files.begin(), files.end(), [](const FileEntry& a, const FileEntry& b) { return a.lower < b.lower; });

    std::vector<SampleRow> listed;
    listed.reserve(folders.size() + files.size() + 1);
    if (root) listed.emplace_back(sample_row::Folder{std::string(FACTORY_FOLDER), true, std::string(FACTORY_FOLDER)});
    for (FolderEntry& f : folders) listed.emplace_back(std::move(f.row));
    for (FileEntry& f : files) listed.emplace_back(std::move(f.row));
    rows = std::move(listed);
    list_cursor = rows.empty() ? 0 : std::min<std::uint64_t>(list_cursor, rows.size() - 1);
}

}  // namespace quill
