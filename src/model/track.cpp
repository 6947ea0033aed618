/*
 * Builds new tracks and brings the value and step lists of existing ones to their expected sizes.
 * Both paths fill values through fill_default_values, so they get the same defaults.
 */
#include "model/track.hpp"

#include "params/counts.hpp"
#include "params/param_defs.hpp"

namespace quill {

std::vector<std::int16_t> default_values() {
    std::vector<std::int16_t> v;
    fill_default_values(v);
    return v;
}

void fill_default_values(std::vector<std::int16_t>& values) {
    if (values.size() >= PARAM_COUNT) return;
    values.reserve(PARAM_COUNT);
    // Starts at the first missing id, so values already present are kept.
    for (std::size_t id = values.size(); id < PARAM_COUNT; ++id) values.push_back(PARAM_DEFS[id].def);
}

Track Track::create(std::string name, Machine machine) {
    Track t;
    t.name = std::move(name);
    t.machine = machine;
    t.values = default_values();
    t.steps.resize(STEP_COUNT);
    return t;
}

void Track::fit_lists() {
    fill_default_values(values);
    // Steps past STEP_COUNT are dropped, unlike surplus values.
    steps.resize(STEP_COUNT);
}

std::vector<Track> default_tracks(std::size_t n) {
    std::vector<Track> out;
    out.reserve(n);
    for (std::size_t i = 0; i < n; ++i) out.push_back(Track::create("T" + std::to_string(i + 1), Machine::Oneshot));
    return out;
}

}  // namespace quill
