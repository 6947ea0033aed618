// An offline render streams into its file: the memory it holds does not grow
// with its length.
#include <gtest/gtest.h>

#include <string>
#include <variant>
#include <vector>

#include "cli/parse_command_line.hpp"
#include "engine_alloc/counting_new.hpp"
#include "render/render_wav.hpp"
#include "sample/referenced_samples.hpp"
#include "support/sanitized.hpp"
#include "support/temp_dir.hpp"

namespace quill {
namespace {

using RenderMemory = test_support::TempDirTest;

TEST_F(RenderMemory, PeakDoesNotGrowWithTheLength) {
    const auto peak_of = [&](const std::string& seconds) {
        const auto file = dir_ / ("out" + seconds + ".wav");
        std::vector<std::string> args{"--render-wav", file.string(), "--seconds", seconds};
        CliParseResult parsed = parse_command_line(args);
        auto* options = std::get_if<CliOptions>(&parsed);
        EXPECT_TRUE(options);
        DecodingSampleLoader loader;
        test::CountAllocations guard;
        const Status st = render_wav_main(*options, file, loader);
        EXPECT_TRUE(st.ok()) << st.error();
        EXPECT_EQ(std::filesystem::file_size(file), 44 + std::stod(seconds) * 48000 * 4);
        return guard.counts().peak_bytes;
    };
    const std::int64_t short_render = peak_of("2");
    // Holding the whole render would take 12 bytes and more a frame: 5.8 MB here.
    const std::int64_t long_render = peak_of(test_support::SANITIZED ? "6" : "60");
    EXPECT_LT(long_render, short_render + 200'000) << short_render;
}

}  // namespace
}  // namespace quill
