// References to samples and the slices of a sample.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace quill {

// A slice of a sample, in sample frames.
struct Slice {
    std::uint32_t start = 0;
    std::uint32_t end = 0;
    std::uint32_t loop = 0;

    bool operator==(const Slice&) const = default;
};

// Prefix of a path that names a sample of the factory library.
inline constexpr std::string_view FACTORY_PREFIX = "factory:";

// A reference to a sample. Two references name the same sample when their paths
// are equal byte for byte; the name is for display only.
struct SampleRef {
    std::string name;
    std::string path;  // "factory:" + library reference, or a file path

    bool operator==(const SampleRef&) const = default;

    bool is_factory() const noexcept { return path.starts_with(FACTORY_PREFIX); }
};

}  // namespace quill
