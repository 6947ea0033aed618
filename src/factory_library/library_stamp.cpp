/*
 * Locates the library's files and reads them back to compute the stamp. A single hash runs on from
 * row to row, so it depends on table order and file contents but not on where the folder lies.
 */
#include "factory_library/library_stamp.hpp"

#include <fmt/format.h>

#include "factory_library/library_samples.hpp"
#include "util/text_file.hpp"

namespace quill {

namespace fs = std::filesystem;

fs::path library_sample_file(const fs::path& factory_dir, std::string_view path) {
    fs::path file = factory_dir;
    std::size_t from = 0;
    // For "a/b" the first pass appends the folder "a"; the second finds no slash and appends
    // "b.wav".
    while (true) {
        const std::size_t slash = path.find('/', from);
        const std::string_view part = path.substr(from, slash == std::string_view::npos ? path.npos : slash - from);
        if (slash == std::string_view::npos) {
            file /= std::string(part) + ".wav";
            return file;
        }
        file /= std::string(part);
        from = slash + 1;
    }
}

std::uint64_t fnv1a64(std::string_view bytes, std::uint64_t hash) {
    for (char c : bytes) {
        // Without the cast, a signed char of 0x80 or above would sign-extend and flip the upper
        // bits of the hash.
        hash ^= static_cast<unsigned char>(c);
        hash *= 0x100000001b3ull;
    }
    return hash;
}

Result<std::string> library_stamp(const fs::path& factory_dir) {
    std::uint64_t hash = fnv1a64("quillbeat factory library");
    for (const LibrarySample& sample : LIBRARY_SAMPLES) {
        const fs::path file = library_sample_file(factory_dir, sample.path);
        const Result<std::string> read = read_binary_file(file);
        if (!read) return Error{fmt::format("{}: {}", file.string(), read.error())};
        const std::string& bytes = *read;
        hash = fnv1a64(sample.path, hash);
        // The size between line breaks marks where the path ends and how many content bytes
        // follow.
        hash = fnv1a64(fmt::format("\n{}\n", bytes.size()), hash);
        hash = fnv1a64(bytes, hash);
    }
    return fmt::format("quillbeat factory library {:016x}\n", hash);
}

}  // namespace quill
