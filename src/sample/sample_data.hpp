// A decoded sample: two channels of 32-bit floats at the engine's rate.
#pragma once

#include <memory>
#include <string>
#include <vector>

namespace quill {

// Decoded once, then shared read-only by reference count between the project's
// sample slots, play snapshots and voices; the last holder frees it (never on the
// audio thread). `left` and `right` have the same length, the sample's frame count.
struct SampleData {
    std::string name;  // the file name without its extension, "sample" or "RECORDING"
    std::vector<float> left;
    std::vector<float> right;

    std::size_t frames() const noexcept { return left.size(); }
};

using SharedSample = std::shared_ptr<const SampleData>;

}  // namespace quill
