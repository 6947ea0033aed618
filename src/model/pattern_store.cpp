// Moving patterns between the stored list and the working fields.
#include <algorithm>
#include <cassert>

#include "model/project.hpp"

namespace quill {

// Each field copied here has its counterpart in load_pattern. A working field added to only one of
// the two would be lost, or left over from the previous pattern, when patterns are switched.
Pattern Project::working_pattern() const {
    Pattern p;
    p.tracks = tracks;
    p.length = length;
    p.kb = kb;
    p.fx = fx;
    p.quant = quant;
    p.euc = euc;
    p.setup = setup;
    p.name = pname;
    p.kit_slot = kit_slot;
    p.bpm = pbpm;
    p.swing = pswing;
    return p;
}

// The argument is copied first, so the moving overload empties the copy and the caller's pattern
// stays whole.
void Project::load_pattern(const Pattern& p) { load_pattern(Pattern(p)); }

void Project::load_pattern(Pattern&& p) {
    tracks = std::move(p.tracks);
    length = p.length;
    kb = p.kb;
    fx = std::move(p.fx);
    quant = p.quant;
    euc = p.euc;
    setup = p.setup;
    pname = std::move(p.name);
    kit_slot = p.kit_slot;
    pbpm = p.bpm;
    pswing = p.swing;
}

void Project::store_pattern() {
    assert(current < patterns.size() && "store_pattern needs a normalised project");
    // With NDEBUG the assert is gone, and this test alone keeps a project without stored patterns
    // from being indexed past its end.
    if (current < patterns.size()) patterns.set(current, working_pattern());
}

void Project::switch_pattern(std::uint64_t n) {
    // Must run while `current` still names the old pattern; after the next line the edits would
    // overwrite the target. With n = 200, index 127 becomes current.
    store_pattern();
    current = std::min<std::uint64_t>(n, PATTERN_COUNT - 1);
    assert(current < patterns.size() && "switch_pattern needs a normalised project");
    if (current < patterns.size()) load_pattern(patterns[current]);
}

std::uint64_t Project::track_length(std::size_t track) const {
    assert(track < TRACK_COUNT && "track index out of range");
    const std::uint64_t n = (setup.per_track && track < TRACK_COUNT) ? setup.tlen[track] : length;
    // A stored length of 0 plays as 1 step and 300 as 128.
    return std::clamp<std::uint64_t>(n, 1, STEP_COUNT);
}

void Project::clear_trigs_except(const std::vector<std::size_t>& keep) {
    for (std::size_t i = 0; i < tracks.size(); ++i) {
        // An empty `keep` clears every track; indexes past the last track match nothing.
        if (std::find(keep.begin(), keep.end(), i) != keep.end()) continue;
        for (Trig& t : tracks[i].steps) t = Trig{};
    }
}

}  // namespace quill
