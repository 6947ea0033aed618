// Installing a whole project, putting one sample into a slot, and the saved
// copies of the patterns.
#include <algorithm>
#include <utility>

#include "factory/refs/factory_refs.hpp"
#include "factory/refs/sample_cache.hpp"
#include "sample/picture_peaks.hpp"
#include "sample/referenced_samples.hpp"
#include "ui/app/app.hpp"

namespace quill {

std::size_t App::set_project(Project p) {
    p.normalize();
    page_loop = 0;
    if (audio && audio->shared) store(audio->shared->page_mask, 0u);
    p.master = project.master;

    ReferencedSamples loaded = load_project_samples(p.samples);
    sample_buffers = std::move(loaded.samples);
    keep_picture_peaks(sample_buffers);
    project = std::move(p);
    ++project_serial;
    saved_project = project;

    track = std::min<std::uint64_t>(track, TRACK_COUNT - 1);
    step_page = 0;
    queued.pending = false;
    pattern_select = false;
    if (song_mode || !chain.empty()) dirty = true;
    chain.clear();
    chain_committed.clear();
    chain_pos.reset();
    queued.from_sequence = false;
    song_mode = false;
    row_loop = false;
    song_select = false;
    row_mute = false;
    if (screen == Screen::Chain || screen == Screen::Song) screen = Screen::Main;
    dirty = true;

    if (loaded.failed() > 0 && !factory_library_present())
        set_status_message("No factory samples on this PC: the folder FACTORY of the +Rivur is empty");
    return loaded.failed();
}

ReferencedSamples App::load_project_samples(std::span<const std::optional<SampleRef>> slots) {
    if (sample_loader) return load_referenced_samples(slots, sample_rate, *sample_loader);
    DecodingSampleLoader decoder(load_sample_cached);
    return load_referenced_samples(slots, sample_rate, decoder);
}

SharedSample App::set_pool_sample(std::uint64_t slot, SampleRef ref, SharedSample sample) {
    if (slot < 1 || slot > MAX_SAMPLE_SLOT) return sample;
    project.set_sample(slot, std::move(ref));
    if (sample_buffers.size() < slot) sample_buffers.resize(slot);
    sample_buffers[slot - 1] = sample;
    keep_picture_peaks({sample});
    dirty = true;
    return sample;
}

namespace {

// What a project holds of the user's work: the stored patterns with the one
// shown stored in place, without which pattern shows, which song is chosen
// and the volume.
Project work_of(Project p) {
    p.store_pattern();
    p.current = 0;
    p.song = 0;
    p.master = 0;
    p.load_pattern(Pattern{});  // the pattern shown is in `patterns` now
    return p;
}

}  // namespace

bool App::has_unsaved_changes() const {
    return !saved_project || !(work_of(project) == work_of(*saved_project));
}

void App::mark_patterns_saved() {
    temp_patterns.clear();
    saved_patterns = project.patterns;
    if (project.current < saved_patterns.size()) saved_patterns.set(project.current, project.working_pattern());
}

}  // namespace quill
