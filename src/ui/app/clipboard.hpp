// The clipboard of the copy, clear and paste keys: one copied item, and one
// level of undo for the last clear or paste.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "model/pattern.hpp"
#include "model/project.hpp"
#include "model/trig.hpp"

namespace quill {

namespace clip {
struct Pattern { std::shared_ptr<const quill::Pattern> pattern; };
struct Track { std::vector<Trig> trigs; };                        // all 128 trigs of one track
struct Trigs { std::vector<std::pair<std::uint64_t, Trig>> trigs; };  // (offset from the first held step, trig)
struct Page {
    std::uint8_t page = 0;  // 0 TRIG, 1 SRC, 2 FLTR, 3 AMP
    std::vector<std::pair<std::uint8_t, std::int16_t>> values;  // (parameter id, value)
};
struct TrackPage { std::vector<Trig> trigs; };  // the 16 trigs of one page of steps
}  // namespace clip

using Clip = std::variant<clip::Pattern, clip::Track, clip::Trigs, clip::Page, clip::TrackPage>;

// The project before and after a clear or paste, so that repeating the same
// combination right away undoes it.
struct ClipUndo {
    std::string key;
    std::shared_ptr<const Project> before;
    std::shared_ptr<const Project> after;
};

// What a key combination copies, clears or pastes.
enum class ClipScope : std::uint8_t { Trigs = 0, Page = 1, Track = 2, Pattern = 3, TrackPage = 4 };

// How a clear or paste went: done, undone by repeating it, or refused with a
// message (the project is then unchanged).
struct ClipResult {
    enum class Kind : std::uint8_t { Done, Undone, Refused };
    Kind kind = Kind::Done;
    std::string refusal;
};

// The operands of a clear or paste on the working pattern's track.
struct ClipTarget {
    ClipScope scope = ClipScope::Trigs;
    std::size_t track = 0;
    std::optional<std::uint8_t> page;      // the held page key, 0 TRIG .. 3 AMP
    std::vector<std::uint64_t> steps;      // held steps, ascending
    std::uint64_t step_page = 0;
};

struct Clipboard {
    std::optional<ClipUndo> undo;
    std::optional<Clip> clip;

    // Replaces the copied item and drops the undo record.
    void set(Clip c);
    // A clear (paste false) or paste on the working pattern's track; repeating
    // the same key text right after it, with the project untouched since,
    // undoes it. Defined in src/clip.
    ClipResult clear_or_paste(Project& project, const std::string& key, bool paste, const ClipTarget& target);
    // The same for stored pattern slot n (the working pattern when n is current).
    ClipResult clear_or_paste_slot(Project& project, const std::string& key, bool paste, std::uint64_t n);
};

namespace clip {
// The clip builders; copying never changes the project.
Clip copy_pattern(const Project& project, std::uint64_t n);
Clip copy_trigs(const Project& project, std::size_t track, const std::vector<std::uint64_t>& steps);
Clip copy_track(const Project& project, std::size_t track);
Clip copy_track_page(const Project& project, std::size_t track, std::uint64_t step_page);
Clip copy_page_params(const quill::Track& track, std::uint8_t page);
// "a PATTERN", "a TRACK", "TRIGS", "a PAGE", "a TRACK PAGE".
const char* clip_name(const Clip& c);
}  // namespace clip

}  // namespace quill
