#include "render/project_samples.hpp"

namespace quill {

DecodedSamples load_project_samples(const std::vector<std::optional<SampleRef>>& slots, std::uint32_t rate,
                                    SampleLoader& loader) {
    DecodedSamples out(slots.size());
    for (std::size_t i = 0; i < slots.size(); ++i)
        if (slots[i]) out[i] = load_sample_ref(*slots[i], rate, loader);
    return out;
}

}  // namespace quill
