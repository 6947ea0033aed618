#include "util/utf8.hpp"

#include <gtest/gtest.h>

#include <string>

namespace quill {
namespace {

TEST(Utf8, PrefixKeepsWholeCharactersAndReplacesMalformedBytes) {
    const std::string r = "\xEF\xBF\xBD";
    const struct { std::string in; std::size_t n; std::string out; } cases[] = {
        {"abcdef", 3, "abc"},
        {"ab", 8, "ab"},
        {"", 8, ""},
        {"x\xC3\xA9y", 2, "x\xC3\xA9"},                 // two-byte character
        {"\xE2\x82\xAC\xF0\x9F\x8E\xB5z", 2, "\xE2\x82\xAC\xF0\x9F\x8E\xB5"},
        {"\xC0\xAF" "a", 3, r + r + "a"},                 // overlong slash
        {"\xE0\x80\xAF", 1, r},                          // overlong three-byte form
        {"\xED\xA0\x80", 3, r + r + r},                  // surrogate half
        {"\xF4\x90\x80\x80", 1, r},                      // above U+10FFFF
        {"\xE2\x82", 5, r + r},                          // truncated at the end
        {"\x80\xBF", 1, r},                              // stray continuation bytes
        {"\xF8\x88\x80\x80\x80", 1, r},                  // five-byte lead
    };
    for (const auto& c : cases) EXPECT_EQ(utf8_prefix(c.in, c.n), c.out) << c.in;
}

}  // namespace
}  // namespace quill
