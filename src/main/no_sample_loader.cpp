/*
 * Answers every load request at once, without touching the disk or looking at the requested rate.
 */
#include "main/no_sample_loader.hpp"

namespace quill {

SampleFileResult NoSampleLoader::load_file(const std::string& path, std::uint32_t) {
    return std::string("cannot decode ") + path + ": sample files cannot be read in this build";
}

SharedSample NoSampleLoader::load_factory(const std::string&, std::uint32_t) { return nullptr; }

}  // namespace quill
