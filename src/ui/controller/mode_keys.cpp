// The function keys that switch modes and open screens: TRK, PTN, KEYS,
// SAMPLING, PRESET/KIT with PERFORM KIT, and TEMPO with TAP TEMPO.
#include <chrono>

#include "params/counts.hpp"
#include "params/tempo_range.hpp"
#include "ui/controller/key_messages.hpp"
#include "ui/controller/key_routes.hpp"
#include "util/num.hpp"

namespace quill::routes {

namespace {

constexpr std::size_t TAP_LIMIT = 5;                 // taps a series keeps
constexpr auto TAP_GAP = std::chrono::seconds(2);    // a longer pause starts a new series

// A time span in seconds as a 32-bit float: whole seconds plus nanoseconds.
float span_seconds(SteadyTime::duration span) {
    const auto whole = std::chrono::duration_cast<std::chrono::seconds>(span);
    const auto nanos = std::chrono::duration_cast<std::chrono::nanoseconds>(span - whole);
    return static_cast<float>(whole.count()) + static_cast<float>(nanos.count()) / 1e9f;
}

void tap_tempo(App& app) {
    const SteadyTime now = app.now();
    if (!app.tap_times.empty() && now - app.tap_times.back() > TAP_GAP) app.tap_times.clear();
    if (app.tap_times.size() >= TAP_LIMIT) app.tap_times.erase(app.tap_times.begin());
    app.tap_times.push_back(now);
    const std::size_t n = app.tap_times.size();
    if (n <= 3) {
        say(app, key_msg::TAP, n);
        return;
    }
    const float interval = span_seconds(now - app.tap_times.front()) / static_cast<float>(n - 1);
    // A clock that went backwards gives a span of 0 or less: the tempo then
    // stays inside its range all the same.
    const float tempo = clamp_nan(60.0f / interval, MIN_TEMPO, MAX_TEMPO);
    if (app.project.ptn_tempo) app.project.pbpm = tempo;
    else app.project.bpm = tempo;
    app.dirty = true;
    say(app, key_msg::TAP_TEMPO, tempo);
}

}  // namespace

void trk_key(App& app, bool func) {
    if (!func) return;  // TRK alone works as a held modifier
    app.mute_mode = !app.mute_mode;
    app.set_status_message(app.mute_mode ? key_msg::MUTE_ON : key_msg::MUTE_OFF);
}

void ptn_key(App& app, bool func) {
    app.pattern_bank = std::min<std::uint64_t>(app.project.current / PATTERNS_PER_BANK, PATTERN_BANK_COUNT - 1);
    app.bank_key_used = false;
    app.song_select = false;
    app.pattern_picks.clear();
    if (func) {
        app.pattern_select = true;
        app.bank_select = true;
        app.set_status_message(key_msg::BANK_CHOICE);
        return;
    }
    app.pattern_select = !app.pattern_select;
    app.bank_select = false;
    if (app.pattern_select) app.set_status_message(key_msg::PATTERN_SELECT);
}

void keyboard_key(App& app, bool func) {
    app.pattern_select = false;
    if (func) {
        app.keyboard_mode = true;
        app.screen = Screen::KbSetup;
        return;
    }
    app.keyboard_mode = !app.keyboard_mode;
    app.set_status_message(app.keyboard_mode ? key_msg::KEYBOARD_ON : key_msg::KEYBOARD_OFF);
}

void sampling_key(App& app, bool func) {
    if (func) app.open_samples();
    else app.screen = app.sampler_view ? Screen::Trim : Screen::Sampling;
}

void preset_kit_button(App& app, bool func) {
    if (func) {
        app.perform_kit = !app.perform_kit;
        if (app.perform_kit) {
            app.project.store_pattern();
            app.set_status_message(key_msg::PERFORM_KIT_ON);
        } else {
            app.set_status_message(key_msg::PERFORM_KIT_OFF);
        }
        return;
    }
    app.revert_pending_confirm();
    app.screen = Screen::PresetKit;
}

void kit_reloaded(App& app) {
    Project& p = app.project;
    const Pattern working = p.working_pattern();
    if (p.current < p.patterns.size()) p.load_pattern(working.with_kit_of(p.patterns[p.current]));
    app.dirty = true;
    app.screen = Screen::Main;
    app.set_status_message(key_msg::KIT_RELOADED);
}

void tempo_key(App& app, bool func) {
    if (func) {
        tap_tempo(app);
        return;
    }
    if (app.screen == Screen::Song) {
        app.open_row_tempo();
    } else if (app.screen == Screen::Tempo && app.row_tempo) {
        app.row_tempo.reset();
        app.screen = Screen::Song;
    } else {
        app.screen = app.screen == Screen::Tempo ? Screen::Main : Screen::Tempo;
    }
}

}  // namespace quill::routes
