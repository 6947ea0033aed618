// A decoded sample: left and right channels of equal length at the engine's
// rate. Shared by reference count between the project's sample list,
// snapshots and voices, and never changed after decoding.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

namespace quill {

struct SampleData {
    std::vector<float> left;
    std::vector<float> right;

    // The sample's length in frames (the left channel's length).
    std::uint64_t frames() const noexcept { return left.size(); }
};

// One reference to a shared sample; empty means "no sample".
using SharedSample = std::shared_ptr<const SampleData>;

}  // namespace quill
