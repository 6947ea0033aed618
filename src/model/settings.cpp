/*
 * Converts the device settings to JSON and back through their schema and keeps them in the file at
 * settings_path(). Loading and the check for an unreadable file both go through
 * settings_from_json, so a text that load() turns down is also one that save() sets aside before
 * it writes.
 */
#include "model/settings.hpp"

#include "json/reader.hpp"
#include "model/json_read.hpp"
#include "json/values.hpp"
#include "model/folders.hpp"
#include "model/settings_schema.hpp"
#include "util/atomic_file.hpp"
#include "util/out_of_memory.hpp"
#include "util/text_file.hpp"
#include "util/unreadable_file.hpp"

namespace quill {

void write_value(json::ValueWriter& w, const Settings& settings) { write_record(w, settings); }

bool read_value(json::Reader& r, Settings& out) { return read_record(r, out); }

std::string settings_to_json_pretty(const Settings& settings) {
    return json::write_text(settings, json::Form::Pretty);
}

Result<Settings> settings_from_json(std::string_view text) {
    json::ReadResult<Settings> read = json::read_text<Settings>(text);
    if (!read.value) return Error{std::move(read.error)};
    return std::move(*read.value);
}

namespace {
bool reads_as_settings(std::string_view text) { return static_cast<bool>(settings_from_json(text)); }
}  // namespace

// The result is assigned only from a complete read, so an early return leaves the defaults
// untouched.
Settings Settings::load() {
    Settings settings;
    (void)ran_out_of_memory([&] {
        const Result<std::string> text = read_text_file(settings_path(), MAX_RECORD_FILE_BYTES);
        if (!text) return;
        if (Result<Settings> read = settings_from_json(*text)) settings = std::move(*read);
    });
    return settings;  // the defaults unless the file read
}

std::optional<std::string> Settings::unread() {
    return why_file_does_not_read(settings_path(), MAX_RECORD_FILE_BYTES, reads_as_settings);
}

Status Settings::save() const {
    const std::filesystem::path path = settings_path();
    // The order matters: the folder has to exist first, and the old file is dealt with before the
    // write replaces it.
    if (Status st = create_folders(path.parent_path()); !st) return st;
    // A file that does not read holds the user's settings all the same.
    if (Status st = set_aside_if_unreadable(path, MAX_RECORD_FILE_BYTES, reads_as_settings); !st) return st;
    return write_file_atomic(path, settings_to_json_pretty(*this));
}

// Each field is widened to 64 bits before its shift, as a shift by 40 would not fit an int. The
// defaults 65535, 31, 65535 and 15 give 0x0FFFFF1FFFFF.
std::uint64_t Settings::routing_masks() const noexcept {
    return std::uint64_t{main_trk} | std::uint64_t{main_oth} << 16 | std::uint64_t{fx_trk} << 24 |
           std::uint64_t{fx_oth} << 40;
}

std::uint32_t Settings::midi_send_flags() const noexcept {
    return (clock_send ? 1u : 0u) | (transport_send ? 2u : 0u);
}

}  // namespace quill
