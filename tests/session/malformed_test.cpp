// Corrupt session texts never crash or recurse without bound: cut, flipped and
// random texts, and nesting far past the budget, each give a session or an
// error with a position inside the text.
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "series/demo_song.hpp"
#include "session/session.hpp"
#include "support/sanitized.hpp"

namespace quill {
namespace {

// ASSERT_* returns from this helper only, so the caller goes on with its next text. A text with n
// line breaks has n + 1 lines, the upper bound for the reported line.
void expect_read_or_error(const std::string& text) {
    const auto read = read_session(text);
    if (read.ok()) return;
    ASSERT_NE(read.error.number(), 0);
    ASSERT_FALSE(read.error.message.empty());
    ASSERT_GE(read.error.line, 1u);
    ASSERT_GE(read.error.column, 1u);
    std::size_t lines = 1;
    for (char c : text) lines += c == '\n';
    ASSERT_LE(read.error.line, lines) << read.error.text();
}

// A small session with every kind of value.
std::string seed_text() {
    Session s;
    s.project = build_demo_song(0);
    s.project.patterns.resize(3);
    s.project.pool.resize(2);
    s.project.pool[1] = Preset{};
    s.project.pool[1]->tags = {"T\xC3\xA9"};
    s.project.pbpm = 1.5e-5f;
    s.path = "/x/\"y\"";
    return *write_session(s);
}

TEST(SessionMalformed, CutFlippedAndRandomTexts) {
    const std::string seed = seed_text();
    // A fixed seed gives the same texts at every run, so a failure can be repeated.
    std::mt19937 rng(20261213);
    const std::size_t step = test_support::sized<std::size_t>(97, 997);
    // Cuts at 0, step, 2 * step and so on; the full text itself isn't tried.
    for (std::size_t n = 0; n < seed.size(); n += step) expect_read_or_error(seed.substr(0, n));
    for (int i = 0; i < test_support::sized(400, 40); ++i) {
        std::string t = seed;
        // rng() % 3 is drawn anew at each loop test, so a text gets one to three byte writes.
        for (int k = 0; k < 1 + static_cast<int>(rng() % 3); ++k) t[rng() % t.size()] = static_cast<char>(rng() & 0xFF);
        expect_read_or_error(t);
    }
    static constexpr char TOKENS[] = "()[]{}\",:'/*#_0123456789-+.eExbruSomeNnTrig \n\\";
    for (int i = 0; i < test_support::sized(20000, 2000); ++i) {
        std::string t = "(project:";
        t.resize(9 + rng() % 64, ' ');
        // The 9 characters of "(project:" stay, so the noise lands in the project's value; sizeof
        // - 1 leaves out the closing NUL.
        for (std::size_t k = 9; k < t.size(); ++k) t[k] = TOKENS[rng() % (sizeof TOKENS - 1)];
        expect_read_or_error(t);
    }
}

std::string repeated(const std::string& s, int n) {
    std::string out;
    for (int i = 0; i < n; ++i) out += s;
    return out;
}

TEST(SessionMalformed, NestingFarPastTheBudgetIsRefusedWithoutRecursing) {
    const std::string deep(200000, '[');
    for (const std::string& text : {"(x:" + deep, "(x:" + std::string(200000, '('), "(x:" + std::string(200000, '{'),
                                    "(x:" + repeated("A(", 100000), "(x:" + repeated("Some(", 100000),
                                    "(project:(tracks:[(zz:" + deep}) {
        // A reader that called itself once per bracket would exhaust the stack here; error 48 has
        // to come first.
        const auto read = read_session(text);
        ASSERT_FALSE(read.ok());
        EXPECT_EQ(read.error.number(), 48) << text.substr(0, 12) << ": " << read.error.text();
    }
    // Comments nest without using the budget.
    std::string comments;
    for (int i = 0; i < 100000; ++i) comments += "/*";
    for (int i = 0; i < 100000; ++i) comments += "*/";
    EXPECT_EQ(read_flag(comments + "true" + comments).value, std::optional<bool>(true));
    // Without the last closing mark the outermost comment stays open and swallows "true", so the
    // text ends in error 33.
    EXPECT_EQ(read_flag(comments.substr(0, comments.size() - 2) + "true").error.number(), 33);
}

TEST(SessionMalformed, InvalidUtf8AnywhereIsError37) {
    const std::string seed = seed_text();
    for (const char* bad : {"\xFF", "\xC0\x80", "\xED\xA0\x80", "\xF4\x90\x80\x80", "\xE2\x82"}) {
        // At the very end the bytes follow a complete session, and the answer is still 37, not 38
        // as for other trailing text.
        for (std::size_t at : {std::size_t{0}, seed.size() / 2, seed.size()}) {
            std::string t = seed;
            t.insert(at, bad);
            EXPECT_EQ(read_session(t).error.number(), 37) << at;
        }
    }
}

}  // namespace
}  // namespace quill
