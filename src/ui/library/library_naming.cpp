// YES and NO on the naming screen for the library's targets: saving a kit,
// naming a preset before its tags, renaming a slot, the search text.
#include <fmt/format.h>

#include "cli/unicode_text.hpp"
#include "model/folders.hpp"
#include "model/library_files.hpp"
#include "model/library_slots.hpp"
#include "ui/app/app.hpp"
#include "ui/library/library.hpp"
#include "ui/library/library_internal.hpp"
#include "util/utf8.hpp"

namespace quill {

namespace {

// Fills the shared name buffer for a text entry and, on YES, turns it back into trimmed UTF-8 and
// acts on the target held in name_target. That means setting the search text, saving a kit,
// handing a preset's name on to the tag editor, or renaming a kit, preset or pool entry.
// start_naming sets up the buffer, target and screen that confirm_name later reads. A finished
// target falls back to SampleName, while a failed kit save, or an empty name for a save or rename,
// keeps the target for another try.
bool is_scalar_value(char32_t c) { return c <= 0x10FFFF && (c < 0xD800 || c > 0xDFFF); }

// The tags of the preset listed in slot `slot`, none when it has no entry.
std::vector<std::string> listed_tags(const LibraryState& lib, std::uint64_t slot) {
    const Preset* preset = find_entry(lib.preset_entries, slot);
    return preset ? preset->tags : std::vector<std::string>{};
}

// Reads a slot's file, gives it the name and writes it back.
template <class Entry>
Status rename_file(const std::filesystem::path& folder, std::uint64_t slot, const std::string& name,
                   Result<Entry> (*load)(const std::filesystem::path&, std::size_t),
                   Status (*save)(const std::filesystem::path&, std::size_t, const Entry&)) {
    Result<Entry> entry = load(folder, slot);
    // A file that cannot be loaded is left as it is, since nothing is written after this return.
    if (!entry) return Error{entry.error()};
    entry->name = name;
    return save(folder, slot, *entry);
}

}  // namespace

void start_naming(App& app, NameTarget target, std::string_view text) {
    NameBuffer& buffer = app.name_buffer;
    buffer = NameBuffer{};
    for (std::size_t pos = 0; pos < text.size() && buffer.chars.size() < NAME_LIMIT;) {
        // NAME_LIMIT counts characters, not bytes. Where no character can be decoded (len 0), one
        // replacement is stored and the position moves on by one byte, without which the loop
        // would stand still.
        const Utf8Char c = utf8_decode(text, pos);
        buffer.chars.push_back(c.len == 0 ? UTF8_REPLACEMENT : c.c);
        pos += c.len == 0 ? 1 : c.len;
    }
    app.name_target = std::move(target);
    app.screen = Screen::Naming;
}

std::string name_buffer_text(const NameBuffer& buffer) {
    std::string text;
    // Surrogates and values above 0x10FFFF have no UTF-8 form: 0xD7FF is kept, 0xD800 becomes the
    // replacement character.
    for (const char32_t c : buffer.chars) append_utf8(text, is_scalar_value(c) ? c : UTF8_REPLACEMENT);
    return std::string(trim_unicode(text));
}

void App::confirm_name() {
    const std::string name = name_buffer_text(name_buffer);
    LibraryState& lib = library;

    // Handled before the check for an empty name, because an empty search text is accepted.
    if (std::holds_alternative<name_target::Search>(name_target)) {
        lib.search = name;
        lib.cursor = 0;
        name_target = name_target::SampleName{};
        refresh_library();
        screen = Screen::Library;
        return;
    }
    const bool library_target = std::holds_alternative<name_target::KitSave>(name_target) ||
                                std::holds_alternative<name_target::PresetSave>(name_target) ||
                                std::holds_alternative<name_target::RenameSlot>(name_target);
    if (!library_target) return;
    if (name.empty()) {
        set_status_message("The name is empty");
        return;
    }

    // Where the list goes after a save or a rename.
    const auto back_to_list = [&] {
        if (lib.mode == LibraryMode::Save) {
            screen = Screen::Main;
        } else {
            refresh_library();
            screen = Screen::Library;
        }
    };

    if (const auto* kit_save = std::get_if<name_target::KitSave>(&name_target)) {
        const std::uint64_t slot = kit_save->slot;
        // The false asks about a kit slot; save_tags passes true for a preset slot. A refusal
        // skips the write and its error ends up in the message below.
        Status saved = check_slot_free(lib, false, slot);
        if (saved) saved = save_kit(kits_dir(), slot, Kit::from_project(project, name));
        if (!saved) {
            // The naming screen stays, with its target, for another try.
            set_status_message_owned(fmt::format("Kit save failed: {}", saved.error()));
            return;
        }
        project.kit_slot = static_cast<std::uint16_t>(slot);
        name_target = name_target::SampleName{};
        set_status_message_owned(fmt::format("KIT {} saved to slot {}", name, kit_slot_label(slot)));
        back_to_list();
        return;
    }

    if (const auto* preset_save = std::get_if<name_target::PresetSave>(&name_target)) {
        // The slot is copied out first, because the next assignment replaces the variant's content
        // and preset_save would then point at nothing valid.
        const std::uint64_t slot = preset_save->slot;
        name_target = name_target::SampleName{};
        // Nothing is written yet: save_tags does that. The cursor starts on <SAVE>, so a second
        // YES keeps the tags already listed for the slot.
        tag_editor = TagEditState{listed_tags(lib, slot), {}, slot, name, TAG_SAVE_ROW};
        screen = Screen::Tags;
        return;
    }

    const std::uint64_t slot = std::get<name_target::RenameSlot>(name_target).slot;
    name_target = name_target::SampleName{};
    // A fresh Status counts as success, so the pool case sets it only on failure.
    Status renamed;
    switch (lib.kind) {
    case LibraryKind::Kits:
        renamed = rename_file<Kit>(kits_dir(), slot, name, load_kit, save_kit);
        break;
    case LibraryKind::Presets:
        renamed = rename_file<Preset>(presets_dir(), slot, name, load_preset, save_preset);
        break;
    case LibraryKind::Pool:
        if (slot < project.pool.size() && project.pool[slot]) {
            project.pool[slot]->name = name;
            dirty = true;
        } else {
            renamed = Error{"the pool slot is empty"};
        }
        break;
    }
    if (renamed) set_status_message_owned(fmt::format("Renamed to {}", name));
    else set_status_message_owned(fmt::format("Rename failed: {}", renamed.error()));
    // Runs after a failed rename too; only a failed kit save stays on the naming screen.
    back_to_list();
}

void App::leave_library_naming() {
    name_target = name_target::SampleName{};
    screen = Screen::Library;
}

}  // namespace quill
