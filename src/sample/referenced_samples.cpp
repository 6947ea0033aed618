#include "sample/referenced_samples.hpp"

#include "sample/load_sample.hpp"

namespace quill {

SampleFileResult DecodingSampleLoader::load_file(const std::string& path, std::uint32_t rate) {
    Result<SampleData> decoded = load_sample_file(path, rate);
    if (!decoded) return decoded.error();
    return std::move(*decoded);
}

SharedSample DecodingSampleLoader::load_factory(const std::string& reference, std::uint32_t rate) {
    return factory_ ? factory_(reference, rate) : nullptr;
}

ReferencedSamples load_referenced_samples(std::span<const std::optional<SampleRef>> slots,
                                          std::uint32_t rate, SampleLoader& loader) {
    ReferencedSamples out;
    out.samples.reserve(slots.size());
    for (const std::optional<SampleRef>& slot : slots) {
        SharedSample sample = slot ? load_sample_ref(*slot, rate, loader) : nullptr;
        if (slot && !sample) ++out.failed;
        out.samples.push_back(std::move(sample));
    }
    return out;
}

}  // namespace quill
