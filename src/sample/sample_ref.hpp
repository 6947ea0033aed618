// A reference to a sample, as a project, kit or preset stores it.
#pragma once

#include <string>
#include <string_view>

namespace quill {

// Paths that begin with this prefix name a sample of the factory library.
inline constexpr std::string_view FACTORY_PREFIX = "factory:";

struct SampleRef {
    std::string name;  // the name shown for the sample
    std::string path;  // "factory:" and a library path, or a file path
};

}  // namespace quill
