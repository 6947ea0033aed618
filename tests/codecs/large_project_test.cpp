// Large project files, which are parsed as they are read: the same project,
// the same bytes when saved again, and the exact errors of the whole text.
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include <sys/stat.h>

#include "model/project_files.hpp"
#include "support/sanitized.hpp"
#include "support/temp_dir.hpp"
#include "support/worst_case_project.hpp"
#include "util/text_file.hpp"
#include "util/utf8.hpp"

namespace quill {
namespace {

namespace fs = std::filesystem;
using test_support::sized;

std::string bytes_of(const fs::path& p) {
    Result<std::string> bytes = read_binary_file(p);
    return bytes ? std::move(*bytes) : std::string("unreadable");
}

void write_bytes(const fs::path& p, const std::string& bytes) { std::ofstream(p, std::ios::binary) << bytes; }

// A project of a few megabytes: some stored patterns full (all of them with
// eight locks a trig, the largest project there is, outside the sanitizer
// builds).
Project large_project() {
    if (!test_support::SANITIZED) return test_support::worst_case_project(8);
    Project p = Project::create();
    for (std::size_t i = 0; i < 4; ++i) test_support::fill_worst_case_tracks(p.patterns.edit(i).tracks, static_cast<int>(i), 2);
    p.normalize();
    return p;
}

const Project& shared_project() {
    static const Project p = large_project();
    return p;
}

using LargeProjectFiles = test_support::TempDirTest;

TEST_F(LargeProjectFiles, LoadGivesTheProjectAndSavesAgainByteForByte) {
    const fs::path first = dir_ / "a.json", second = dir_ / "b.json";
    ASSERT_TRUE(save_project_file(first, shared_project()));
    ASSERT_GT(fs::file_size(first), std::uintmax_t{sized(200'000'000, 2'000'000)});
    Result<Project> loaded = load_project_file(first);
    ASSERT_TRUE(loaded) << loaded.error();
    EXPECT_TRUE(*loaded == shared_project());
    ASSERT_TRUE(save_project_file(second, *loaded));
    EXPECT_TRUE(bytes_of(first) == bytes_of(second));
}

// A fault anywhere in a large file gives the error of the whole text, with
// its line and column.
TEST_F(LargeProjectFiles, FaultsGiveTheErrorsOfTheWholeText) {
    Project small = Project::create();
    for (std::size_t i = 0; i < 2; ++i) test_support::fill_worst_case_tracks(small.patterns.edit(i).tracks, 1, 2);
    small.normalize();
    const std::string good = small.to_json_pretty();
    ASSERT_GT(good.size(), std::size_t{1} << 20);
    const std::size_t late = good.rfind("\"micro\"");
    const std::size_t name = good.find("\"TRACK 1");
    std::string cut_char = good;
    cut_char.replace(name + 1, 1, "\xC3");
    std::string late_bad = good;
    late_bad.replace(late, 7, "\"micro\" 3");
    std::string late_range = good;
    late_range.replace(good.find(':', good.rfind("\"preset\"")) + 2, 0, "9");
    const std::pair<const char*, std::string> cases[] = {
        {"truncated", good.substr(0, good.size() - 3)},
        {"a colon missing late", late_bad},
        {"a number out of range late", late_range},
        {"trailing text", good + "\n}"},
        {"a byte that is no UTF-8", cut_char},
        {"a character cut at the end", good + " \xE2\x82"},
    };
    for (const auto& [what, text] : cases) {
        SCOPED_TRACE(what);
        const fs::path p = dir_ / "bad.json";
        write_bytes(p, text);
        Result<Project> loaded = load_project_file(p);
        ASSERT_FALSE(loaded);
        // The whole text's error; bytes that are not UTF-8 fail a file before any parse.
        EXPECT_EQ(loaded.error(),
                  valid_utf8(text) ? Project::from_json(text).error() : "stream did not contain valid UTF-8");
    }
}

// A pipe is refused at once, without waiting for a writer.
TEST_F(LargeProjectFiles, PipesAreRefused) {
    const fs::path fifo = dir_ / "pipe.json";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    Result<Project> loaded = load_project_file(fifo);
    ASSERT_FALSE(loaded);
    EXPECT_EQ(loaded.error(), "not a regular file");
}

}  // namespace
}  // namespace quill
