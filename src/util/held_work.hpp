// The beside() of a test double: work runs at once on the caller's thread,
// or, while `hold` is set, waits until the test runs it, as on a service that
// answers late.
#pragma once

#include <cstddef>
#include <functional>
#include <utility>
#include <vector>

namespace quill {

template <class Layer>
struct HeldWork {
    bool hold = false;
    std::vector<std::function<void(Layer&)>> waiting;

    void give(std::function<void(Layer&)> work, Layer& layer) {
        if (hold) waiting.push_back(std::move(work));
        else work(layer);
    }

    // Runs what waits, oldest first; how many pieces ran.
    std::size_t run(Layer& layer) {
        std::vector<std::function<void(Layer&)>> work = std::move(waiting);
        waiting.clear();
        for (auto& w : work) w(layer);
        return work.size();
    }
};

}  // namespace quill
