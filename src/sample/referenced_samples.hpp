// Loading every sample a project refers to, and the loader that decodes files.
#pragma once

#include "model/sample_ref.hpp"
#include "model/sample_source.hpp"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace quill {

// Resolves a "factory:" reference (the whole text, prefix included) to a decoded
// sample at the given rate, or null.
using FactorySampleSource = std::function<SharedSample(const std::string& reference, std::uint32_t rate)>;

// The sample loader of the program: files are decoded with load_sample_file,
// factory references go to `factory` (none resolve without it).
class DecodingSampleLoader final : public SampleLoader {
public:
    explicit DecodingSampleLoader(FactorySampleSource factory = {}) : factory_(std::move(factory)) {}

    // Thread: any (blocking I/O)
    SampleFileResult load_file(const std::string& path, std::uint32_t rate) override;
    // Thread: any (blocking I/O)
    SharedSample load_factory(const std::string& reference, std::uint32_t rate) override;

private:
    FactorySampleSource factory_;
};

// A slot whose reference did not load: its number (1-based), the reference's path
// and why.
struct SampleLoadFailure {
    std::size_t slot = 0;
    std::string path;
    std::string reason;
};

struct ReferencedSamples {
    DecodedSamples samples;                  // one per slot, in slot order; null when empty or failed
    std::vector<SampleLoadFailure> failures;  // the references that did not load, in slot order

    std::size_t failed() const noexcept { return failures.size(); }
};

// Loads the sample of each slot at `rate` (decode_sample_ref: "factory:" references
// from the factory library, other paths decoded from their files). An empty slot
// stays empty; a reference that fails leaves its slot empty and is listed with
// its reason.
// Thread: UI (blocking I/O)
ReferencedSamples load_referenced_samples(std::span<const std::optional<SampleRef>> slots,
                                          std::uint32_t rate, SampleLoader& loader);

}  // namespace quill
