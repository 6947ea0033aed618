// The SETTINGS menu driven through its handlers on the App's test bench, as the
// key dispatcher will route the panel keys to them, and the slot files of the
// bench's data folder.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <vector>
#include <string>

#include "model/folders.hpp"
#include "model/project_files.hpp"
#include "model/project_slots.hpp"
#include "support/app_rig.hpp"
#include "support/temp_dir.hpp"
#include "ui/settings_menu/settings_menu.hpp"

namespace quill::test_support {

class MenuRig : public AppRig {
public:
    explicit MenuRig(RigOptions options = {}) : AppRig(std::move(options)) {}

    // Each key or knob turn is followed by the frames that take over the
    // file work it started, if any.
    void key(PanelKind k, bool func = false) {
        app().settings_key(k, func);
        EXPECT_TRUE(settle_files());
    }
    void yes() { key(PanelKind::Yes); }
    void no() { key(PanelKind::No); }
    void knob(int detents) {
        app().settings_knob(detents);
        EXPECT_TRUE(settle_files());
    }
    // The SETTINGS key, with or without FUNC.
    void settings(bool func = false) {
        app().settings_panel_key(func);
        EXPECT_TRUE(settle_files());
    }


    // Opens SETTINGS at its root and walks the rows given: the knob to each
    // row, YES on every one but the last, where the cursor stays.
    void walk(const std::vector<int>& rows) {
        app().open_settings();
        std::size_t i = 0;
        for (const int row : rows) {
            knob(-1000);
            knob(row);
            if (++i < rows.size()) yes();
        }
    }

    const MenuPos& top() { return app().settings_menu.path.back(); }
    std::uint8_t top_id() { return app().settings_menu.path.empty() ? 255 : top().id; }
    SettingsPage page() { return app().build_settings_menu(top()); }
    // The row under the cursor as the screen would show it: the label, then the
    // value text or a check box.
    std::string row_text() {
        const SettingsPage p = page();
        if (top().cursor >= p.rows.size()) return "(no row)";
        const MenuRow& row = p.rows[top().cursor];
        switch (row.value.kind) {
        case MenuValue::Kind::Text: return row.label + " " + row.value.text;
        case MenuValue::Kind::Check: return row.label + (row.value.on ? " [X]" : " [ ]");
        default: return row.label;
        }
    }
    std::string prompt() {
        return app().settings_menu.confirm ? app().settings_menu.confirm->prompt : std::string("(none)");
    }

    // A project with this name written to slot `slot` (0-based).
    void put_slot(std::size_t slot, const std::string& name, bool protect = false) {
        Project p = Project::create();
        p.name = name;
        p.protected_ = protect;
        ASSERT_TRUE(save_project_file(project_slot_path(slot), p).ok());
    }
    std::string slot_bytes(std::size_t slot) { return read_whole_file(project_slot_path(slot)); }
};

// The value of `key` in a JSON text as written (white space removed); for
// "key[i]" the i-th element of an array.
inline std::string json_value(const std::string& text, std::string key) {
    std::size_t index = std::string::npos;
    if (const auto open = key.find('['); open != std::string::npos) {
        index = std::stoul(key.substr(open + 1));
        key = key.substr(0, open);
    }
    const auto at = text.find("\"" + key + "\":");
    if (at == std::string::npos) return "(missing)";
    std::size_t pos = at + key.size() + 3;
    std::string value;
    int depth = 0;
    bool in_string = false;
    for (; pos < text.size(); ++pos) {
        const char c = text[pos];
        if (in_string) {
            value += c;
            if (c == '"') in_string = false;
            continue;
        }
        if (c == '"') in_string = true;
        if (c == '[') ++depth;
        if (c == ']') --depth;
        if (depth == 0 && (c == ',' || c == '}' || c == '\n') && !value.empty()) break;
        if (c != ' ' && c != '\n') value += c;
        if (depth == 0 && c == ']') break;
    }
    if (index == std::string::npos) return value;
    std::string inner = value.substr(1, value.size() - 2);
    std::size_t start = 0;
    for (std::size_t i = 0; i < index; ++i) start = inner.find(',', start) + 1;
    return inner.substr(start, inner.find(',', start) - start);
}

}  // namespace quill::test_support
