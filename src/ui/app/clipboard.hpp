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

struct Clipboard {
    std::optional<ClipUndo> undo;
    std::optional<Clip> clip;
};

}  // namespace quill
