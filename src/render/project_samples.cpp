/*
 * Passes the slots, rate and loader straight to load_referenced_samples and returns its result.
 */
#include "render/project_samples.hpp"

namespace quill {

ReferencedSamples load_project_samples(const std::vector<std::optional<SampleRef>>& slots, std::uint32_t rate,
                                    SampleLoader& loader) {
    return load_referenced_samples(slots, rate, loader);
}

}  // namespace quill
