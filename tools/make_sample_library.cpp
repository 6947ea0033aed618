// make_sample_library OUT: builds the factory sample library into the folder
// OUT (the "library" folder beside the program): OUT/FACTORY/<path>.wav for
// every sample, OUT/FACTORY/.stamp and OUT/factory-samples.html. Prints one
// line per sample and the total; exit code 1 with a message on failure.
#include <cstdio>
#include <filesystem>

#include <fmt/format.h>

#include "factory_library/library_sound.hpp"
#include "factory_library/library_writer.hpp"

int main(int argc, char** argv) {
    if (argc != 2 || argv[1][0] == '\0') {
        std::fputs("usage: make_sample_library OUT\n", stderr);
        return 2;
    }
    const auto report = quill::write_sample_library(std::filesystem::path(argv[1]));
    if (!report) {
        fmt::print(stderr, "make_sample_library: {}\n", report.error());
        return 1;
    }
    std::uintmax_t total = 0;
    for (const quill::WrittenSample& s : report->samples) {
        fmt::print("{:<28} {:5.2f} s  {:<6} {:7} bytes\n", s.path,
                   double(s.frames) / double(quill::LIBRARY_RATE), s.stereo ? "stereo" : "mono", s.bytes);
        total += s.bytes;
    }
    fmt::print("{} samples, {} bytes, {}", report->samples.size(), total, report->stamp);
    return 0;
}
