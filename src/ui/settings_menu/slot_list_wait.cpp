// The slot list, STORAGE and SYSEX RECEIVE when the project slots'
// summaries are not all known: a worst-case project file is hundreds of
// megabytes, and its "name" comes last. Small files are read in the frame;
// larger ones beside the interface, and the frame that finds them all known
// completes what waited; the input that came meanwhile acts after it.
#include <chrono>
#include <utility>

#include <fmt/format.h>

#include "model/project_files.hpp"
#include "ui/app/app.hpp"
#include "ui/settings_menu/settings_internal.hpp"
#include "ui/settings_menu/settings_menu.hpp"
#include "util/time_limits.hpp"

namespace quill {

namespace {

using Summaries = std::vector<std::optional<ProjectSlotSummary>>;

// Files not read yet up to this size together are read in the frame (a few
// milliseconds).
constexpr std::uint64_t READ_IN_FRAME_BYTES = std::uint64_t{1} << 20;
// Readings started anew for files that changed while they were read.
constexpr int MAX_PASSES = 3;

// Completes what waited, with the summaries read; `unread`: the first slot
// whose file was not read in time.
void complete(App& app, App::SlotListWait wait, const Summaries& summaries, std::optional<std::size_t> unread) {
    SettingsMenu& m = app.settings_menu;
    if (wait.refresh) m.slots = slot_list_of(summaries);
    // The opening only on the menu it was asked on: a key that left it
    // meanwhile (SETTINGS, a screen of its own) ends it.
    if (wait.enter && app.screen == Screen::Settings && m.path == wait.path) {
        settings_detail::take_slot_summaries(app, *wait.enter, summaries);
        MenuPos pos = *wait.enter;
        pos.cursor = 0;
        m.path.push_back(pos);
        if (wait.message) app.set_status_message_owned(std::move(*wait.message));
    }
    if (unread)
        app.set_status_message_owned(fmt::format(
            "Project slot {:03} could not be read in time: slots not read yet are listed as empty", *unread + 1));
}

}  // namespace

std::vector<SlotSummary> slot_list_of(const std::vector<std::optional<ProjectSlotSummary>>& summaries) {
    std::vector<SlotSummary> slots(summaries.size());
    for (std::size_t i = 0; i < summaries.size(); ++i) {
        if (!summaries[i]) continue;
        slots[i].name = summaries[i]->name;
        slots[i].protected_ = summaries[i]->protected_;
    }
    return slots;
}

std::optional<Summaries> App::slot_summaries_or_wait(SlotListWait then) {
    if (!slot_list_wait) {
        KnownSlotSummaries known = known_project_slot_summaries();
        if (known.unread.empty()) return std::move(known.summaries);
        if (known.unread_bytes <= READ_IN_FRAME_BYTES || screenshot_run()) return project_slot_summaries();
        slot_list_wait.emplace();
        slot_list_wait->files_done = slot_reading.files_done();
        slot_list_wait->moved = clock_now();
        slot_reading.start();
    }
    SlotListWait& wait = *slot_list_wait;
    wait.refresh = wait.refresh || then.refresh;
    if (then.enter) {
        wait.enter = then.enter;
        wait.path = settings_menu.path;
        wait.message.reset();
    }
    return std::nullopt;
}

void App::follow_slot_summaries() {
    if (!slot_list_wait) return;
    SlotListWait& wait = *slot_list_wait;
    bool late = false;
    if (slot_reading.running()) {
        const std::uint64_t done = slot_reading.files_done();
        if (done != wait.files_done) {
            wait.files_done = done;
            wait.moved = clock_now();
            return;
        }
        if (clock_now() - wait.moved < SLOT_READ_LIMIT) return;
        late = true;
    }
    KnownSlotSummaries known = known_project_slot_summaries();
    if (!known.unread.empty() && !late) {
        if (wait.passes < MAX_PASSES) {
            // Files changed after they were read: once more.
            ++wait.passes;
            wait.moved = clock_now();
            slot_reading.start();
            return;
        }
        late = true;
    }
    SlotListWait done = std::move(wait);
    slot_list_wait.reset();
    std::optional<std::size_t> unread;
    if (late && !known.unread.empty()) unread = known.unread.front();
    complete(*this, std::move(done), known.summaries, unread);
}

void App::finish_slot_list_wait_now() {
    if (!slot_list_wait) return;
    SlotListWait done = std::move(*slot_list_wait);
    slot_list_wait.reset();
    complete(*this, std::move(done), project_slot_summaries(), std::nullopt);
}

void settings_detail::take_slot_summaries(App& app, const MenuPos& pos, const Summaries& summaries) {
    if (pos.id == menu_id::SLOT_LIST) app.settings_menu.slots = slot_list_of(summaries);
    else app.take_storage_figures(summaries);
}

void settings_detail::refresh_slots(App& app) {
    App::SlotListWait wait;
    wait.refresh = true;
    if (std::optional<Summaries> summaries = app.slot_summaries_or_wait(std::move(wait)))
        app.settings_menu.slots = slot_list_of(*summaries);
}

}  // namespace quill
