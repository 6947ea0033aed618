// The command-line set-up of the panel: the options that put the panel into a
// known state for scripted runs, applied in a fixed order after the settings.
// A normal start gives none of them and changes nothing here.
//
// --screen opens every screen through the opener its own part of the
// interface provides (the song editor, the library lists, SETUP, SETTINGS, the
// samples browser, the slice editor, the MACHINE list).
#include <algorithm>
#include <cmath>
#include <array>
#include <cstdint>
#include <optional>
#include <tuple>
#include <utility>
#include <string>
#include <string_view>

#include "model/cli_edits.hpp"
#include "params/param_defs.hpp"
#include "params/scales.hpp"
#include "sample/sampler_view.hpp"
#include "slices/slicing.hpp"
#include "ui/app/app.hpp"
#include "ui/samples/samples.hpp"
#include "ui/script/script.hpp"

namespace quill {

namespace {

// The last sub-page of each page: Trig, Src, Fltr, Amp, Fx, Mod.
constexpr std::array<std::uint64_t, 6> LAST_SUBPAGE{1, 1, 1, 0, 0, 2};

// The search starts at 1 because 0 doubles as the answer for a word that is not in the table.
std::uint8_t row_label(std::string_view word) {
    for (std::size_t i = 1; i < ROW_LABELS.size(); ++i)
        if (word == ROW_LABELS[i]) return static_cast<std::uint8_t>(i);
    return 0;
}

// mutes is a bit mask, so 1u << 3 sets bit 3 alone. A bpm of nullopt leaves the row without a
// tempo of its own.
Row demo_row(std::string_view label, std::uint16_t pattern, std::uint8_t count, std::uint16_t len,
             std::uint16_t mutes, std::optional<float> bpm) {
    Row row;
    row.label = row_label(label);
    row.pattern = pattern;
    row.count = count;
    row.len = len;
    row.mutes = mutes;
    row.bpm = bpm;
    return row;
}

// Pattern A01 is 0, B01 16, C01 32.
constexpr std::uint16_t pattern_number(char bank, int number) {
    // The number counts from 1 within its bank: B12 gives 1 * 16 + 12 - 1 = 27. Nothing is checked
    // here; the callers pass constants from 'A' upward.
    return static_cast<std::uint16_t>((bank - 'A') * 16 + number - 1);
}

// Replaces the name, the end setting and all rows of the first song, then selects it. The project
// must hold at least one song, since at(0) throws otherwise.
void song_demo(App& app) {
    Song& song = app.project.songs.at(0);
    song.name = "SAD SONG";
    song.end_loop = false;
    song.rows = {
        demo_row("INTRO", pattern_number('A', 3), 4, 16, 0, std::nullopt),
        demo_row("VERSE", pattern_number('B', 12), 2, 64, 1u << 3, std::nullopt),
        demo_row("BRIDGE", pattern_number('A', 5), 1, 32, (1u << 0) | (1u << 1), 110.0f),
        demo_row("CHORUS", pattern_number('C', 1), 2, 64, 0, std::nullopt),
        demo_row("VERSE", pattern_number('B', 12), 2, 32, 0, std::nullopt),
    };
    app.select_song(0);
}

// The synthetic take of the trim screen: one second at the engine's rate,
// markers at one and four fifths.
void synthetic_recording(App& app) {
    // The caller makes sure that the rate is above 0. The one number serves as both frame count
    // and sample rate, which is what makes the take one second long.
    const std::uint32_t n = app.sample_rate;
    const std::vector<float> left = demo_recording_left(n);
    const std::vector<float> right = demo_recording_right(left, n);
    SamplerView view = convert_channels(left, right, RecordChannels::StereoLR, static_cast<std::int32_t>(n));
    // At 48000 frames the markers fall on 9600 and 38400. The product is formed in 64 bits so that
    // a high rate cannot overflow it. For a tiny take the end is first pushed past the start, then
    // held within the frames that the conversion really returned.
    view.start = n / 5;
    view.end = std::max<std::uint64_t>(4ull * n / 5, view.start + 1);
    view.end = std::min<std::uint64_t>(view.end, view.frames());
    app.sampler_view = std::move(view);
    app.screen = Screen::Trim;
}

// The library words of --screen: the list and its mode.
std::optional<std::pair<LibraryKind, LibraryMode>> library_word(std::string_view s) {
    if (s == "kitload") return std::pair{LibraryKind::Kits, LibraryMode::Load};
    if (s == "kitsave") return std::pair{LibraryKind::Kits, LibraryMode::Save};
    if (s == "kitmanage") return std::pair{LibraryKind::Kits, LibraryMode::Manage};
    if (s == "presetload") return std::pair{LibraryKind::Presets, LibraryMode::Load};
    if (s == "presetsave") return std::pair{LibraryKind::Presets, LibraryMode::Save};
    if (s == "presetmanage") return std::pair{LibraryKind::Presets, LibraryMode::Manage};
    // Any other word yields nothing, so first_screen_group leaves the screen alone.
    return std::nullopt;
}

// Handles the words that do not depend on the later options; an unknown word does nothing here and
// is offered to second_screen_group afterwards. The parameter song_demo hides the function of the
// same name inside this body.
void first_screen_group(App& app, std::string_view s, bool song_demo) {
    if (s == "trim") {
        // With no sample rate yet there is no take to build, and the screen stays as it was.
        if (app.sample_rate > 0) synthetic_recording(app);
    } else if (s == "chain") {
        app.pattern_select = false;
        app.song_select = false;
        // The entries come out as 0, 2, 27, 4, 32 and 0, so the chain spans three banks and
        // repeats a pattern.
        app.chain_entry = {pattern_number('A', 1), pattern_number('A', 3),  pattern_number('B', 12),
                           pattern_number('A', 5), pattern_number('C', 1), pattern_number('A', 1)};
        app.chain_bank = 1;
        app.screen = Screen::Chain;
        app.set_status_message(
            "CHAIN: trig keys add patterns, LEFT/RIGHT = bank, FUNC + LEFT = remove the last, YES = OK, NO = cancel");
    } else if (s == "tempo") {
        app.screen = Screen::Tempo;
    } else if (s == "length") {
        app.screen = Screen::Length;
    } else if (s == "sendfx") {
        app.screen = Screen::SendFx;
    } else if (s == "sampling") {
        app.screen = Screen::Sampling;
    } else if (s == "quantize") {
        app.screen = Screen::Quantize;
    } else if (s == "presetkit") {
        app.screen = Screen::PresetKit;
    } else if (s == "sequencer") {
        app.screen = Screen::Sequencer;
    } else if (s == "mixer") {
        // The same test as in draw_mixer_screen: the sixth page exists only while fx[37] is
        // nonzero. --sub may already have stored 5, which becomes 4 without it.
        const bool sixth = app.project.fx.size() > 37 && app.project.fx[37] != 0;
        app.mixer_page = std::min<std::uint64_t>(app.mixer_page, sixth ? 5 : 4);
        app.screen = Screen::Mixer;
    } else if (s == "naming") {
        NameBuffer buffer;
        for (const char c : std::string_view("REC001")) buffer.chars.push_back(static_cast<char32_t>(c));
        // Puts the cursor on the first '0' of "REC001", in the middle of the name.
        buffer.cursor = 3;
        app.name_buffer = std::move(buffer);
        app.screen = Screen::Naming;
    } else if (s == "assign") {
        // Slots count from 1, so the ASSIGN screen shows the name of the project's first sample,
        // or a blank if there is none.
        app.saved_sample_slot = 1;
        app.screen = Screen::Assign;
    } else if (s == "kbsetup") {
        app.keyboard_mode = true;
        app.screen = Screen::KbSetup;
    } else if (s == "allocate") {
        app.preset_kit_cursor = 0;
        app.screen = Screen::Allocate;
    } else if (s == "song") {
        app.open_song_edit();
        // Set after the opener, so that nothing it does to the cursor can override this. Row 2 is
        // the BRIDGE row of the demo song.
        if (song_demo) app.song_cursor = 2;
    } else if (s == "pool") {
        app.open_library(LibraryKind::Pool, LibraryMode::Manage, false);
    } else if (s == "tags") {
        // The preset list is opened first and the tag editor filled afterwards. Since the screen
        // ends as Tags and not Library, library_list_setup is skipped for this word.
        app.open_library(LibraryKind::Presets, LibraryMode::Save, false);
        app.tag_editor = TagEditState{};
        app.tag_editor.save_name = "SNARE 1";
        app.tag_editor.tags = {"SNARE", "PERC"};
        app.tag_editor.tag_cursor = 5;
        app.screen = Screen::Tags;
    } else if (s == "machine") {
        app.open_machine_list();
    } else if (const auto lib = library_word(s)) {
        app.open_library(lib->first, lib->second, false);
    }
}

// The list cursor on row 1 of a library list that has two rows, and the
// pop-up that --lib-pop names.
void library_list_setup(App& app, const std::optional<std::string>& pop) {
    LibraryState& lib = app.library;
    lib.cursor = lib.rows.size() >= 2 ? 1 : 0;
    if (!pop) return;
    static constexpr std::array<std::tuple<std::string_view, LibraryPopup, std::uint64_t>, 6> POPUPS{{
        {"sort", LibraryPopup::Sorting, 1},
        {"ops", LibraryPopup::Operations, 2},
        {"bank", LibraryPopup::SelectBank, 1},
        {"filter", LibraryPopup::Filter, 1},
        {"copybank", LibraryPopup::CopyToBank, 2},
        {"confirm", LibraryPopup::ConfirmOverwrite, 0},
    }};
    // A word that matches no entry leaves the pop-up as it was.
    for (const auto& [word, popup, cursor] : POPUPS) {
        if (*pop != word) continue;
        lib.popup = popup;
        lib.popup_cursor = cursor;
    }
}

// The SETTINGS menu walked by its --menu rows: each row but the last is
// selected and entered with YES, the last one only selected.
void walk_settings_menu(App& app, const std::vector<std::size_t>& rows) {
    app.open_settings();
    for (std::size_t i = 0; i < rows.size(); ++i) {
        // A YES can lead out of SETTINGS or empty the path; the remaining rows are then dropped.
        // The test also protects the back() below, which needs a path that is not empty.
        if (app.screen != Screen::Settings || app.settings_menu.path.empty()) return;
        // Fetched anew in each round, because the YES of the round before can change the path.
        MenuPos& pos = app.settings_menu.path.back();
        const std::uint64_t count = app.settings_row_count(pos);
        // A row past the end selects the last one. With rows 2 and 0, row 2 is entered and row 0
        // of the menu it opens is selected.
        pos.cursor = count == 0 ? 0 : std::min<std::uint64_t>(rows[i], count - 1);
        if (i + 1 < rows.size()) {
            app.settings_key(PanelKind::Yes, false);
            // Runs before the next round asks for a row count, so that round does not start with
            // the wait still open.
            app.finish_slot_list_wait_now();
        }
    }
}

// Called after --track, --machine, --set and --slices, so these screens open on the track and the
// slices those options leave behind.
void second_screen_group(App& app, std::string_view s, const CliOptions& o) {
    if (s == "slicemenu") {
        app.preset_kit_cursor = 0;
        app.screen = Screen::SliceMenu;
    } else if (s == "slicegrid") {
        app.screen = Screen::SliceGrid;
    } else if (s == "setup") {
        app.open_setup_menu(o.menu);
    } else if (s == "samples" || s == "drive" || s == "ram") {
        open_samples_screen(app, s, o.smp_dir, o.smp_cursor, o.smp_act);
    } else if (s == "settings") {
        walk_settings_menu(app, o.menu);
    } else if (s == "sliceedit") {
        app.open_slice_editor();
    }
}

// Holds the value within the parameter's own minimum and maximum; an id without a definition
// passes its value through unchanged.
std::int16_t limited_value(std::size_t id, std::int16_t value) {
    const ParamDef* def = param_def(static_cast<int>(id));
    return def ? std::clamp(value, def->min, def->max) : value;
}

void hold_once(App& app, PanelKind kind, std::uint8_t index = 0) {
    std::uint8_t& count = app.held_keys[panel_key(kind, index)];
    // Stops at 255, since one more would wrap the byte to 0 and make the held key look released.
    if (count < 255) ++count;
}

void set_track_value(Track& track, std::size_t id, std::int16_t value) {
    if (!param_def(static_cast<int>(id))) return;  // the command line allows only known ids
    // A list too short for the id gets its default values first. The write below relies on that
    // making room for each known id.
    if (track.values.size() <= id) fill_default_values(track.values);
    track.values[id] = limited_value(id, value);
}

void slice_active_sample(App& app, const CliSlices& slices) {
    const SharedSample sample = app.active_track_sample();  // none below 2 frames
    if (!sample) return;
    Track& track = app.project.tracks[app.active_track()];
    if (slices.transient)
        track.slices = detect_slices(*sample, static_cast<std::uint32_t>(slices.count));
    else
        track.slices = equal_slices(sample->left.size(),
                                    static_cast<std::uint32_t>(std::clamp<std::size_t>(slices.count, 1, 64)));
    app.dirty = true;
}

void lock_first_step(App& app, const CliOptions& o) {
    Track& track = app.project.tracks[app.active_track()];
    // front() on an empty list is undefined, so the track's lists are brought to size first.
    if (track.steps.empty()) track.fit_lists();
    Trig& trig = track.steps.front();
    // The step is switched on even when only --micro was given and the list of locks is empty.
    trig.on = true;
    for (const CliIdValue& lock : o.lock) {
        if (!param_def(static_cast<int>(lock.id))) continue;
        trig.set_lock(static_cast<std::uint8_t>(lock.id), limited_value(lock.id, lock.value));
    }
    if (o.micro) {
        trig.micro = *o.micro;
        app.micro_popup = true;
    }
    // Shows the first page, where the edited step lies, with grid recording on and its trig key
    // counted as held.
    app.step_page = 0;
    app.grid_recording = true;
    hold_once(app, PanelKind::Trig, 0);
    app.dirty = true;
}

void per_track_mode(App& app) {
    Project& p = app.project;
    // A project already in this mode keeps its own track lengths and speeds; going on would
    // overwrite them all.
    if (p.setup.per_track) return;
    p.setup.per_track = true;
    const auto length = static_cast<std::uint8_t>(std::clamp<std::uint64_t>(p.length, 1, 128));
    // Every track starts with the pattern's length and speed. The limit of 128 also keeps the
    // length within a byte.
    p.setup.tlen.fill(length);
    p.setup.tspeed.fill(p.setup.speed);
    p.setup.change = 0;
    p.setup.reset = length;
    // Rounds up to pages of 16 steps: length 20 gives 35 / 16 = 2 pages, so the step page is at
    // most 1. The length is asked for after the mode and tlen are set, so it reflects the new
    // state.
    const std::uint64_t pages = std::clamp<std::uint64_t>((p.track_length(app.active_track()) + 15) / 16, 1, 8);
    app.step_page = std::min(app.step_page, pages - 1);
    app.dirty = true;
    app.set_status_message("PAGE SETUP: PER TRACK mode (each track has its own length and speed)");
}

// Each number is taken as its low 8 bits, as the usage text says.
void euclid(App& app, const std::array<std::int32_t, 6>& v) {
    app.project.euc[app.active_track()] = cli_euclid(v);
    app.dirty = true;
}

}  // namespace

std::vector<float> demo_recording_left(std::uint32_t n) {
    std::vector<float> left(n);
    const std::uint32_t burst = std::max<std::uint32_t>(n / 4, 1);  // n below 4 would divide by 0
    // The decay restarts with every burst while the sine runs on. At 48000 frames a burst lasts
    // 12000, by whose end the level has dropped to about e^-4, or 0.018.
    for (std::uint32_t i = 0; i < n; ++i)
        left[i] = std::sin(0.03f * static_cast<float>(i)) * std::exp(-static_cast<float>(i % burst) / 3000.0f);
    return left;
}

std::vector<float> demo_recording_right(const std::vector<float>& left, std::uint32_t n) {
    std::vector<float> right(std::min<std::size_t>(n, left.size()));
    // The right channel is the left at half level in the first half and at 0.8 in the second, so
    // the two can be told apart on the screen.
    for (std::size_t i = 0; i < right.size(); ++i) right[i] = left[i] * (i < n / 2 ? 0.5f : 0.8f);
    return right;
}

// The order matters: the page precedes the sub-page, the demo song precedes its screen, and the
// track precedes whatever works on the active track. An option that is absent leaves its state
// alone, but the script and its wait are set on each call.
void App::apply_panel_options(const CliOptions& o) {
    if (o.page) {
        page = static_cast<Page>(std::min<std::uint8_t>(*o.page, 5));
        screen = Screen::Main;
    }
    if (o.sub) {
        // One number feeds three screens, each with its own limit. With page 5 and --sub 4 the
        // sub-page becomes 2, the send page 2 and the mixer page 4. The limit is looked up by the
        // page set just above.
        subpage = std::min<std::uint64_t>(*o.sub, LAST_SUBPAGE[static_cast<std::size_t>(page) % 6]);
        send_fx_page = std::min<std::uint64_t>(*o.sub, 2);
        mixer_page = std::min<std::uint64_t>(*o.sub, 5);
    }
    if (o.song_demo) song_demo(*this);
    if (o.screen) first_screen_group(*this, *o.screen, o.song_demo);
    if (o.track) track = std::min<std::uint64_t>(*o.track, TRACK_COUNT - 1);
    // Goes by the screen that is now open, not by the word, so it covers every word that ended in
    // a library list.
    if (screen == Screen::Library) library_list_setup(*this, o.lib_pop);
    if (o.machine) {
        project.tracks[active_track()].machine = static_cast<Machine>(std::min<std::uint8_t>(*o.machine, 7));
        dirty = true;
    }
    if (o.perform) perform_kit = true;
    for (const std::string& word : o.hold) {
        // trk and func count as held keys, whereas ptn and song switch on a select mode.
        if (word == "trk") hold_once(*this, PanelKind::Trk);
        else if (word == "func") hold_once(*this, PanelKind::Func);
        else if (word == "ptn") pattern_select = true;
        else if (word == "song") song_select = true;
    }
    for (const CliIdValue& set : o.set) {
        set_track_value(project.tracks[active_track()], set.id, set.value);
        dirty = true;
    }
    if (o.slices) slice_active_sample(*this, *o.slices);
    if (o.screen) second_screen_group(*this, *o.screen, o);
    if (!o.lock.empty() || o.micro) lock_first_step(*this, o);
    if (o.grid) grid_recording = true;
    if (o.step_rec) step_recording = true;
    if (o.per_track) per_track_mode(*this);
    if (o.euc) euclid(*this, *o.euc);
    if (o.mute_mode) mute_mode = true;
    if (o.map_mode) map_mode = true;
    if (o.reset_dialog) reset_keys_dialog = true;
    if (o.factory_dialog) factory_reset_dialog = true;
    if (o.episode_menu) episode_menu = true;
    if (o.load_dialog) load_dialog = o.load_dialog;
    // --size: the window opens at that inner size (window_run.cpp).
    script.assign(o.do_actions.begin(), o.do_actions.end());
    // run_script spends two frames counting this down before it takes the first item, even if the
    // script is empty.
    script_wait = 2;
    if (o.no_playhead) no_playhead = true;
    if (o.tooltips) TOOLTIPS_ON = *o.tooltips;
    if (o.mouse_focus) mouse_focus = *o.mouse_focus;
    if (o.keep_message) keep_message = true;
    if (o.screenshot) {
        // 0 s shows every blinking element lit; --blink off shows them dark.
        blink_time = o.blink_off ? 0.4 : 0.0;
        // A state that already exists is kept along with its name.
        if (!screenshot_state) {
            screenshot_state.emplace();
            screenshot_state->name = *o.screenshot;
        }
    }
}

}  // namespace quill
