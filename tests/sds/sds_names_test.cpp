// File names for received samples.
#include "sds/sds_names.hpp"

#include <gtest/gtest.h>

#include <fstream>

#include "support/temp_dir.hpp"

namespace quill {
namespace {

namespace fs = std::filesystem;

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

using UniqueWavPath = test_support::TempDirTest;

TEST_F(UniqueWavPath, TakesTheFirstFreeNumberAndCountsAnythingAsTaken) {
    EXPECT_EQ(unique_wav_path(dir_, "kick"), dir_ / "kick.wav");
    std::ofstream(dir_ / "kick.wav") << "x";
    EXPECT_EQ(unique_wav_path(dir_, "kick"), dir_ / "kick_2.wav");
    fs::create_directory(dir_ / "kick_2.wav");
    fs::create_symlink(dir_ / "nowhere", dir_ / "kick_3.wav");
    EXPECT_EQ(unique_wav_path(dir_, "kick"), dir_ / "kick_4.wav");
    EXPECT_EQ(file_stem_text(dir_ / "kick_4.wav"), "kick_4");
}

TEST_F(UniqueWavPath, FallsBackToThePlainNameWhenAllNumbersAreTaken) {
    std::ofstream(dir_ / "s.wav") << "x";
    for (int n = 2; n <= 9999; ++n) std::ofstream(dir_ / ("s_" + std::to_string(n) + ".wav"));
    EXPECT_EQ(unique_wav_path(dir_, "s"), dir_ / "s.wav");
}

}  // namespace
}  // namespace quill
