/*
 * Moves presets and kits between memory and their slot files. Loading finds the slot's path, reads
 * the text up to a size limit and parses it from the schema's blank record; saving writes the
 * record as pretty JSON, creates the folder and then replaces the file. The two record kinds share
 * the templates and save() below and differ only in type and path function. Failures come back as
 * values in Result or Status.
 */
#include "model/library_files.hpp"

#include "json/values.hpp"
#include "model/json_read.hpp"
#include "model/library_slots.hpp"
#include "model/preset_schemas.hpp"
#include "model/record_write.hpp"
#include "util/atomic_file.hpp"
#include "util/out_of_memory.hpp"
#include "util/text_file.hpp"

namespace quill {

namespace fs = std::filesystem;

namespace {

template <typename T>
Result<T> parse(std::string_view text) {
    json::Reader r(text);
    T value = Schema<T>::blank();
    // finish() has to succeed as well, so a complete record alone is not enough. The reader keeps
    // the error of whichever call failed.
    if (read_value(r, value) && r.finish()) return value;
    return Error{r.error_text()};
}

template <typename T>
Result<T> load(const fs::path& file) {
    // Reading and parsing both allocate, so the two run inside the same wrapper.
    return or_out_of_memory("", [&]() -> Result<T> {
        Result<std::string> text = read_text_file(file, MAX_RECORD_FILE_BYTES);
        if (!text) return Error{text.error()};
        return parse<T>(*text);
    });
}

Status save(const fs::path& folder, const fs::path& file, const std::string& text) {
    // The folder must exist before the file can be written in it; if that fails, its status is
    // returned and no write is tried.
    if (Status st = create_folders(folder); !st) return st;
    return write_file_atomic(file, text);
}

}  // namespace

std::string preset_to_json_pretty(const Preset& preset) { return json::write_text(preset, json::Form::Pretty); }
std::string kit_to_json_pretty(const Kit& kit) { return json::write_text(kit, json::Form::Pretty); }
Result<Preset> preset_from_json(std::string_view text) { return parse<Preset>(text); }
Result<Kit> kit_from_json(std::string_view text) { return parse<Kit>(text); }

Result<Preset> load_preset(const fs::path& folder, std::size_t slot) {
    return load<Preset>(preset_slot_path(folder, slot));
}

Status save_preset(const fs::path& folder, std::size_t slot, const Preset& preset) {
    return save(folder, preset_slot_path(folder, slot), preset_to_json_pretty(preset));
}

Status delete_preset(const fs::path& folder, std::size_t slot) { return remove_file(preset_slot_path(folder, slot)); }

Result<Kit> load_kit(const fs::path& folder, std::size_t slot) { return load<Kit>(kit_slot_path(folder, slot)); }

Status save_kit(const fs::path& folder, std::size_t slot, const Kit& kit) {
    return save(folder, kit_slot_path(folder, slot), kit_to_json_pretty(kit));
}

Status delete_kit(const fs::path& folder, std::size_t slot) { return remove_file(kit_slot_path(folder, slot)); }

}  // namespace quill
