/*
 * Turns the App's state, the engine's playing position and a clock into one LED state or
 * brightness per light, without changing any of them. trig_key_led is the centre: it tries its
 * rules in a fixed order, and the first that applies decides the key. Helpers returning an
 * optional may pass the key on; those returning a plain LedState settle it. Playback data comes in
 * through play_state, and blinking is worked out afresh from the time passed in, so no blink phase
 * is stored between frames.
 */
#include "ui/panel/leds.hpp"

#include <algorithm>
#include <cmath>

#include "fx/fx_ids.hpp"
#include "params/keyboard.hpp"
#include "params/scales.hpp"
#include "util/num.hpp"

namespace quill::panel {

namespace {

using PK = PanelKey::Kind;
namespace pos = positions;

constexpr std::int64_t PHASE_250 = 250;
constexpr std::int64_t PHASE_300 = 300;

// Indexes past 63 read as clear; shifting a 64-bit value that far would be undefined.
bool bit(std::uint64_t mask, std::size_t i) noexcept { return i < 64 && ((mask >> i) & 1u) != 0; }

// The fx value at `index` of the working pattern as a mask of 16 bits.
std::uint16_t fx_mask(const Project& p, std::size_t index) noexcept {
    return index < p.fx.size() ? static_cast<std::uint16_t>(p.fx[index]) : 0;
}

// Null when the track or step does not exist, which callers treat as an empty step. The pointer
// reaches into the project's step vector, so it must not outlive a change to that vector.
const Trig* working_trig(const Project& p, std::size_t track, std::size_t step) noexcept {
    if (track >= p.tracks.size() || step >= p.tracks[track].steps.size()) return nullptr;
    return &p.tracks[track].steps[step];
}

bool any_trig_on(const std::vector<Track>& tracks) noexcept {
    return std::any_of(tracks.begin(), tracks.end(), [](const Track& t) {
        return std::any_of(t.steps.begin(), t.steps.end(), [](const Trig& s) { return s.on; });
    });
}

// Whether pattern p has a trig on; the working tracks stand for the current one.
bool pattern_has_trigs(const Project& project, std::uint64_t p) noexcept {
    if (p == project.current) return any_trig_on(project.tracks);
    if (p >= project.patterns.size()) return false;
    return any_trig_on(project.patterns[p].tracks);
}

// Rounds up, so a partly filled page counts: 16 steps give 1 page, 17 give 2, and 0 gives none.
std::uint64_t page_count(std::uint64_t track_length) noexcept { return (track_length + 15) / 16; }

// The innermost open menu, the last entry of the path; null outside SETTINGS, which makes
// settings_rules pass the key on.
const MenuPos* settings_top(const App& app) noexcept {
    if (app.screen != Screen::Settings || app.settings_menu.path.empty()) return nullptr;
    return &app.settings_menu.path.back();
}

// Rules 1-3: the SETUP pages that show track masks; none on the others.
std::optional<LedState> setup_rules(const App& app, std::size_t i) {
    // An empty result lets trig_key_led try the next rule, while LedState::off() settles the key
    // as dark and ends the search.
    if (app.screen != Screen::Setup) return std::nullopt;
    const Project& p = app.project;
    switch (app.setup_page) {
    case pos::SETUP_TRACK_SWAP:
        return app.is_key_down(PK::Trig, static_cast<std::uint8_t>(i)) ? LedState::lit(LED_RED, 1.0f) : LedState::off();
    case pos::SETUP_COMPRESSOR:
        if (app.setup_item == 0) return bit(fx_mask(p, fxid::COMP_TRK), i) ? LedState::lit(LED_GREEN, 1.0f) : LedState::off();
        return i < 3 && bit(fx_mask(p, fxid::COMP_OTH), i) ? LedState::lit(LED_GREEN, 1.0f) : LedState::off();
    case pos::SETUP_CONTROL_ALL:
        // The active track is lit whether or not its mask bit is set.
        return i == app.track || bit(fx_mask(p, fxid::CTRL_ALL), i) ? LedState::lit(LED_GREEN, 1.0f)
                                                                         : LedState::off();
    default:
        return std::nullopt;
    }
}

// Rules 4-5: USB OUT pairing and the routing masks of the SETTINGS menus.
std::optional<LedState> settings_rules(const App& app, std::size_t i) {
    const MenuPos* top = settings_top(app);
    if (!top) return std::nullopt;
    const Settings& s = app.settings();
    const auto mask_led = [](bool on) { return on ? LedState::lit(LED_GREEN, 1.0f) : LedState::off(); };
    if (top->id == pos::MENU_AUDIO_ROUTING && top->cursor == pos::ROUTING_USB_OUT_ROW &&
        s.usb_config == USB_CONFIG_AUDIO_MIDI && s.usb_out == USB_OUT_TWO_TRACKS) {
        const UsbPairing& pairing = app.settings_menu.usb_pairing;
        if (pairing.active) return i == pairing.track ? LedState::lit(LED_WHITE, 0.5f) : LedState::off();
        // Tested before the blue and red cases, because equal sides would otherwise show as the
        // left one alone.
        if (s.usb_out_l == s.usb_out_r) return i == s.usb_out_l ? LedState::lit(LED_WHITE, 1.0f) : LedState::off();
        if (i == s.usb_out_l) return LedState::lit(LED_BLUE, 1.0f);
        if (i == s.usb_out_r) return LedState::lit(LED_RED, 1.0f);
        return LedState::off();
    }
    if (top->id == pos::MENU_TO_MAIN)
        return top->arg == 0 ? mask_led(bit(s.main_trk, i)) : mask_led(i < 5 && bit(s.main_oth, i));
    if (top->id == pos::MENU_TO_SEND_FX)
        return top->arg == 0 ? mask_led(bit(s.fx_trk, i)) : mask_led(i < 4 && bit(s.fx_oth, i));
    return std::nullopt;
}

// Rule 11: the page view of PAGE held in GRID RECORDING.
LedState page_view_led(const App& app, std::size_t i, const PlayState& play, std::int64_t ms) {
    const std::uint64_t pages = page_count(app.project.track_length(app.track));
    // Keeps only the loop bits of pages the track has: 3 pages give the mask 0b111. From 8 pages
    // on the mask is fixed at 0xFF, as each half of the keys shows eight pages and a shift by 32
    // or more would be undefined.
    const std::uint64_t loop = app.page_loop & ((pages >= 8 ? 0xFFu : (1u << pages) - 1u));
    const bool follows = play.playing && loop != 0;
    // Keys 0-7 follow the step before the page mask, keys 8-15 the loop and the step after it.
    // While a loop plays with raw_step 37 and playing_step 5, 37 / 16 = 2 makes key 2 blink white
    // and 5 / 16 = 0 makes key 8 blink green.
    if (i < 8) {
        const std::size_t j = i;
        if (j >= pages) return LedState::off();
        if (follows && play.raw_step >= 0 && static_cast<std::size_t>(play.raw_step / 16) == j)
            return LedState::lit(LED_WHITE, blink(ms, PHASE_250, 1.0f, 0.05f));
        return LedState::lit(LED_WHITE, j == app.step_page ? 1.0f : 0.25f);
    }
    const std::size_t j = i - 8;
    if (j >= pages) return LedState::off();
    if (follows && play.playing_step >= 0 && static_cast<std::size_t>(play.playing_step / 16) == j)
        return LedState::lit(LED_GREEN, blink(ms, PHASE_250, 1.0f, 0.15f));
    return bit(loop, j) ? LedState::lit(LED_GREEN, 1.0f) : LedState::off();
}

// Rule 12: PATTERN select.
LedState pattern_select_led(const App& app, std::size_t i, std::int64_t ms) {
    const Project& p = app.project;
    if (app.bank_select) {
        // Keys 8-15 stand for banks 0-7: pattern 37 lies in bank 37 / 16 = 2, so key 10 is red.
        if (i < 8) return LedState::off();
        const std::uint64_t bank = i - 8;
        return bank == p.current / 16 ? LedState::lit(LED_RED, 1.0f) : LedState::lit(LED_WHITE, 0.5f);
    }
    const std::uint64_t n = app.pattern_bank * 16 + i;
    // Tested before the current pattern, so the current one blinks too when it is queued again. In
    // bank 2, key 5 stands for pattern 2 * 16 + 5 = 37.
    if (app.queued.pending && app.queued.pattern == n) return LedState::lit(LED_RED, blink(ms, PHASE_250, 1.0f, 0.2f));
    if (n == p.current) return LedState::lit(LED_RED, 1.0f);
    return pattern_has_trigs(p, n) ? LedState::lit(LED_WHITE, 0.5f) : LedState::off();
}

// Rule 13: KEYBOARD mode.
LedState keyboard_led(const App& app, std::size_t i) {
    const KbSetup& kb = app.project.kb;
    if (!kb_key_note(static_cast<int>(i), app.kb_octave, kb.scale, kb.root, kb.fold)) return LedState::off();
    const float intensity = app.is_key_down(PK::Trig, static_cast<std::uint8_t>(i)) ? 1.0f : 0.35f;
    Color colour = LED_WHITE;
    if (kb.fold) {
        // The scale index is clamped to the table and a count of 0 becomes 1, so the lookup stays
        // in range and the modulo below never divides by zero.
        const std::size_t n = std::max<std::size_t>(SCALES[std::min<std::size_t>(kb.scale, SCALE_COUNT - 1)].count, 1);
        // Keys 8-15 count degrees from 0, and keys 0-7 go on from there, at most 8 degrees higher.
        // With 7 notes, key 0 gives (0 + 7) % 7 = 0 and key 7 gives 14 % 7 = 0, both blue; with 12
        // notes, key 4 gives (4 + 8) % 12 = 0.
        const std::size_t degree = i < 8 ? (i + std::min<std::size_t>(n, 8)) % n : (i - 8) % n;
        if (degree == 0) colour = LED_BLUE;
    }
    return LedState::lit(colour, intensity);
}

// Rule 16's intensity, shared with the Euclid rule: dim outside recording,
// blinking in recording when the trig holds locks.
float step_intensity(const App& app, const Trig* trig, std::int64_t ms) {
    if (!app.grid_recording && !app.step_recording) return 0.4f;
    const bool locked = trig && (!trig->locks.empty() || trig->preset.has_value());
    return locked ? blink(ms, PHASE_300, 1.0f, 0.35f) : 1.0f;
}

}  // namespace

BlinkClocks blink_clocks(std::optional<double> blink_time, double input_seconds, std::int64_t wall_ms) noexcept {
    if (blink_time) return {*blink_time, whole_ms(*blink_time)};
    return {input_seconds, wall_ms};
}

std::int64_t whole_ms(double seconds) noexcept { return sat_cast<std::int64_t>(std::floor(seconds * 1000.0)); }

// Floor division and a non-negative modulo keep the rhythm unbroken below zero: with a period of
// 250, 600 gives 2 (high), 300 gives 1 (low) and -1 gives -1, also low. A period of 0 or less
// becomes 1 to avoid dividing by zero.
float blink(std::int64_t ms, std::int64_t period_ms, float high, float low) noexcept {
    if (period_ms <= 0) period_ms = 1;
    return euclid_mod<std::int64_t>(floor_div<std::int64_t>(ms, period_ms), 2) == 0 ? high : low;
}

float double_flash(std::int64_t ms) noexcept {
    const std::int64_t m = euclid_mod<std::int64_t>(ms, 1000);
    return (m < 120 || (m >= 240 && m < 360)) ? 1.0f : 0.15f;
}

PlayState play_state(const App& app) noexcept {
    PlayState out;
    if (!app.audio || !app.audio->shared) return out;
    const EngineShared& shared = *app.audio->shared;
    const std::size_t t = std::min<std::size_t>(app.track, TRACK_COUNT - 1);
    out.playing = load(shared.playing) != 0;
    out.playing_step = load(shared.playing_step[t]);
    out.raw_step = load(shared.raw_step[t]);
    // no_playhead hides only this value; playing_step keeps the step, so page_view_led still
    // follows playback.
    out.highlighted = app.no_playhead ? -1 : out.playing_step;
    return out;
}

LedState function_key_led(const App& app, PanelKey key, const BlinkClocks& clocks) {
    const bool held = app.is_key_down(key.kind, key.index);
    switch (key.kind) {
    case PK::Func: return held ? LedState::lit(LED_YELLOW, 1.0f) : LedState::off();
    case PK::Keyboard: return app.keyboard_mode ? LedState::lit(LED_WHITE, 0.8f) : LedState::off();
    case PK::Trk:
        // Mute mode wins over a held key, so TRK stays green while pressed.
        if (app.mute_mode) return LedState::lit(LED_GREEN, 1.0f);
        return held ? LedState::lit(LED_WHITE, 0.6f) : LedState::off();
    case PK::Ptn: return app.pattern_select ? LedState::lit(LED_WHITE, 0.8f) : LedState::off();
    case PK::Song: return app.song_mode || app.song_select ? LedState::lit(LED_WHITE, 0.8f) : LedState::off();
    case PK::PresetKit: return app.perform_kit ? LedState::lit(LED_ORANGE, 1.0f) : LedState::off();
    case PK::Samples: return app.screen == Screen::Sampling ? LedState::lit(LED_WHITE, 0.7f) : LedState::off();
    case PK::Tempo: return app.screen == Screen::Tempo ? LedState::lit(LED_WHITE, 0.7f) : LedState::off();
    case PK::Rec: {
        const double t = clocks.ui_seconds;
        // The modes are ranked by these returns: step recording hides live recording, and both
        // hide the Euclid blue and the grid red.
        if (app.step_recording) return LedState::lit(LED_RED, double_flash(whole_ms(t)));
        if (app.live_recording) {
            // Counts thirds of a second, so a full blink takes two thirds: t = 0.5 gives
            // floor(1.5) = 1, the dim phase.
            const auto third = sat_cast<std::int64_t>(std::floor(3.0 * t));
            return LedState::lit(LED_RED, euclid_mod<std::int64_t>(third, 2) == 0 ? 1.0f : 0.2f);
        }
        if (app.track < app.project.euc.size() && app.project.euc[app.track].on)
            return LedState::lit(LED_BLUE, app.grid_recording ? 1.0f : 0.35f);
        return app.grid_recording ? LedState::lit(LED_RED, 1.0f) : LedState::off();
    }
    case PK::Play: return play_state(app).playing ? LedState::lit(LED_GREEN, 1.0f) : LedState::off();
    case PK::PageKey:
        return app.screen == Screen::Main && static_cast<std::size_t>(app.page) == key.index
                   ? LedState::lit(LED_RED, 0.8f)
                   : LedState::off();
    case PK::Page: return app.screen == Screen::Length ? LedState::lit(LED_WHITE, 0.7f) : LedState::off();
    default: return LedState::off();  // SETTINGS, STOP, YES, NO and the arrows have no light
    }
}

// Every rule returns as soon as it applies, so moving one changes which view hides which; for
// instance, a held TRK shows the active track only when the mute view of rule 9 does not apply.
// Rules 14-16 form the plain step view that is left when no mode or held key claims the keys.
LedState trig_key_led(const App& app, std::size_t i, const BlinkClocks& clocks) {
    const Project& p = app.project;
    const std::int64_t ms = clocks.wall_ms;
    // Key 5 on step page 2 is step 37.
    const std::size_t step = app.step_page * 16 + i;

    if (auto led = setup_rules(app, i)) return *led;                                       // 1-3
    if (auto led = settings_rules(app, i)) return *led;                                    // 4-5
    if (app.song_select) {                                                                 // 6
        if (app.song_mode && i == p.song) return LedState::lit(LED_RED, 1.0f);
        return i < p.songs.size() && !p.songs[i].rows.empty() ? LedState::lit(LED_WHITE, 0.5f) : LedState::off();
    }
    if (app.screen == Screen::Chain) {                                                     // 7
        const std::uint64_t n = app.chain_bank * 16 + i;
        if (std::find(app.chain_entry.begin(), app.chain_entry.end(), n) != app.chain_entry.end())
            return LedState::lit(LED_RED, 1.0f);
        return pattern_has_trigs(p, n) ? LedState::lit(LED_WHITE, 0.5f) : LedState::off();
    }
    if (app.screen == Screen::Song && app.row_mute) {                                      // 8
        // With no song or row under the cursor there are no mutes to show, so all keys are green;
        // below, a set mute bit means dark.
        if (p.song >= p.songs.size()) return LedState::lit(LED_GREEN, 1.0f);
        const Song& song = p.songs[p.song];
        if (app.song_cursor >= song.rows.size()) return LedState::lit(LED_GREEN, 1.0f);
        return bit(song.rows[app.song_cursor].mutes, i) ? LedState::off() : LedState::lit(LED_GREEN, 1.0f);
    }
    const bool func = app.is_key_down(PK::Func);
    if (app.mute_mode || (func && !app.grid_recording))                                    // 9
        return i < p.tracks.size() && !p.tracks[i].muted ? LedState::lit(LED_GREEN, 1.0f) : LedState::off();
    if (app.is_key_down(PK::Trk)) return LedState::lit(LED_RED, i == app.track ? 1.0f : 0.15f);  // 10
    const PlayState play = play_state(app);
    if (app.is_key_down(PK::Page) && !func && app.grid_recording && app.screen == Screen::Main)  // 11
        return page_view_led(app, i, play, ms);
    if (app.pattern_select) return pattern_select_led(app, i, ms);                        // 12
    if (app.keyboard_mode) return keyboard_led(app, i);                                    // 13

    const Trig* trig = working_trig(p, app.track, step);
    // Comes before the Euclid and trig rules so that the cursor stays visible on an empty step, or
    // on one the track does not have, where trig is null and the key flashes green.
    if (app.step_recording && step == app.step_cursor) {                                   // 14
        Color colour = LED_GREEN;
        if (trig && trig->on) colour = trig->lock_trig ? LED_YELLOW : LED_RED;
        return LedState::lit(colour, double_flash(ms));
    }
    // The generated hits decide which keys light, not the trigs' own on flags. The trig at the
    // step still matters, because its locks make the hit blink in recording. Steps beyond the
    // pattern are dark.
    if (app.track < p.euc.size() && p.euc[app.track].on) {                                // 15
        const std::vector<bool> hits = p.euc[app.track].pattern(p.track_length(app.track));
        if (step < hits.size() && hits[step]) return LedState::lit(LED_BLUE, step_intensity(app, trig, ms));
        return LedState::off();
    }
    if (trig && trig->on)                                                                  // 16
        return LedState::lit(trig->lock_trig ? LED_YELLOW : LED_RED, step_intensity(app, trig, ms));
    return LedState::off();
}

float page_led_brightness(const App& app, std::size_t j, const BlinkClocks& clocks) {
    const std::uint64_t length = app.project.track_length(std::min<std::size_t>(app.track, TRACK_COUNT - 1));
    if (j >= page_count(length)) return 0.0f;
    const PlayState play = play_state(app);
    // A track of one page never blinks, and no_playhead stops the blinking too, since highlighted
    // is then -1. Otherwise step 37 makes page LED 2 blink.
    if (play.playing && play.highlighted >= 0 && length > 16 && static_cast<std::size_t>(play.highlighted / 16) == j)
        return blink(whole_ms(clocks.ui_seconds), PHASE_250, 1.0f, 0.25f);
    return j == app.step_page ? 1.0f : 0.3f;
}

}  // namespace quill::panel
