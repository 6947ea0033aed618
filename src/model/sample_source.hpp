// Decoded samples and where the model gets them from.
//
// The project stores only sample references; the decoded audio lives beside it in
// the application's list of decoded samples, slot n at index n - 1. Decoding files
// and the factory library's cache belong to the sample I/O and factory-content
// code, which the model reaches through a SampleLoader.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <variant>
#include <vector>

#include "model/sample_ref.hpp"
#include "util/result.hpp"

namespace quill {

// A decoded sample at the engine's rate: left and right of equal length. Shared by
// reference count and never changed after decoding.
struct SampleData {
    std::vector<float> left;
    std::vector<float> right;
    // The file name without its extension, "sample" when there is none, "RECORDING"
    // for a take.
    std::string name{};
};

using SharedSample = std::shared_ptr<const SampleData>;

// The application's list of decoded samples, one per sample slot (slot n at index
// n - 1); a null entry, or an index past the end, is a slot not loaded.
using DecodedSamples = std::vector<SharedSample>;

// The decoded sample, or an error text.
using SampleFileResult = std::variant<SampleData, std::string>;

class SampleLoader {
public:
    virtual ~SampleLoader() = default;

    // Reads and decodes a whole file at the given rate, on the calling thread.
    virtual SampleFileResult load_file(const std::string& path, std::uint32_t rate) = 0;

    // A "factory:" reference (prefix included) through the process-wide factory
    // cache; null when it does not resolve or cannot be decoded.
    virtual SharedSample load_factory(const std::string& reference, std::uint32_t rate) = 0;
};

}  // namespace quill

namespace quill {

// The decoded audio of a reference at the given rate: "factory:" references through
// the factory cache, anything else decoded from its file; or why it cannot be had
// (the decoder's text, or "not in the factory library").
Result<SharedSample> decode_sample_ref(const SampleRef& ref, std::uint32_t rate, SampleLoader& loader);

// decode_sample_ref without the reason: null when the sample cannot be had.
SharedSample load_sample_ref(const SampleRef& ref, std::uint32_t rate, SampleLoader& loader);

}  // namespace quill
