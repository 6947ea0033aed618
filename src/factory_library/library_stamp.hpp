// The version stamp of the factory library: bytes that change whenever any
// sample file changes, and stay the same for the same files.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

#include "util/result.hpp"

namespace quill {

// The file of a library path inside a library folder: the "/"-separated
// parts joined as folders, the last one with ".wav" appended.
std::filesystem::path library_sample_file(const std::filesystem::path& factory_dir, std::string_view path);

// The 64-bit FNV-1a hash of `bytes`, continuing from `hash`.
std::uint64_t fnv1a64(std::string_view bytes, std::uint64_t hash = 0xcbf29ce484222325ull);

// The stamp of the library in `factory_dir`: one line naming the hash over
// every LIBRARY_SAMPLES file in table order (its path, its size and its
// bytes). Error "<file>: <reason>" when a file cannot be read.
Result<std::string> library_stamp(const std::filesystem::path& factory_dir);

}  // namespace quill
