// Loading every sample a project refers to.
#pragma once

#include "sample/sample_data.hpp"
#include "sample/sample_ref.hpp"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

namespace quill {

// Resolves a "factory:" reference (the whole text, prefix included) to a decoded
// sample at the given rate, or null.
using FactorySampleLoader = std::function<SharedSample(std::string_view reference, std::uint32_t rate)>;

struct ReferencedSamples {
    std::vector<SharedSample> samples;  // one per slot, in slot order; null when empty or failed
    std::size_t failed = 0;             // references that did not load
};

// Loads the sample of each slot at `rate`: "factory:" references through
// `load_factory`, any other path with load_sample_file. An empty slot stays empty;
// a reference that fails leaves its slot empty and counts once (its error text is
// dropped).
// Thread: UI (blocking I/O)
ReferencedSamples load_referenced_samples(std::span<const std::optional<SampleRef>> slots,
                                          std::uint32_t rate,
                                          const FactorySampleLoader& load_factory);

}  // namespace quill
