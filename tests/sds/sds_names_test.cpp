// File names for received samples.
#include "sds/sds_names.hpp"

#include <gtest/gtest.h>

#include <fstream>

#include "support/temp_dir.hpp"

namespace quill {
namespace {

namespace fs = std::filesystem;

// Checks how a received name becomes a file name, and which path each attempt number gives. The
// order of the cleaning steps decides the odd cases: " .wav" first loses its extension, then its
// blank, and nothing is left, while ".wav" alone is kept.
TEST(SanitizeSampleName, Table) {
    const std::pair<std::string, std::optional<std::string>> cases[] = {
        {"kick", "kick"},
        {"kick.WAV", "kick"},
        {"kick.wav.wav", "kick.wav"},
        {".wav", ".wav"},             // nothing before it: kept
        {"a/b\\c:d*e?f\"g<h>i|j", "a_b_c_d_e_f_g_h_i_j"},
        {"tab\there", "tab_here"},
        {"del\x7F", "del_"},
        {"c1 \xC2\x85 \xC2\x9F", "c1 _ _"},  // C1 control characters
        {"  pad  ", "pad"},
        {"name...", "name"},
        {"name. . .", "name. ."},     // dots go once, before the last trim
        {" kick.wav ", "kick.wav"},   // ".wav" is looked for before trimming
        {"\xE3\x80\x80wide space\xE3\x80\x80", "wide space"},
        {"caf\xC3\xA9", "caf\xC3\xA9"},
        {"..", std::nullopt},
        {"   ", std::nullopt},
        {"", std::nullopt},
        {" .wav", std::nullopt},
    };
    for (const auto& [in, out] : cases) EXPECT_EQ(sanitize_sample_name(in), out) << in;
}

// Attempt 0 is the bare name and attempt n adds n + 1, so 9998 gives kick_9999 and is the last.
// Numbered names wrap instead: 998 + 3 = 1001 becomes SDS001, and attempts 0 to 999 visit each
// number once.
TEST(SampleNamePaths, NamedThenNumberedAndNothingAfterTheLast) {
    const fs::path d = "up";
    EXPECT_EQ(sample_name_path(d, "kick", 0), d / "kick.wav");
    EXPECT_EQ(sample_name_path(d, "kick", 1), d / "kick_2.wav");
    EXPECT_EQ(sample_name_path(d, "kick", 9998), d / "kick_9999.wav");
    EXPECT_EQ(sample_name_path(d, "kick", 9999), std::nullopt);
    EXPECT_EQ(numbered_sample_path(d, 998, 0), d / "SDS998.wav");
    EXPECT_EQ(numbered_sample_path(d, 998, 3), d / "SDS001.wav");
    EXPECT_EQ(numbered_sample_path(d, 998, 1000), std::nullopt);
    EXPECT_EQ(file_stem_text(d / "kick_4.wav"), "kick_4");
}

}  // namespace
}  // namespace quill
