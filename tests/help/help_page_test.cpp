// The help page: the line markup, the sample-page link, the page as a whole and
// its text checked against the default key map.
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "help/help_page.hpp"
#include "help/key_check.hpp"
#include "series/series_project.hpp"
#include "support/temp_dir.hpp"
#include "ui/keymap_model/keymap.hpp"
#include "ui/keymap_model/keymap_text.hpp"

namespace quill {
namespace {

// Runs a single line through the markup. The path is a dummy: none of the lines in the table asks
// for the sample page, so it never reaches the output.
std::string one_line(std::string_view line) {
    const std::string_view lines[] = {line};
    return help_lines_html(lines, "/nowhere/factory-samples.html");
}

// Counts matches that do not overlap, since each search resumes after the whole of the last match.
// `what` must not be empty: the search would then stay at the same place and never end.
std::size_t count_of(const std::string& text, const std::string& what) {
    std::size_t n = 0;
    for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + what.size())) ++n;
    return n;
}

// A line that fits none of the markup forms, or whose number cannot be read, falls back to an
// escaped paragraph. The near misses in the table pin where each form stops.
TEST(HelpMarkup, EachLineGivesItsPiece) {
    // Shared by "[ep:3]" and "[ep:+3]": a leading plus is accepted and leaves no trace in the
    // output, while a minus turns the line into a paragraph.
    const std::string ep3 =
        "<div class=\"ep\"><b>Tutorial 3 · Choose and shape sounds</b><a class=\"btn\" href=\"tut03/index.html\">Open "
        "Tutorial 3</a></div>\n";
    // Tutorial numbers run from 0 to 255, so 256 stays plain text. Leading zeros are dropped in
    // the label and the folder is padded to two digits: "007" gives "Tutorial 7" and "tut07".
    // Numbers without a title, such as 0 and 9, still give a button. A row splits at the first bar
    // after its opening one, so "|A|B|C" keeps "B|C" as its text.
    const struct {
        std::string_view line;
        std::string html;
    } cases[] = {
        {"[ep:3]", ep3},
        {"[ep:+3]", ep3},
        {"[ep:007]",
         "<div class=\"ep\"><b>Tutorial 7 · More patterns</b><a class=\"btn\" href=\"tut07/index.html\">Open Tutorial "
         "7</a></div>\n"},
        {"[ep:9]", "<div class=\"ep\"><b>Tutorial 9 · </b><a class=\"btn\" href=\"tut09/index.html\">Open Tutorial "
                   "9</a></div>\n"},
        {"[ep:0]", "<div class=\"ep\"><b>Tutorial 0 · </b><a class=\"btn\" href=\"tut00/index.html\">Open Tutorial "
                   "0</a></div>\n"},
        {"[ep:255]", "<div class=\"ep\"><b>Tutorial 255 · </b><a class=\"btn\" href=\"tut255/index.html\">Open "
                     "Tutorial 255</a></div>\n"},
        {"[ep:256]", "<p>[ep:256]</p>\n"},
        {"[ep:-1]", "<p>[ep:-1]</p>\n"},
        {"[ep:+]", "<p>[ep:+]</p>\n"},
        {"[ep:]", "<p>[ep:]</p>\n"},
        {"[ep:x]", "<p>[ep:x]</p>\n"},
        {"[version]",
         "<p class=\"version\">This is Quillbeat version 0.2.11. The title of this page shows the version too.</p>\n"},
        {"|YES|TEMPO + YES", "<div class=\"row\"><b>YES</b><span>TEMPO + YES</span></div>\n"},
        {"|A|B|C", "<div class=\"row\"><b>A</b><span>B|C</span></div>\n"},
        {"|word", "<div class=\"row\"><b>word</b><span></span></div>\n"},
        {"12. text", "<div class=\"step\"><b>12.</b><span>text</span></div>\n"},
        {"1.5. text", "<p>1.5. text</p>\n"},
        {"a1. text", "<p>a1. text</p>\n"},
        {". text", "<p>. text</p>\n"},
        {"##", "<p>##</p>\n"},
        {"## ", "<h3></h3>\n"},
        {"## Title", "<h3>Title</h3>\n"},
        {">", "<p>&gt;</p>\n"},
        {"> ", "<div class=\"tip\">TIP: </div>\n"},
        {"", "<div class=\"gap\"></div>\n"},
        {"a < b & \"c\" 'd'", "<p>a &lt; b &amp; &quot;c&quot; 'd'</p>\n"},
        {"* x", "<ul>\n<li>x</li>\n</ul>\n"},
    };
    for (const auto& c : cases) EXPECT_EQ(one_line(c.line), c.html) << "line: " << c.line;
}

TEST(HelpMarkup, ListItemsShareOneListThatClosesBeforeTheNextLine) {
    // The empty line stands between two runs of items, so the first list must close before the
    // gap. The last item has no line after it, so the end of the input must close the second list.
    const std::string_view lines[] = {"* one", "* two <", "", "* three"};
    EXPECT_EQ(help_lines_html(lines, "/nowhere"),
              "<ul>\n<li>one</li>\n<li>two &lt;</li>\n</ul>\n<div class=\"gap\"></div>\n<ul>\n<li>three</li>\n</ul>\n");
}

using SamplesPage = test_support::TempDirTest;

TEST_F(SamplesPage, MissingPageIsNamedAndPresentPageIsLinkedWithEscapes) {
    // This file is never created, which is what makes the page report it as missing.
    const auto missing = dir_ / "no page.html";
    EXPECT_EQ(samples_page_html(missing),
              "<p class=\"missing\">The sample page is not on this PC: " + missing.string() + "</p>\n");

    // Space, "#" and "%" would each break or change a file URL if they were left as they are.
    const auto folder = dir_ / "my #1 100%";
    std::filesystem::create_directories(folder);
    const auto page = folder / "factory-samples.html";
    // The temporary stream closes at the end of this statement, so the file exists before the page
    // looks for it.
    std::ofstream(page) << "x";
    std::string expected_path = folder.string();
    // The innermost replacement runs first and must be the one for "%". Done later, it would also
    // encode the percent signs of "%20" and "%23", giving "%2520" for a space.
    const std::string encoded = std::regex_replace(
        std::regex_replace(std::regex_replace(expected_path, std::regex("%"), "%25"), std::regex(" "), "%20"),
        std::regex("#"), "%23");
    EXPECT_EQ(samples_page_html(page), "<p><a class=\"btn\" href=\"file:///" + encoded.substr(1) +
                                           "/factory-samples.html\">Open the sample page</a></p>\n");
    // Checks the expectation itself: "my #1 100%" must have become "my%20%231%20100%25", or the
    // comparison above would prove little.
    EXPECT_NE(encoded.find("my%20%231%20100%25"), std::string::npos);
}

TEST(HelpPage, HasTheHeadContentsSectionsButtonsAndEnd) {
    const std::string page = build_help_page();
    EXPECT_TRUE(page.starts_with("<!doctype html>\n<html lang=\"en\"><head><meta charset=\"utf-8\"><title>Quillbeat "
                                 "Help · version 0.2.11</title><style>" +
                                 std::string(HELP_CSS) + "</style></head><body>\n<nav><h2>CONTENTS</h2>\n"));
    EXPECT_TRUE(page.ends_with("</main>\n</body></html>\n"));
    // Contents links and headings are counted by their common prefix, so a section added to or
    // taken from the manual needs both numbers changed.
    EXPECT_EQ(count_of(page, "<a href=\"#s"), 37u);
    EXPECT_EQ(count_of(page, "<h1 id=\"s"), 37u);
    // Position of the previous heading. Each heading must start further on than the last, which
    // proves the order of the sections and not just their presence.
    std::size_t last = 0;
    for (std::size_t i = 0; i < HELP_SECTIONS.size(); ++i) {
        const std::string heading = "<h1 id=\"s" + std::to_string(i + 1) + "\">" + std::to_string(i + 1) + ". " +
                                    html_escape(HELP_SECTIONS[i].title) + "</h1>\n";
        const std::size_t at = page.find(heading);
        // Stops the test here, because a position of npos stored in `last` would make the order
        // checks of the following headings meaningless.
        ASSERT_NE(at, std::string::npos) << heading;
        EXPECT_GT(at, last);
        last = at;
        EXPECT_NE(page.find("<a href=\"#s" + std::to_string(i + 1) + "\">"), std::string::npos);
    }
    // Titles are stored from index 0 while tutorials count from 1. The fixed "tut0" works because
    // these numbers have one digit.
    for (std::size_t n = 1; n <= 8; ++n) {
        const std::string button = "<b>Tutorial " + std::to_string(n) + " · " + std::string(TUTORIAL_TITLES[n - 1]) +
                                   "</b><a class=\"btn\" href=\"tut0" + std::to_string(n) + "/index.html\">";
        EXPECT_EQ(count_of(page, button), 1u) << button;
    }
    EXPECT_EQ(count_of(page, "<p class=\"version\">This is Quillbeat version 0.2.11."), 1u);
}

TEST(HelpPage, TellingLinesStandWhereTheyBelong) {
    // Sections are picked by position here, so moving one in the manual breaks these checks even
    // when its text is unchanged.
    EXPECT_EQ(HELP_SECTIONS[0].title, "Welcome");
    EXPECT_EQ(HELP_SECTIONS[36].title, "Change the PC keys");
    EXPECT_EQ(HELP_SECTIONS[0].lines.back(), "[version]");
    std::vector<std::string_view> eps;
    for (const auto line : HELP_SECTIONS[1].lines)
        if (line.starts_with("[ep:")) eps.push_back(line);
    EXPECT_EQ(eps, (std::vector<std::string_view>{"[ep:1]", "[ep:2]", "[ep:3]", "[ep:4]", "[ep:5]", "[ep:6]",
                                                   "[ep:7]", "[ep:8]"}));
    const auto& samples = HELP_SECTIONS[14];
    EXPECT_EQ(samples.title, "Samples");
    // The two reads below index up to 2, so a shorter section has to end the test first.
    ASSERT_GE(samples.lines.size(), 3u);
    EXPECT_EQ(samples.lines[0], "## The factory sample page");
    EXPECT_EQ(samples.lines[2], "[samples-page]");
    // The markup knows list items, but the manual's own sections must not use them.
    for (const auto& s : HELP_SECTIONS)
        for (const auto line : s.lines) EXPECT_FALSE(line.starts_with("* ")) << line;
}

// Every "[…]" written after a panel key's label or a knob names the key's
// default PC key(s): the manual must not teach keys the program does not have.
TEST(HelpPage, BracketedPcKeysAreThoseOfTheDefaultKeyMap) {
    // Each call reports its own mismatches as test failures. The sum only tells how many bracketed
    // keys were looked at.
    std::size_t checked = 0;
    for (const auto& s : HELP_SECTIONS)
        for (const auto line : s.lines) checked += check_pc_keys(s.title, std::string(line));
    // Without this floor the test would pass if the patterns stopped matching the manual's wording
    // and nothing was compared.
    EXPECT_GT(checked, 200u);
    // Every panel key other than the trig keys is named with its PC key somewhere.
    const std::string page = build_help_page();
    // The opposite direction to the loop above: from the key map to the page, so a key that the
    // manual leaves out is found too.
    for (const KeyBinding& b : Keymap::defaults().entries) {
        if (b.action.kind != Action::Kind::Press || b.action.key.kind == PanelKey::Kind::Trig) continue;
        // The label and its key must stand together on the page. They are escaped first because
        // the page holds escaped text.
        const std::string named = panel_key_label(b.action.key) + " [" + b.combo.text() + "]";
        EXPECT_NE(page.find(html_escape(named)), std::string::npos) << named;
    }
}

}  // namespace
}  // namespace quill
