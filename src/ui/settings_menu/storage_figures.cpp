// The STORAGE page's figures that need the disk, gathered when the page (or
// SYSEX RECEIVE, which lists the preset banks) opens, then on a thread of
// their own while it shows.
#include <chrono>
#include <filesystem>
#include <optional>
#include <system_error>

#include "model/folders.hpp"
#include "model/library_slots.hpp"
#include "model/project_files.hpp"
#include "ui/app/app.hpp"
#include "ui/settings_menu/settings_menu.hpp"

namespace quill {

namespace fs = std::filesystem;

namespace {

constexpr auto REFRESH_PERIOD = std::chrono::seconds(1);

std::uint64_t entry_count(const fs::path& folder) {
    std::uint64_t n = 0;
    std::error_code ec;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) ++n;
    return n;
}

bool storage_figures_shown(const App& app) {
    if (app.screen != Screen::Settings || app.settings_menu.path.empty()) return false;
    const std::uint8_t id = app.settings_menu.path.back().id;
    return id == menu_id::STORAGE || id == menu_id::SYSEX_RECEIVE;
}

}  // namespace

StorageFigures gather_storage_figures() { return gather_storage_figures(project_slot_summaries()); }

StorageFigures gather_storage_figures(const std::vector<std::optional<ProjectSlotSummary>>& summaries) {
    StorageFigures f;
    for (const auto& summary : summaries) f.projects += summary ? 1 : 0;
    f.presets = list_library_slots(presets_dir(), PRESET_SLOTS_PER_BANK).size();
    f.kits = entry_count(kits_dir());
    f.drive_bytes = folder_size(drive_root());
    f.receive_banks = preset_bank_labels(std::string("ANYWHERE"), 0, LIBRARY_BANK_COUNT);
    return f;
}

void App::take_storage_figures(const std::vector<std::optional<ProjectSlotSummary>>& summaries) {
    StorageCache& cache = storage_cache;
    // A gathering begun before these figures would bring older ones.
    cache.gathering.cancel();
    cache.figures = std::make_shared<const StorageFigures>(gather_storage_figures(summaries));
    cache.started = now();
}

void App::follow_storage_figures() {
    StorageCache& cache = storage_cache;
    if (std::optional<StorageFigures> gathered = cache.gathering.take())
        cache.figures = std::make_shared<const StorageFigures>(std::move(*gathered));
    if (!storage_figures_shown(*this)) {
        cache.started.reset();  // shown again, the page gathers at once
        return;
    }
    if (cache.gathering.pending()) return;  // the last gathering still runs
    const SteadyTime t = now();
    if (cache.started && t - *cache.started < REFRESH_PERIOD) return;
    cache.started = t;
    // A gathering that fails keeps the figures shown; the next comes as usual.
    cache.gathering.start([] { return gather_storage_figures(); },
                          [shown = cache.figures](const std::string&) { return shown ? *shown : StorageFigures{}; });
}

}  // namespace quill
