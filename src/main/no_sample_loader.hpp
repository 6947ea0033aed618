// The program's sample loader until sample files and the factory library can be
// read: every file fails with an error saying so, and no "factory:" reference
// resolves. Renders then play those slots as silence.
#pragma once

#include "model/sample_source.hpp"

namespace quill {

class NoSampleLoader final : public SampleLoader {
public:
    SampleFileResult load_file(const std::string& path, std::uint32_t rate) override;
    SharedSample load_factory(const std::string& reference, std::uint32_t rate) override;
};

}  // namespace quill
