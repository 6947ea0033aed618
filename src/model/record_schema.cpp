/*
 * Holds the list rules that need the complete Trig and Pattern types, which the header only
 * declares.
 */
#include "model/record_schema.hpp"

#include "model/pattern.hpp"
#include "model/trig.hpp"
#include "params/counts.hpp"

namespace quill {

std::size_t written_step_count(const std::vector<Trig>& trigs) {
    // Only the tail is trimmed: empty, set, empty gives 2, and no trigs give 0.
    std::size_t n = trigs.size();
    while (n > 0 && trigs[n - 1].is_empty()) --n;
    return n;
}

void fit_read_steps(std::vector<Trig>& trigs) { trigs.resize(STEP_COUNT); }

std::vector<Pattern> read_patterns(std::vector<std::optional<Pattern>> patterns) {
    std::vector<Pattern> out;
    out.reserve(patterns.size());
    for (auto& p : patterns) out.push_back(p ? std::move(*p) : Pattern{});
    return out;
}

}  // namespace quill
