// Sample slots: the project's references and the application's decoded audio kept
// in step, slot n at index n - 1 of both.
#include <cassert>

#include "model/project.hpp"
#include "params/counts.hpp"

namespace quill {

// The two sources fail differently: a null from load_factory becomes a fixed text, while load_file
// brings its own text in the variant.
Result<SharedSample> decode_sample_ref(const SampleRef& ref, std::uint32_t rate, SampleLoader& loader) {
    if (ref.is_factory()) {
        if (SharedSample sample = loader.load_factory(ref.path, rate)) return sample;
        return Error{"not in the factory library"};
    }
    auto decoded = loader.load_file(ref.path, rate);
    // The audio is moved out of the variant into the shared object, so the sample vectors are not
    // copied.
    if (auto* data = std::get_if<SampleData>(&decoded)) return SharedSample(std::make_shared<const SampleData>(std::move(*data)));
    return Error{std::get<std::string>(std::move(decoded))};
}

SharedSample load_sample_ref(const SampleRef& ref, std::uint32_t rate, SampleLoader& loader) {
    Result<SharedSample> sample = decode_sample_ref(ref, rate, loader);
    return sample ? std::move(*sample) : nullptr;
}

// Slot 0 and slots past MAX_SAMPLE_SLOT are ignored. Empty entries at the end are trimmed, so the
// last entry is a used slot: with slots 1 and 3 filled, clearing 3 leaves a list of one. The
// decoded list is not touched here.
void Project::set_sample(std::uint64_t slot, std::optional<SampleRef> ref) {
    if (slot == 0 || slot > MAX_SAMPLE_SLOT) return;
    if (samples.size() < slot) samples.resize(slot);
    samples[slot - 1] = std::move(ref);
    while (!samples.empty() && !samples.back()) samples.pop_back();
}

// A path already listed returns its slot without loading anything, even when the name differs.
// Otherwise the lowest empty slot is taken: with 1 and 3 filled, slot 2.
std::optional<std::uint64_t> Project::add_sample(DecodedSamples& decoded, std::uint32_t rate,
                                                 const SampleRef& ref, SampleLoader& loader) {
    for (std::size_t i = 0; i < samples.size(); ++i)
        if (samples[i] && samples[i]->path == ref.path) return i + 1;

    // Find the slot before loading, so a full table decodes nothing.
    std::uint64_t slot = 1;
    while (slot <= MAX_SAMPLE_SLOT && slot <= samples.size() && samples[slot - 1]) ++slot;
    if (slot > MAX_SAMPLE_SLOT) return std::nullopt;

    SharedSample audio = load_sample_ref(ref, rate, loader);
    if (!audio) return std::nullopt;

    // Both lists change only once the audio is there, so a failed load leaves them as they were.
    set_sample(slot, ref);
    if (decoded.size() < slot) decoded.resize(slot);
    decoded[slot - 1] = std::move(audio);
    return slot;
}

}  // namespace quill
