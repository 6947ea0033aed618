// The strip above the panel: help and examples, new, open and save, loading
// sample files, the key-map tools, the two resets, the audio status and the
// tooltips and mouse-focus switches. It is laid out in units of a thousandth of
// its width: 1000 x 70 units, two rows of seven cells of 136 x 26.
// Thread: UI
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "ui/app/app.hpp"
#include "ui/toolkit/ui.hpp"

namespace quill::shell {

inline constexpr toolkit::Color TOOLBAR_FILL = toolkit::Color::rgb(24, 24, 27);
inline constexpr float TOOLBAR_UNITS_HIGH = 70.0f;

// The toolbar's unit and height for a width.
constexpr float toolbar_unit(float width) noexcept { return width / 1000.0f; }
constexpr float toolbar_height_for(float width) noexcept { return TOOLBAR_UNITS_HIGH * toolbar_unit(width); }

// The cell of row 0..1, column 0..6, relative to the toolbar's top-left corner.
toolkit::Rect toolbar_cell(float width, int row, int column) noexcept;
// Text size max(14 u, 10) and button corner radius round(4 u).
float toolbar_text_size(float width) noexcept;

// The audio status's colours: the rate's text, the red "No audio" text, the
// level bar's background and its fills.
inline constexpr toolkit::Color STATUS_TEXT = toolkit::Color::rgb(200, 200, 200);
inline constexpr toolkit::Color NO_AUDIO_RED = toolkit::Color::rgb(255, 70, 75);
inline constexpr toolkit::Color LEVEL_BACK = toolkit::Color::rgb(50, 50, 50);
inline constexpr toolkit::Color LEVEL_GREEN = toolkit::Color::rgb(70, 230, 100);
inline constexpr toolkit::Color LEVEL_RED = toolkit::Color::rgb(255, 70, 75);

// The rate as the audio status shows it: "48 kHz", "44.1 kHz".
std::string rate_text(std::uint32_t rate);
// The level bar's fill: red above 0.95, else green.
toolkit::Color level_colour(float level) noexcept;

// The audio status while no output is open: the red text ("No audio: " and
// why) and what shows under the pointer (the whole text, with the device
// layer's reason when the output stopped); none while an output is open or
// before there is anything to say. Never a rate.
struct NoAudioText {
    std::string shown;
    std::string whole;
};
std::optional<NoAudioText> no_audio_text(const App& app);

// Lays out and handles the toolbar in `bar` (the top panel) for one frame.
void toolbar(App& app, toolkit::Ui& ui, const toolkit::Rect& bar);

// ---- what the buttons do

void toolbar_help(App& app);
// New (demo), Empty and Open… ask first (replace_dialog) when the project
// has unsaved changes; the install_ functions replace it.
void toolbar_new_demo(App& app);
void toolbar_empty(App& app);
void install_demo_song(App& app);
void install_empty_project(App& app);
void install_replacement(App& app, App::Replacement with);
// Open…: the project dialog, then the chosen file installed (after the
// question, when it is asked).
void toolbar_open(App& app);
// Reads the file beside the interface and installs it in the frame that takes it over.
void open_project_file(App& app, const std::filesystem::path& path);
// Load sample…: the audio files dialog, then the chosen files put into slots.
void toolbar_load_samples(App& app);
void load_sample_files(App& app, const std::vector<std::filesystem::path>& paths);
void toolbar_map_keys(App& app);
void toolbar_reset_keys(App& app);
void toolbar_factory_reset(App& app);
void toolbar_toggle_tooltips(App& app);
void toolbar_toggle_focus(App& app);

}  // namespace quill::shell
