// The clipboard's operations on a project: building clips, clearing and
// pasting with one level of undo.
#include <algorithm>
#include <array>
#include <utility>

#include <fmt/format.h>

#include "params/counts.hpp"
#include "params/page_map.hpp"
#include "params/param_defs.hpp"
#include "ui/app/clipboard.hpp"

namespace quill {
namespace {

constexpr std::array<const char*, 4> CLIP_PAGE_NAMES{"TRIG", "SRC", "FLTR", "AMP"};

// A page number past the table is capped at 3, so it reads as AMP instead of indexing out of
// range.
const char* page_name(std::uint8_t page) { return CLIP_PAGE_NAMES[std::min<std::size_t>(page, 3)]; }

const char* scope_clip_name(ClipScope scope) {
    switch (scope) {
    case ClipScope::Trigs: return "TRIGS";
    case ClipScope::Page: return "a PAGE";
    case ClipScope::Track: return "a TRACK";
    case ClipScope::Pattern: return "a PATTERN";
    case ClipScope::TrackPage: return "a TRACK PAGE";
    }
    return "";
}

// The trigs of track t, STEP_COUNT of them (a short list is read as empty
// trigs past its end).
std::vector<Trig> empty_trigs() { return std::vector<Trig>(STEP_COUNT); }

// A step past the end of a short list reads as a default Trig, so copies can take in steps the
// track has not stored yet.
Trig trig_or_empty(const Track& track, std::uint64_t step) {
    return step < track.steps.size() ? track.steps[static_cast<std::size_t>(step)] : Trig{};
}

// Steps at or past STEP_COUNT are dropped. A shorter list is grown to full length first, which
// keeps the write below in range.
void put_trig(Track& track, std::uint64_t step, const Trig& trig) {
    if (step >= STEP_COUNT) return;
    if (track.steps.size() < STEP_COUNT) track.steps.resize(STEP_COUNT);
    track.steps[static_cast<std::size_t>(step)] = trig;
}

bool page_has(Page page, Machine machine, std::uint8_t id) {
    const std::vector<std::uint8_t> ids = page_param_ids(page, machine);
    return std::find(ids.begin(), ids.end(), id) != ids.end();
}

std::string kind_refusal(const Clip& held, const char* wanted) {
    return fmt::format("The clipboard holds {}, not {}", clip::clip_name(held), wanted);
}

constexpr const char* NOTHING_TO_PASTE = "Nothing to paste: copy first";

// The operation itself; a refusal text, or none when the project changed.
std::optional<std::string> scoped_operation(const std::optional<Clip>& held, Project& project, bool paste,
                                            const ClipTarget& t) {
    // An empty text is still a refusal: with_undo tests only whether a string is present, so a bad
    // track number ends as Refused with nothing to say.
    if (t.track >= project.tracks.size()) return std::string{};
    Track& track = project.tracks[t.track];
    if (!paste) {
        switch (t.scope) {
        case ClipScope::Trigs:
            // Clearing trigs strips the locks and the preset but leaves the trig itself on its
            // step. Steps past the end of a short list hold nothing to clear.
            for (std::uint64_t s : t.steps) {
                if (s >= track.steps.size()) continue;
                Trig& trig = track.steps[static_cast<std::size_t>(s)];
                trig.locks.clear();
                trig.preset.reset();
            }
            return std::nullopt;
        case ClipScope::Page:
            for (std::uint8_t id : page_param_ids(static_cast<Page>(t.page.value_or(0)), track.machine)) {
                const ParamDef* def = param_def(id);
                // Clearing a page puts each parameter back to the default of its definition, not
                // to zero. Ids without a definition or past the track's value list are skipped.
                if (def && id < track.values.size()) track.values[id] = def->def;
            }
            return std::nullopt;
        case ClipScope::Track: track.steps = empty_trigs(); return std::nullopt;
        case ClipScope::TrackPage:
            for (std::uint64_t s = t.step_page * STEPS_PER_PAGE; s < (t.step_page + 1) * STEPS_PER_PAGE; ++s)
                put_trig(track, s, Trig{});
            return std::nullopt;
        case ClipScope::Pattern:
            // Only the steps are replaced; the tracks keep their machines and parameter values.
            for (Track& each : project.tracks) each.steps = empty_trigs();
            return std::nullopt;
        }
        return std::nullopt;
    }
    if (!held) return std::string{NOTHING_TO_PASTE};
    const Clip& c = *held;
    switch (t.scope) {
    case ClipScope::Trigs: {
        const auto* trigs = std::get_if<clip::Trigs>(&c);
        if (!trigs) return kind_refusal(c, scope_clip_name(t.scope));
        // The first target step is the anchor, and the clip's offsets count from it. Offsets 0, 2
        // and 3 pasted at step 20 land on 20, 22 and 23, however many steps are held; trigs that
        // would fall past the last step are dropped.
        const std::uint64_t first = t.steps.empty() ? 0 : t.steps.front();
        for (const auto& [offset, trig] : trigs->trigs) {
            const std::uint64_t target = first + offset;
            if (target < STEP_COUNT) put_trig(track, target, trig);
        }
        return std::nullopt;
    }
    case ClipScope::Page: {
        const auto* page = std::get_if<clip::Page>(&c);
        if (!page) return kind_refusal(c, scope_clip_name(t.scope));
        // Page values go back only to the page they came from, so the refusal tells the user which
        // page key to hold.
        if (!t.page || *t.page != page->page)
            return fmt::format("The clipboard holds the {0} page: hold {0} + STOP", page_name(page->page));
        // The target track may have another machine than the one copied from. Each id is checked
        // against the target's own page, and ids it lacks are skipped while the rest still paste.
        for (const auto& [id, value] : page->values)
            if (page_has(static_cast<Page>(page->page), track.machine, id) && id < track.values.size())
                track.values[id] = value;
        return std::nullopt;
    }
    case ClipScope::Track: {
        const auto* whole = std::get_if<clip::Track>(&c);
        if (!whole) return kind_refusal(c, scope_clip_name(t.scope));
        track.steps = whole->trigs;
        track.steps.resize(STEP_COUNT);
        return std::nullopt;
    }
    case ClipScope::TrackPage: {
        const auto* page = std::get_if<clip::TrackPage>(&c);
        if (!page) return kind_refusal(c, scope_clip_name(t.scope));
        for (std::uint64_t k = 0; k < STEPS_PER_PAGE && k < page->trigs.size(); ++k)
            put_trig(track, t.step_page * STEPS_PER_PAGE + k, page->trigs[static_cast<std::size_t>(k)]);
        return std::nullopt;
    }
    case ClipScope::Pattern: {
        const auto* pattern = std::get_if<clip::Pattern>(&c);
        if (!pattern) return kind_refusal(c, scope_clip_name(t.scope));
        if (pattern->pattern) project.load_pattern(*pattern->pattern);
        return std::nullopt;
    }
    }
    return std::nullopt;
}

std::optional<std::string> slot_operation(const std::optional<Clip>& held, Project& project, bool paste,
                                          std::uint64_t n) {
    // The current pattern is edited in the project's working tracks, not in its stored slot. That
    // is why this test comes before the range check: the current number is valid even when no slot
    // is stored for it.
    const bool current = n == project.current;
    if (!current && n >= project.patterns.size()) return std::string{};
    if (paste) {
        if (!held) return std::string{NOTHING_TO_PASTE};
        const auto* pattern = std::get_if<clip::Pattern>(&*held);
        if (!pattern) return kind_refusal(*held, "a PATTERN");
        if (!pattern->pattern) return std::string{NOTHING_TO_PASTE};
        if (current) project.load_pattern(*pattern->pattern);
        else project.patterns.set(static_cast<std::size_t>(n), *pattern->pattern);
        return std::nullopt;
    }
    std::vector<Track>& tracks = current ? project.tracks : project.patterns.edit(static_cast<std::size_t>(n)).tracks;
    for (Track& track : tracks) track.steps = empty_trigs();
    return std::nullopt;
}

// The undo shared by both operations around `operation`.
template <class Operation>
ClipResult with_undo(Clipboard& board, Project& project, const std::string& key, Operation operation) {
    // The undo record is taken out before anything else, so it serves one attempt at most. Pasting
    // three times with the same key gives Done, Undone, Done, and a refused operation also leaves
    // nothing to undo.
    std::optional<ClipUndo> last = std::exchange(board.undo, std::nullopt);
    // A repeat undoes only if the key matches and the project still equals the state the operation
    // left. After any edit in between, the operation runs afresh, so undo cannot discard that
    // edit.
    if (last && last->key == key && last->before && last->after && project == *last->after) {
        project = *last->before;
        return {ClipResult::Kind::Undone, {}};
    }
    // The snapshot has to be taken before operation() runs, because that call changes the project
    // in place.
    auto before = std::make_shared<const Project>(project);
    // Refusals are found before anything changes.
    if (std::optional<std::string> refusal = operation()) {
        return {ClipResult::Kind::Refused, std::move(*refusal)};
    }
    // Both states are kept: `before` is what an undo restores, `after` is what the next call
    // compares the project with.
    board.undo = ClipUndo{key, std::move(before), std::make_shared<const Project>(project)};
    return {ClipResult::Kind::Done, {}};
}

}  // namespace

namespace clip {

Clip copy_pattern(const Project& project, std::uint64_t n) {
    // The current pattern is copied from the working state, so edits not yet in its slot are
    // included. A number past the stored patterns falls back to the working state too.
    if (n == project.current || n >= project.patterns.size())
        return Pattern{std::make_shared<const quill::Pattern>(project.working_pattern())};
    return Pattern{std::make_shared<const quill::Pattern>(project.patterns[static_cast<std::size_t>(n)])};
}

// Steps are stored as distances from the first one, which must be the lowest: steps 4, 6 and 7
// become 0, 2 and 3. A bad track or an empty step list gives an empty clip.
Clip copy_trigs(const Project& project, std::size_t track, const std::vector<std::uint64_t>& steps) {
    Trigs out;
    if (track >= project.tracks.size() || steps.empty()) return out;
    const std::uint64_t first = steps.front();
    for (std::uint64_t s : steps) out.trigs.emplace_back(s - first, trig_or_empty(project.tracks[track], s));
    return out;
}

Clip copy_track(const Project& project, std::size_t track) {
    Track out;
    out.trigs = track < project.tracks.size() ? project.tracks[track].steps : empty_trigs();
    out.trigs.resize(STEP_COUNT);
    return out;
}

Clip copy_track_page(const Project& project, std::size_t track, std::uint64_t step_page) {
    TrackPage out;
    for (std::uint64_t k = 0; k < STEPS_PER_PAGE; ++k)
        out.trigs.push_back(track < project.tracks.size()
                                ? trig_or_empty(project.tracks[track], step_page * STEPS_PER_PAGE + k)
                                : Trig{});
    return out;
}

// Parameter ids are stored beside their values, so that a paste can match them one by one on a
// track with a different machine.
Clip copy_page_params(const quill::Track& track, std::uint8_t page) {
    Page out;
    out.page = std::min<std::uint8_t>(page, 3);
    for (std::uint8_t id : page_param_ids(static_cast<quill::Page>(out.page), track.machine))
        if (id < track.values.size()) out.values.emplace_back(id, track.values[id]);
    return out;
}

// The cases are positions of the alternatives in the Clip variant; reordering those means
// reordering these.
const char* clip_name(const Clip& c) {
    switch (c.index()) {
    case 0: return "a PATTERN";
    case 1: return "a TRACK";
    case 2: return "TRIGS";
    case 3: return "a PAGE";
    default: return "a TRACK PAGE";
    }
}

}  // namespace clip

void Clipboard::set(Clip c) {
    clip = std::move(c);
    // Without this, pasting, copying something else and pasting again with the same keys would
    // undo the first paste instead of pasting the new clip.
    undo.reset();
}

ClipResult Clipboard::clear_or_paste(Project& project, const std::string& key, bool paste, const ClipTarget& target) {
    // The lambda works on references and is called before with_undo returns, or not at all when
    // the call turns out to be an undo.
    return with_undo(*this, project, key, [&] { return scoped_operation(clip, project, paste, target); });
}

ClipResult Clipboard::clear_or_paste_slot(Project& project, const std::string& key, bool paste, std::uint64_t n) {
    return with_undo(*this, project, key, [&] { return slot_operation(clip, project, paste, n); });
}

}  // namespace quill
