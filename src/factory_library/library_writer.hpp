// Writes the factory library that is delivered beside the program:
// <out>/FACTORY/<path>.wav for every library sample, <out>/FACTORY/.stamp and
// <out>/factory-samples.html.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "model/folders.hpp"
#include "util/result.hpp"

namespace quill {


struct WrittenSample {
    std::string_view path;  // library path
    std::size_t frames;
    bool stereo;
    std::uintmax_t bytes;  // size of the WAV file
};

struct LibraryReport {
    std::vector<WrittenSample> samples;  // in LIBRARY_SAMPLES order
    std::string stamp;
};

// Makes every sample of LIBRARY_SAMPLES and writes the library into `out`
// (created when missing). The samples and the stamp are first written to
// "<out>/FACTORY.new"; only when all of them are written does that folder
// replace "<out>/FACTORY" whole, so no file of an older library stays behind
// and a failed run leaves the previous library as it was. The page is
// written last, atomically. Errors: "<path>: <reason>".
// Thread: UI (blocking I/O)
Result<LibraryReport> write_sample_library(const std::filesystem::path& out);

}  // namespace quill
