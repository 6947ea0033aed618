// Decoding a project's sample slots for an offline render.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "model/sample_ref.hpp"
#include "model/sample_source.hpp"
#include "sample/referenced_samples.hpp"

namespace quill {

// One decoded sample per slot (slot n at index n - 1), at `rate`: "factory:"
// references through the loader's factory cache, other paths decoded from their
// files. An empty slot, or one that cannot be loaded, stays null; the render goes
// on without that sample, and the slots that failed are listed with their reasons.
// Thread: UI or a batch run (blocking I/O)
ReferencedSamples load_project_samples(const std::vector<std::optional<SampleRef>>& slots, std::uint32_t rate,
                                    SampleLoader& loader);

}  // namespace quill
