// The factory library that the build made beside the program, decoded once
// per test program the way the program decodes it.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <string_view>

#include "factory_library/library_stamp.hpp"
#include "factory_library/library_writer.hpp"
#include "sample/load_sample.hpp"

namespace quill::test {

inline std::filesystem::path built_library_dir() { return QUILL_BUILT_LIBRARY; }

inline std::filesystem::path built_factory_dir() { return built_library_dir() / FACTORY_FOLDER; }

// The decoded sample of a library path; fails the calling test (and gives an
// empty sample) when it does not decode.
inline const SampleData& built_sample(std::string_view path) {
    static std::map<std::string, SampleData, std::less<>> decoded;
    if (auto it = decoded.find(path); it != decoded.end()) return it->second;
    auto loaded = load_sample_file(library_sample_file(built_factory_dir(), path), 48000);
    EXPECT_TRUE(loaded) << path << ": " << (loaded ? "" : loaded.error());
    SampleData data = loaded ? std::move(*loaded) : SampleData{};
    return decoded.emplace(std::string(path), std::move(data)).first->second;
}

}  // namespace quill::test
