// REC, PLAY and STOP as copy, clear and paste: what the held keys point at,
// the messages, and the key text that lets a repeat undo.
#include <string>
#include <vector>

#include <fmt/format.h>
#include <fmt/ranges.h>

#include "model/labels.hpp"
#include "params/counts.hpp"
#include "ui/app/app.hpp"

namespace quill {
namespace {

// The trig count only chooses between singular and plural, and a page past 3 is labelled as AMP.
const char* scope_label(ClipScope scope, std::size_t held_trigs, std::uint8_t page) {
    static constexpr const char* PAGE_LABELS[] = {"TRIG PAGE", "SRC PAGE", "FLTR PAGE", "AMP PAGE"};
    switch (scope) {
    case ClipScope::Trigs: return held_trigs == 1 ? "TRIG" : "TRIGS";
    case ClipScope::Page: return PAGE_LABELS[page < 4 ? page : 3];
    case ClipScope::Track: return "TRACK";
    case ClipScope::Pattern: return "PATTERN";
    case ClipScope::TrackPage: return "TRACK PAGE";
    }
    return "";
}

// The message of a clear or paste: done, undone, or the refusal.
void report(App& app, const ClipResult& r, const std::string& what) {
    switch (r.kind) {
    case ClipResult::Kind::Done:
        app.set_status_message_owned(fmt::format("{} (repeat to undo)", what));
        app.dirty = true;
        break;
    case ClipResult::Kind::Undone:
        app.set_status_message_owned(fmt::format("UNDO: {}", what));
        app.dirty = true;
        break;
    // A refusal changed nothing in the project, so dirty is left as it was.
    case ClipResult::Kind::Refused: app.set_status_message_owned(r.refusal); break;
    }
}

}  // namespace

// Returns false, with nothing changed, when the held keys name no target. Any kind other than Stop
// and Rec is treated as clear.
bool App::clipboard_key(PanelKind kind) {
    const bool paste = kind == PanelKind::Stop;
    const bool copy = kind == PanelKind::Rec;
    const char* word = paste ? "paste" : "clear";

    // Keys are gathered in ascending order, so front() is the lowest one and the steps built from
    // them ascend, as copy_trigs needs for its offsets.
    std::vector<std::uint8_t> keys;
    for (std::uint8_t k = 0; k < TRIG_KEY_COUNT; ++k)
        if (is_key_down(PanelKind::Trig, k)) keys.push_back(k);
    std::optional<std::uint8_t> page_key;
    for (std::uint8_t p = 0; p < 4 && !page_key; ++p)
        if (is_key_down(PanelKind::PageKey, p)) page_key = p;
    const bool func = is_key_down(PanelKind::Func);
    const std::uint64_t first_step = std::min<std::uint64_t>(step_page, STEP_PAGE_COUNT - 1) * STEPS_PER_PAGE;
    const std::size_t t = active_track();

    // A stored pattern slot in PATTERN select mode.
    if (pattern_select && !keys.empty()) {
        // Only the lowest held trig key picks the slot; others are ignored. The bank is capped so
        // that the number stays within the last bank.
        const std::uint64_t n =
            std::min<std::uint64_t>(pattern_bank, PATTERN_BANK_COUNT - 1) * PATTERNS_PER_BANK + keys.front();
        bank_key_used = true;
        const std::string label = pattern_label(n);
        if (copy) {
            clipboard.set(clip::copy_pattern(project, n));
            set_status_message_owned(fmt::format("PATTERN {} COPIED", label));
            return true;
        }
        const ClipResult r = clipboard.clear_or_paste_slot(project, fmt::format("slot-{}-{}", word, n), paste, n);
        report(*this, r, fmt::format("PATTERN {} {}", label, paste ? "PASTED" : "CLEARED"));
        return true;
    }

    ClipScope scope;
    // The order of these tests is the priority: held trigs while grid recording, then PAGE without
    // FUNC, then a page key, then FUNC alone. Trig keys held outside grid recording do not select
    // a scope.
    if (grid_recording && !keys.empty()) {
        scope = ClipScope::Trigs;
        for (std::uint8_t k : keys) trig_edited[k] = true;
    } else if (is_key_down(PanelKind::Page) && !func) {
        scope = ClipScope::TrackPage;
        page_key_used = true;
    } else if (page_key) {
        scope = ClipScope::Page;
    } else if (func) {
        scope = grid_recording ? ClipScope::Track : ClipScope::Pattern;
    } else {
        return false;
    }

    ClipTarget target;
    target.scope = scope;
    target.track = t;
    target.page = page_key;
    target.step_page = std::min<std::uint64_t>(step_page, 7);
    for (std::uint8_t k : keys) target.steps.push_back(first_step + k);
    const char* label = scope_label(scope, keys.size(), page_key.value_or(0));

    if (copy) {
        switch (scope) {
        case ClipScope::Trigs: clipboard.set(clip::copy_trigs(project, t, target.steps)); break;
        // page_key can be dereferenced here because the Page scope is chosen only when one is
        // held.
        case ClipScope::Page: clipboard.set(clip::copy_page_params(project.tracks[t], *page_key)); break;
        case ClipScope::Track: clipboard.set(clip::copy_track(project, t)); break;
        case ClipScope::TrackPage: clipboard.set(clip::copy_track_page(project, t, target.step_page)); break;
        case ClipScope::Pattern: clipboard.set(clip::Pattern{std::make_shared<const Pattern>(project.working_pattern())}); break;
        }
        set_status_message_owned(fmt::format("{} COPIED", label));
        return true;
    }

    // Everything that defines the operation goes into the key, so a repeat undoes only with the
    // same word, scope, track and keys. The page field is 0 for no page key and one more than its
    // number otherwise, so TRIG gives 1 and SRC gives 2.
    const std::string key = fmt::format("{}-{}-{}-{}-{}-{}", word, static_cast<int>(scope), t,
                                        page_key ? *page_key + 1 : 0, target.steps, target.step_page);
    const ClipResult r = clipboard.clear_or_paste(project, key, paste, target);
    // Clearing trigs removes their locks and presets but not the trigs, hence the different word.
    const char* done_word = paste ? "PASTED" : scope == ClipScope::Trigs ? "LOCKS CLEARED" : "CLEARED";
    report(*this, r, fmt::format("{} {}", label, done_word));
    return true;
}

}  // namespace quill
