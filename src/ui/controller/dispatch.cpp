// The key dispatcher. A first press is routed by its kind; YES, NO and the
// arrows that no kind route takes go by the screen's row of SCREEN_KEYS, and
// what no screen takes runs the screen-independent default routes.
#include <array>

#include "ui/controller/key_routes.hpp"

namespace quill {

namespace {

// What YES, NO or an arrow does on one screen.
enum class Route : std::uint8_t {
    // Default passes the key to the screen-independent routes, while Nothing swallows it. SLICE
    // EDIT uses Nothing for up and down, so those keys cannot change the keyboard octave there.
    Default, Nothing, Naming, AssignCancel, SendFxPage, MixerPage, PresetKitMenu, Library, Tags,
    Machine, ChainCancel, ChainBank, SongEdit, LockMenu, SliceMenu, SliceGrid, SliceEdit, Samples,
    Setup, Settings,
};

// Up and Down share one route, as do Left and Right; the handlers that need the direction get the
// key kind as well and tell the two apart themselves.
struct ScreenKeys {
    Route yes = Route::Default;
    Route no = Route::Default;
    Route up_down = Route::Default;
    Route left_right = Route::Default;
    bool trk_first = false;  // NO with TRK held first reverts CONTROL ALL
};

// For screens whose one handler takes YES, NO and all four arrows.
constexpr ScreenKeys all(Route r, bool trk_first) { return {r, r, r, r, trk_first}; }

// By screen byte. CHAIN's and SONG EDIT's YES are taken by the kind route
// before this table.
constexpr std::array<ScreenKeys, 25> SCREEN_KEYS{{
    /* Main      */ {Route::Default, Route::Default, Route::Default, Route::Default, true},
    /* Tempo     */ {Route::Default, Route::Default, Route::Default, Route::Default, true},
    /* Length    */ {Route::Default, Route::Default, Route::Default, Route::Default, true},
    /* Sampling  */ {Route::Default, Route::Default, Route::Default, Route::Default, true},
    /* Trim      */ {Route::Default, Route::Default, Route::Default, Route::Default, true},
    /* Naming    */ all(Route::Naming, false),
    /* Assign    */ {Route::Default, Route::AssignCancel, Route::Default, Route::Default, false},
    /* SendFx    */ {Route::Default, Route::Default, Route::SendFxPage, Route::Default, true},
    /* Mixer     */ {Route::Default, Route::Default, Route::MixerPage, Route::Default, true},
    /* KbSetup   */ {Route::Default, Route::Default, Route::Default, Route::Default, true},
    /* PresetKit */ {Route::PresetKitMenu, Route::PresetKitMenu, Route::PresetKitMenu, Route::Default, true},
    /* Library   */ all(Route::Library, true),
    /* Tags      */ all(Route::Tags, true),
    /* Machine   */ all(Route::Machine, true),
    /* Quantize  */ {Route::Default, Route::Default, Route::Default, Route::Default, true},
    /* Sequencer */ {Route::Default, Route::Default, Route::Default, Route::Default, true},
    /* Chain     */ {Route::Default, Route::ChainCancel, Route::Default, Route::ChainBank, false},
    /* Song      */ all(Route::SongEdit, false),
    /* Allocate  */ {Route::LockMenu, Route::LockMenu, Route::LockMenu, Route::Default, true},
    /* SliceMenu */ {Route::SliceMenu, Route::SliceMenu, Route::SliceMenu, Route::Default, true},
    /* SliceGrid */ {Route::SliceGrid, Route::SliceGrid, Route::SliceGrid, Route::Default, true},
    /* SliceEdit */ {Route::SliceEdit, Route::SliceEdit, Route::Nothing, Route::SliceEdit, true},
    /* Samples   */ all(Route::Samples, false),
    /* Setup     */ all(Route::Setup, false),
    /* Settings  */ all(Route::Settings, false),
}};

// The screen's number is the index, so the rows of SCREEN_KEYS have to keep the order of the
// Screen enum; a new screen needs its row at the same position. A number past the table gets row
// 0, the main screen's.
const ScreenKeys& screen_keys(Screen screen) {
    const auto i = static_cast<std::size_t>(screen);
    return SCREEN_KEYS[i < SCREEN_KEYS.size() ? i : 0];
}

// Reached through Route::Default alone. Other kinds than the six listed are ignored.
void run_default(App& app, PanelKind kind, bool func) {
    switch (kind) {
    case PanelKind::Yes: routes::default_yes(app, func); return;
    case PanelKind::No: routes::default_no(app, func); return;
    case PanelKind::Up:
    case PanelKind::Down: routes::default_up_down(app, kind, func); return;
    case PanelKind::Left:
    case PanelKind::Right: routes::default_left_right(app, kind, func); return;
    default: return;
    }
}

// Handlers differ in what they are given: those without func, such as the lock menu's, act the
// same with FUNC held.
void run_route(App& app, Route route, PanelKind kind, bool func) {
    switch (route) {
    case Route::Default: run_default(app, kind, func); return;
    case Route::Nothing: return;
    case Route::Naming: app.naming_key(kind, func); return;
    case Route::AssignCancel: routes::assign_cancel(app); return;
    case Route::SendFxPage: routes::send_fx_page(app, kind); return;
    case Route::MixerPage: routes::mixer_page(app, kind); return;
    case Route::PresetKitMenu: app.preset_kit_key(kind); return;
    case Route::Library: app.library_key(kind, func); return;
    case Route::Tags: app.tags_key(kind); return;
    case Route::Machine: app.machine_list_key(kind); return;
    case Route::ChainCancel: routes::chain_no(app); return;
    case Route::ChainBank: routes::chain_left_right(app, kind, func); return;
    case Route::SongEdit: routes::song_edit_key(app, kind, func); return;
    case Route::LockMenu: app.lock_menu_key(kind); return;
    case Route::SliceMenu: app.slice_menu_key(kind); return;
    case Route::SliceGrid: app.slice_grid_key(kind); return;
    case Route::SliceEdit: app.slice_edit_key(kind, func); return;
    case Route::Samples:
        // The frame returns the browser to its top menu while NO stays held.
        if (kind == PanelKind::No) app.no_hold_since = app.now();
        // These keys have no position of their own, so the index is 0; the trig keys pass their
        // real index from dispatch_key.
        app.samples_key(kind, 0, func);
        return;
    case Route::Setup: app.setup_key(kind, func); return;
    case Route::Settings: app.settings_key(kind, func); return;
    }
}

// YES, NO and the arrows once no kind route took them.
void screen_route(App& app, PanelKind kind, bool func) {
    const ScreenKeys& keys = screen_keys(app.screen);
    switch (kind) {
    case PanelKind::Yes: run_route(app, keys.yes, kind, func); return;
    case PanelKind::No:
        // The tests run left to right, so control_all_revert is called only while TRK is held on a
        // screen that allows it. When it returns false, NO carries on to the screen's own route.
        if (keys.trk_first && app.is_key_down(PanelKind::Trk) && app.control_all_revert()) return;
        run_route(app, keys.no, kind, func);
        return;
    case PanelKind::Up:
    case PanelKind::Down: run_route(app, keys.up_down, kind, func); return;
    // dispatch_key sends just YES, NO and the arrows here, so this case stands for Left and Right.
    default: run_route(app, keys.left_right, kind, func); return;
    }
}

}  // namespace

// FUNC has to be up, which keeps FUNC + PAGE combinations apart from the page gestures. default_no
// and default_left_right ask this before their step recording tests, so a held PAGE wins over the
// step cursor and the rest.
bool App::page_held() const {
    return is_key_down(PanelKind::Page) && grid_recording && screen == Screen::Main && !is_key_down(PanelKind::Func);
}

// The modifiers are read once, before any handler runs, so a handler that changes the screen
// cannot alter how this press is routed. Each press ends in at most one route, and the order of
// the tests within a case is the priority between key combinations.
void App::dispatch_key(PanelKind kind, std::uint8_t index) {
    const bool func = is_key_down(PanelKind::Func);
    const bool song_steers = is_key_down(PanelKind::Song) && song_mode;
    switch (kind) {
    case PanelKind::Trig:
        // ASSIGN takes every trig key as a track choice, and the sample browser takes them only
        // while its bank selection is open. In all other states they stay ordinary trig keys, even
        // with another screen showing.
        if (screen == Screen::Assign) routes::assign_trig(*this, index);
        else if (screen == Screen::Samples && samples_browser.bank_select) samples_key(kind, index, func);
        else trig_key(index);
        return;
    case PanelKind::PageKey: routes::page_key(*this, index, func); return;
    case PanelKind::Func:
        // Elsewhere FUNC does nothing by itself; the other keys look at whether it is down.
        if (screen == Screen::Naming) naming_char_cell(name_buffer);
        return;
    case PanelKind::Trk: routes::trk_key(*this, func); return;
    case PanelKind::Ptn: routes::ptn_key(*this, func); return;
    case PanelKind::Song: routes::song_key(*this, func); return;
    case PanelKind::Keyboard: routes::keyboard_key(*this, func); return;
    case PanelKind::Rec:
    case PanelKind::Play:
    case PanelKind::Stop:
        // On the song screen FUNC turns the three transport keys into row clipboard keys, ahead of
        // the general clipboard.
        if (func && screen == Screen::Song) {
            routes::row_clipboard(*this, kind);
            return;
        }
        // A true result means the clipboard used the key, and the transport must then not react:
        // otherwise one press would both edit and start, stop or record.
        if (clipboard_key(kind)) return;
        if (kind == PanelKind::Rec) routes::rec_key(*this);
        else if (kind == PanelKind::Play) routes::play_key(*this);
        else routes::stop_key(*this);
        return;
    case PanelKind::Yes:
        // A held PRESET/KIT key in perform kit mode wins over every screen, so the kit can be
        // saved from CHAIN or SONG too. FUNC + YES during pattern selection opens an empty chain,
        // which is why default_yes saves no pattern in that state.
        if (perform_kit && is_key_down(PanelKind::PresetKit)) open_library(LibraryKind::Kits, LibraryMode::Save, false);
        else if (screen == Screen::Chain) routes::chain_yes(*this);
        else if (screen == Screen::Song) routes::song_edit_key(*this, kind, func);
        else if (func && pattern_select) open_chain(false);
        else screen_route(*this, kind, func);
        return;
    case PanelKind::No:
        if (perform_kit && is_key_down(PanelKind::PresetKit)) routes::kit_reloaded(*this);
        else screen_route(*this, kind, func);
        return;
    case PanelKind::Up:
    case PanelKind::Down:
        // With SONG held in song mode, up, down and left steer the song from whatever screen is
        // showing, and the screen's own route is passed over.
        if (song_steers) routes::song_up_down(*this, kind);
        else screen_route(*this, kind, func);
        return;
    case PanelKind::Left:
        if (song_steers) routes::song_left(*this);
        else screen_route(*this, kind, func);
        return;
    // RIGHT has no song action, so it follows the screen even with SONG held.
    case PanelKind::Right: screen_route(*this, kind, func); return;
    case PanelKind::Page: routes::page_button(*this, func); return;
    case PanelKind::Tempo: routes::tempo_key(*this, func); return;
    case PanelKind::Samples: routes::sampling_key(*this, func); return;
    case PanelKind::Settings:
        // The naming screen uses this key itself, so the settings cannot open over an unfinished
        // name.
        if (screen == Screen::Naming) naming_key(kind, func);
        else settings_panel_key(func);
        return;
    case PanelKind::PresetKit: routes::preset_kit_button(*this, func); return;
    }
}

}  // namespace quill
