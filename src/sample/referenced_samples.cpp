#include "sample/referenced_samples.hpp"

#include "sample/load_sample.hpp"

namespace quill {

namespace {

SharedSample load_reference(const SampleRef& ref, std::uint32_t rate,
                            const FactorySampleLoader& load_factory) {
    if (std::string_view(ref.path).starts_with(FACTORY_PREFIX))
        return load_factory ? load_factory(ref.path, rate) : nullptr;
    Result<SampleData> decoded = load_sample_file(ref.path, rate);
    if (!decoded) return nullptr;
    return std::make_shared<const SampleData>(std::move(*decoded));
}

}  // namespace

ReferencedSamples load_referenced_samples(std::span<const std::optional<SampleRef>> slots,
                                          std::uint32_t rate,
                                          const FactorySampleLoader& load_factory) {
    ReferencedSamples out;
    out.samples.reserve(slots.size());
    for (const std::optional<SampleRef>& slot : slots) {
        SharedSample sample = slot ? load_reference(*slot, rate, load_factory) : nullptr;
        if (slot && !sample) ++out.failed;
        out.samples.push_back(std::move(sample));
    }
    return out;
}

}  // namespace quill
