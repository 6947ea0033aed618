#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "cli/parse_command_line.hpp"
#include "cli/usage_text.hpp"

namespace quill {
namespace {

std::vector<std::string> usage_lines() {
    std::vector<std::string> lines;
    std::string text(USAGE_TEXT);
    std::size_t start = 0;
    for (;;) {
        const std::size_t nl = text.find('\n', start);
        lines.push_back(text.substr(start, nl - start));
        if (nl == std::string::npos) return lines;
        start = nl + 1;
    }
}

TEST(CliUsage, FixedFirstAndLastEntries) {
    const std::vector<std::string> lines = usage_lines();
    ASSERT_GE(lines.size(), 6u);
    EXPECT_EQ(lines[0], "Usage: quillbeat [options]");
    EXPECT_EQ(lines[1], "");
    EXPECT_EQ(lines[2], "  --screenshot[=NAME]   Take a screenshot after start-up, save it as PNG in");
    EXPECT_EQ(lines[3], "                        $TMPDIR/quillbeat-shots, add a line to shots.log there, then quit.");
    EXPECT_EQ(lines[4], "                        Screenshot runs never save the session or the window position.");
    EXPECT_EQ(lines.back(), "  -h, --help            Show this text");
    EXPECT_NE(USAGE_TEXT.back(), '\n');
    EXPECT_NE(USAGE_TEXT.find("\u2026"), std::string_view::npos);
}

// Every entry line is two spaces, the synopsis and at least two spaces up to column
// 24; every other line continues a description at column 24. Each option named in
// the text is one the parser knows, and each appears once.
TEST(CliUsage, LayoutAndOptionsMatchTheParser) {
    const std::vector<std::string> lines = usage_lines();
    std::vector<std::string> names;
    for (std::size_t i = 2; i < lines.size(); ++i) {
        const std::string& line = lines[i];
        EXPECT_LE(line.size(), 107u) << line;
        if (line.starts_with(std::string(24, ' '))) {
            EXPECT_NE(line[24], ' ') << line;
            continue;
        }
        ASSERT_TRUE(line.starts_with("  -")) << line;
        const std::size_t gap = line.find("  ", 2);
        ASSERT_NE(gap, std::string::npos) << line;
        const std::size_t desc = line.find_first_not_of(' ', gap);
        EXPECT_EQ(desc, std::max<std::size_t>(24, gap + 2)) << line;
        const std::string synopsis = line.substr(2, gap - 2);
        names.push_back(synopsis.substr(0, synopsis.find_first_of(" [,")));
    }
    ASSERT_EQ(names.size(), 64u);
    EXPECT_EQ(names.front(), "--screenshot");
    EXPECT_EQ(names.back(), "-h");
    for (std::size_t i = 0; i < names.size(); ++i) {
        for (std::size_t j = i + 1; j < names.size(); ++j) EXPECT_NE(names[i], names[j]);
        const CliParseResult r = parse_command_line(std::vector<std::string>{names[i], "1"});
        if (const auto* e = std::get_if<CliError>(&r)) {
            EXPECT_NE(e->message, "unknown option " + names[i]);
        }
    }
}

}  // namespace
}  // namespace quill
