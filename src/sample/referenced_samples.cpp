/*
 * Walks a project's sample slots, decoding each filled one through the given loader and collecting
 * failures beside the samples instead of stopping at the first.
 */
#include "sample/referenced_samples.hpp"

#include "sample/load_sample.hpp"

namespace quill {

SampleFileResult DecodingSampleLoader::load_file(const std::string& path, std::uint32_t rate) {
    Result<SampleData> decoded = load_sample_file(path, rate);
    if (!decoded) return decoded.error();
    return std::move(*decoded);
}

SharedSample DecodingSampleLoader::load_factory(const std::string& reference, std::uint32_t rate) {
    // Calling an empty std::function would throw, so a loader without a factory source answers
    // null.
    return factory_ ? factory_(reference, rate) : nullptr;
}

ReferencedSamples load_referenced_samples(std::span<const std::optional<SampleRef>> slots,
                                          std::uint32_t rate, SampleLoader& loader) {
    ReferencedSamples out;
    out.samples.reserve(slots.size());
    for (std::size_t i = 0; i < slots.size(); ++i) {
        SharedSample sample;
        if (const std::optional<SampleRef>& slot = slots[i]) {
            Result<SharedSample> decoded = decode_sample_ref(*slot, rate, loader);
            if (decoded) sample = std::move(*decoded);
            else out.failures.push_back({i + 1, slot->path, decoded.error()});
        }
        // Pushed for empty and failed slots too (as null), so that samples[i] belongs to slots[i].
        out.samples.push_back(std::move(sample));
    }
    return out;
}

}  // namespace quill
