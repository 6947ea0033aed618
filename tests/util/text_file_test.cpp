#include "util/text_file.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <utility>

#include "support/temp_dir.hpp"

namespace quill {
namespace {

namespace fs = std::filesystem;

void write(const fs::path& p, const std::string& bytes) {
    std::ofstream(p, std::ios::binary) << bytes;
}

using ReadFileText = test_support::TempDirTest;

// Small and large files (the latter in memory of their own) give the bytes of
// read_text_file, and the same errors; the text survives being moved.
TEST_F(ReadFileText, SameContentAndErrorsAsTheWholeRead) {
    std::string large;
    for (int i = 0; large.size() < (std::size_t{3} << 20); ++i) large += "  \"k\u00e9y" + std::to_string(i) + "\": 1,\n";
    const std::pair<const char*, std::string> cases[] = {
        {"empty", ""}, {"small", "{\"a\": 1}"}, {"large", large}, {"large, bad UTF-8 at the end", large + "\xff"}};
    for (const auto& [name, bytes] : cases) {
        SCOPED_TRACE(name);
        const fs::path p = dir_ / "f.json";
        write(p, bytes);
        Result<FileText> text = read_file_text(p);
        Result<std::string> whole = read_text_file(p);
        ASSERT_EQ(bool(text), bool(whole));
        if (!whole) {
            EXPECT_EQ(text.error(), whole.error());
            continue;
        }
        FileText moved = std::move(*text);
        EXPECT_EQ(moved.view(), *whole);
    }
    Result<FileText> missing = read_file_text(dir_ / "missing");
    ASSERT_FALSE(missing);
    EXPECT_EQ(missing.error(), read_text_file(dir_ / "missing").error());
}

}  // namespace
}  // namespace quill
