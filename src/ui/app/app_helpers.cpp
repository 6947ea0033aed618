/*
 * Defines three interface globals and small App helpers: teardown, time, held keys, status and
 * confirm messages, plus free functions for step, name and MIDI conversions. Time has two sources:
 * now() prefers the time of the input being acted on, while clock_now() reads only the clock. The
 * borrowed-text setters copy their text and pass it to the owning versions, which alone write the
 * state.
 */
#include <algorithm>
#include <chrono>
#include <utility>

#include "cli/unicode_text.hpp"
#include "ui/app/app.hpp"
#include "util/utf8.hpp"

namespace quill {

bool TOOLTIPS_ON = true;
std::uint32_t aspect_setting = DEFAULT_ASPECT_SETTING;
bool WINDOW_MOUSE_FOCUS = false;

App::~App() {
    // The engine goes first (with the output stream), then the ring ends it
    // handed back; the MIDI input closes before its receiver.
    audio.reset();
    midi_ports.reset();
}

// While acting_input_time is set, callers get that time, so an input handled late still counts
// from its own moment.
SteadyTime App::now() const { return acting_input_time ? *acting_input_time : clock_now(); }

SteadyTime App::clock_now() const { return clock ? clock->now() : std::chrono::steady_clock::now(); }

// False without an engine or without its shared state, so callers need no check of their own.
bool App::engine_playing() const noexcept {
    return audio && audio->shared && load(audio->shared->playing) != 0;
}

// A suppressed key reads as up even while its hold count is above zero.
bool App::is_key_down(PanelKind kind, std::uint8_t index) const {
    const PanelKey key = panel_key(kind, index);
    const auto it = held_keys.find(key);
    if (it == held_keys.end() || it->second == 0) return false;
    return std::find(suppressed_keys.begin(), suppressed_keys.end(), key) == suppressed_keys.end();
}

void App::set_status_message(std::string_view text) { set_status_message_owned(std::string(text)); }

void App::set_status_message_owned(std::string text) {
    status_message = std::move(text);
    // Stamped from the clock, not now(), so a message set by a delayed input is not already aged
    // when it appears.
    status_time = clock_now();
}

void App::ask_confirm(std::string_view prompt, ConfirmAction action) {
    ask_confirm_owned(std::string(prompt), std::move(action));
}

void App::ask_confirm_owned(std::string prompt, ConfirmAction action) {
    settings_menu.confirm = SettingsConfirm{std::move(prompt), std::move(action)};
}

// Passes the step through when the track's generator is off or gives no pattern; otherwise only a
// hit inside the track's length survives.
std::optional<std::int64_t> step_is_euclid_hit(std::optional<std::int64_t> step, const App& app) {
    if (!step) return std::nullopt;
    const std::size_t t = std::min<std::uint64_t>(app.track, TRACK_COUNT - 1);
    const Euclid& gen = app.project.euc[t];
    if (!gen.on) return step;
    std::uint64_t len = app.project.setup.per_track ? app.project.setup.tlen[t] : app.project.length;
    // A length of 0 becomes 1, so then only step 0 can be a hit.
    len = std::clamp<std::uint64_t>(len, 1, STEP_COUNT);
    const std::vector<bool> hits = gen.pattern(len);
    if (hits.empty()) return step;
    if (*step < 0 || static_cast<std::uint64_t>(*step) >= len) return std::nullopt;
    const auto i = static_cast<std::size_t>(*step);
    if (i < hits.size() && hits[i]) return step;
    return std::nullopt;
}

std::optional<std::size_t> position_of_named(std::span<const std::optional<std::string>> entries,
                                             std::string_view name) {
    for (std::size_t i = 0; i < entries.size(); ++i)
        if (entries[i] && *entries[i] == name) return i;
    return std::nullopt;
}

std::optional<std::string> utf8_or_none(std::span<const std::uint8_t> bytes) {
    std::string text(bytes.begin(), bytes.end());
    if (!valid_utf8(text)) return std::nullopt;
    return text;
}

std::string pool_slot_label(const Project& project, std::uint64_t slot) {
    if (slot >= project.pool.size() || !project.pool[slot]) return "(EMPTY)";
    return project.pool[slot]->name;
}

std::string upper_file_name(const std::filesystem::path& name) {
    const std::string& raw = name.native();
    std::string text;
    for (std::size_t pos = 0; pos < raw.size();) {
        const Utf8Char c = utf8_decode(raw, pos);
        if (c.len == 0) {
            append_utf8(text, UTF8_REPLACEMENT);
            // Skipping a single byte keeps the loop moving and lets decoding resume at the next
            // valid character.
            ++pos;
        } else {
            text.append(raw, pos, c.len);
            pos += c.len;
        }
    }
    return to_upper_unicode(text);
}

std::string naming_text(const NameBuffer& buffer) {
    std::string text;
    for (const char32_t c : buffer.chars) {
        // Surrogates (0xD800 to 0xDFFF) and values above 0x10FFFF have no UTF-8 form, so they
        // become the replacement character.
        const bool scalar = c <= 0x10FFFF && (c < 0xD800 || c > 0xDFFF);
        append_utf8(text, scalar ? c : UTF8_REPLACEMENT);
    }
    return std::string(trim_unicode(text));
}

std::optional<std::array<std::uint8_t, 2>> program_change_bytes(int channel, std::uint64_t n) {
    if (channel < 1 || channel > 16) return std::nullopt;
    // Channels count from 1 but the status byte from 0: channel 10 with n = 130 gives 0xC9, 0x02,
    // as n wraps at 128.
    return std::array<std::uint8_t, 2>{static_cast<std::uint8_t>(0xC0 | (channel - 1)),
                                       static_cast<std::uint8_t>(n & 0x7F)};
}

}  // namespace quill
