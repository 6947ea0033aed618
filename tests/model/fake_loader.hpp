// A SampleLoader that decodes nothing: every path loads a one-frame sample unless it
// contains "missing", and every call is recorded.
#pragma once

#include <string>
#include <vector>

#include "model/sample_source.hpp"

namespace quill::test {

struct FakeLoader : SampleLoader {
    std::vector<std::string> file_calls;
    std::vector<std::string> factory_calls;

    static bool missing(const std::string& s) { return s.find("missing") != std::string::npos; }

    SampleFileResult load_file(const std::string& path, std::uint32_t) override {
        file_calls.push_back(path);
        if (missing(path)) return std::string("open: no such file");
        return SampleData{{0.5f}, {0.5f}};
    }
    SharedSample load_factory(const std::string& reference, std::uint32_t) override {
        factory_calls.push_back(reference);
        if (missing(reference)) return nullptr;
        return std::make_shared<const SampleData>(SampleData{{0.25f}, {0.25f}});
    }
};

}  // namespace quill::test
