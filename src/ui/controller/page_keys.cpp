// The six page keys (parameter pages, and with FUNC the screens behind them)
// and the PAGE key (FILL, the step page, PAGE SETUP lengths). PAGE's release
// is in key_release.cpp.
#include "ui/controller/key_messages.hpp"
#include "ui/controller/key_routes.hpp"
#include "ui/controller/page_lengths.hpp"

namespace quill {

namespace {

// The count depends on the active track's machine, so it is asked for again at each key press.
std::uint64_t subpages(const App& app, Page page) { return subpage_count(page, routes::active_machine(app)); }

}  // namespace

// The first press shows the mixer on the page last used, and further presses cycle through the
// pages. The remembered page is clamped because the page count follows the project.
void App::open_mixer() {
    const std::uint64_t pages = routes::mixer_page_count(project);
    if (screen == Screen::Mixer) mixer_page = (mixer_page + 1) % pages;
    else mixer_page = std::min(mixer_page, pages - 1);
    screen = Screen::Mixer;
}

std::uint64_t App::page_count() const { return pages_of_length(routes::page_length(*this)); }

void App::sync_fill() {
    const bool wanted = fill_hold || fill;
    // fill_sent follows what the engine got: a SetFill that a full ring (or
    // no device) dropped is sent again at the next change.
    if (wanted != fill_sent && send_command(cmd::SetFill{wanted})) fill_sent = wanted;
}

namespace routes {

void page_key(App& app, std::uint8_t n, bool func) {
    app.revert_pending_confirm();
    // Key numbers past the last page key are taken as the last one, which keeps the array index
    // below in range.
    const Page chosen = static_cast<Page>(std::min<std::uint8_t>(n, PAGE_KEY_COUNT - 1));
    if (func) {
        switch (chosen) {
        case Page::Trig: app.screen = Screen::Quantize; break;
        case Page::Src: app.open_machine_list(); break;
        case Page::Fltr:
            app.setup_page = 0;
            app.pending_dest.reset();  // dropped, not written back
            app.screen = Screen::Setup;
            break;
        case Page::Amp: app.screen = Screen::Sequencer; break;
        case Page::Fx: app.screen = Screen::SendFx; break;
        case Page::Mod: app.open_mixer(); break;
        }
        return;
    }
    const std::uint64_t count = subpages(app, chosen);
    // Only a second press on the page already in view moves to its next subpage; from another
    // screen the key just returns to the page.
    if (chosen == app.page && app.screen == Screen::Main) {
        app.subpage = (app.subpage + 1) % count;
    } else {
        // Saved before the chosen page's entry is read, so coming back to the same page from
        // another screen finds its current subpage again.
        app.page_subpages[static_cast<std::size_t>(app.page) % PAGE_KEY_COUNT] = app.subpage;
        // The remembered subpage is clamped, since a change of machine may have left the page with
        // fewer subpages.
        app.subpage = app.settings().remember_sub
                          ? std::min(app.page_subpages[static_cast<std::size_t>(chosen)], count - 1)
                          : 0;
    }
    app.page = chosen;
    app.screen = Screen::Main;
}

void page_button(App& app, bool func) {
    if (func) {
        app.screen = Screen::Length;
        return;
    }
    if (app.screen == Screen::Length) {
        app.set_track_length(page_setup_next_length(page_length(app)));
        return;
    }
    // Tested before the latched fill, so YES with PAGE arms a fill even while FILL is on.
    if (app.is_key_down(PanelKind::Yes)) {
        app.send_command(cmd::ArmFill{});
        app.page_key_used = true;
        app.set_status_message(key_msg::FILL_ARMED);
        return;
    }
    // This press only switches the latched fill off; returning here keeps it from starting a held
    // fill as well.
    if (app.fill) {
        app.fill = false;
        app.page_key_used = true;
        app.sync_fill();
        app.set_status_message(key_msg::FILL_OFF);
        return;
    }
    app.page_key_used = false;
    // Holding PAGE fills only while the engine plays and grid recording is off.
    if (app.engine_playing() && !app.grid_recording) {
        app.fill_hold = true;  // FILL plays while PAGE is held
        app.sync_fill();
    }
}

void step_subpage(App& app, bool down) {
    const std::uint64_t count = subpages(app, app.page);
    // Going up adds count - 1 instead of subtracting 1, which would wrap below zero: with 3
    // subpages, 0 goes to (0 + 2) % 3 = 2.
    app.subpage = down ? (app.subpage + 1) % count : (app.subpage % count + count - 1) % count;
}

void step_length_power(App& app, bool up) {
    const std::uint64_t length = page_length(app);
    const std::uint64_t next = up ? power_of_two_above(length) : power_of_two_below(length);
    // At the ends, 128 going up and 1 or 2 going down, the length comes back unchanged and nothing
    // is set or marked dirty. From 100, up gives 128 and down gives 64.
    if (next != length) app.set_track_length(next);
}

void step_page_by(App& app, int d) {
    const std::uint64_t pages = app.page_count();
    // step_page is first brought within the current pages, so the move starts from a page that
    // exists.
    const std::uint64_t at = app.step_page % pages;
    app.step_page = d > 0 ? (at + 1) % pages : (at + pages - 1) % pages;
    app.page_key_used = true;
    say(app, key_msg::PAGE_OF, app.step_page + 1, pages);
}

void page_loop_off(App& app) {
    app.page_key_used = true;
    app.page_loop = 0;
    // The loop is held in the App and as a mask shared with the audio side, so both are cleared;
    // without audio there is only the first.
    if (app.audio && app.audio->shared) store(app.audio->shared->page_mask, std::uint32_t{0});
    app.set_status_message(key_msg::PAGE_LOOP_OFF);
}

}  // namespace routes

}  // namespace quill
