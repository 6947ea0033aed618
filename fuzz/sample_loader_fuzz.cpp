// libFuzzer target: arbitrary bytes as a sample file, loaded as the program
// loads one (decoding, the length bound, resampling). Every input must give a
// sample of two equal, finite channels within the bound, or an error text; a
// crash, a hang or memory beyond the fuzzer's limit is a fault.
//
// The target rate is low (1000 Hz) so that the largest resampling a small
// input can ask for (a file at 1 Hz) stays inside the fuzzer's memory limit;
// the bound itself is checked by the unit tests. Built outside the main build
// with clang; see run_fuzz.sh.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>

#include <unistd.h>

#include "sample/load_sample.hpp"
#include "sample/resample.hpp"

namespace {

// Extensions the decoder takes as hints; the first input byte picks one.
constexpr const char* EXTENSIONS[] = {"wav", "aiff", "flac", "mp3", "ogg", "m4a", "caf", "mka", "aac", "bin"};
constexpr std::uint32_t TARGET_RATE = 1000;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const char* ext = EXTENSIONS[data[0] % (sizeof EXTENSIONS / sizeof EXTENSIONS[0])];
    const std::string path = "/tmp/quill-sample-fuzz-" + std::to_string(::getpid()) + "." + ext;
    {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data + 1), static_cast<std::streamsize>(size - 1));
    }
    const quill::Result<quill::SampleData> s = quill::load_sample_file(path, TARGET_RATE);
    ::unlink(path.c_str());
    if (!s) {
        if (s.error().empty()) std::abort();
        return 0;
    }
    if (s->left.empty() || s->left.size() != s->right.size() || s->left.size() > quill::MAX_SAMPLE_FRAMES)
        std::abort();
    for (std::size_t i = 0; i < s->left.size(); ++i)
        if (!std::isfinite(s->left[i]) || !std::isfinite(s->right[i])) std::abort();
    return 0;
}
