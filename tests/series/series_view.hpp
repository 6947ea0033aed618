// Readable views of a track's steps for the example-project tests.
#pragma once

#include <cstddef>
#include <vector>

#include "model/track.hpp"

namespace quill::test {

// 1-based step numbers.
using Steps = std::vector<std::size_t>;

// The 1-based steps of the track that are on.
inline std::vector<std::size_t> on_steps(const Track& t) {
    std::vector<std::size_t> out;
    for (std::size_t i = 0; i < t.steps.size(); ++i)
        if (t.steps[i].on) out.push_back(i + 1);
    return out;
}

// The trig on 1-based `step`.
inline const Trig& step(const Track& t, std::size_t step) { return t.steps.at(step - 1); }

// A trig that is on with these locks, in this order.
inline Trig on_with(std::initializer_list<Lock> locks) {
    Trig t;
    t.on = true;
    for (const Lock& l : locks) t.locks.push_back(l);
    return t;
}

}  // namespace quill::test
