// Corrupt input never crashes or hangs the reader: truncations, byte flips
// and random bytes each give a value or an error with a position.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "json/reader.hpp"
#include "json/values.hpp"
#include "sample_records.hpp"

namespace quill::json_test {
namespace {

std::vector<std::string> seed_texts() {
    Doc d;
    d.version = 12;
    d.metro = {true, 90, 7, 8, 2};
    d.rows = {std::nullopt, Row{1, 2, 1.5e-7f, std::int16_t{-4}}, Row{3, 4, std::nullopt, std::nullopt}};
    d.tlen.fill(200);
    d.locks = {{1, -32768}, {255, 32767}};
    d.machine = Machine::Werp;
    d.name = "na\"me \xC3\xA9 \x01 \\";
    d.kit_slot = 65535;
    return {
        json::write_text(d, json::Form::Pretty),
        json::write_text(d, json::Form::Compact),
        "[7,[true,90],[[1,2,null,3],null],[1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1],[[1,2]],{\"Grid\":null},"
        "\"\\uD83D\\uDE00\\u00e9\\n\",5]",
        "{\"zz\":[{\"a\":[1e400,-0.0,\"\\uDC00\",{}]},[[[]]],true,false,null],\"version\":1}",
    };
}

// Checks the shape of an error text: "... at line L column C" with a position
// that lies inside the text.
void expect_well_formed_error(const std::string& text, const json::Reader& r) {
    const json::ReadError& e = r.error();
    ASSERT_FALSE(e.message.empty());
    ASSERT_GE(e.line, 1u);
    std::size_t line = 1;
    std::size_t longest = 0;
    std::size_t current = 0;
    for (char c : text) {
        if (c == '\n') {
            if (line == e.line) longest = current;
            ++line;
            current = 0;
        } else {
            ++current;
        }
    }
    if (line == e.line) longest = current;
    ASSERT_LE(e.line, line) << r.error_text();
    ASSERT_LE(e.column, longest + 1) << r.error_text();
}

void read_one(const std::string& text) {
    {
        json::Reader r(text);
        Doc d;
        if (read_value(r, d) && r.finish()) {
            // What reads, writes a text that reads back and writes the same
            // text again (a non-finite float may turn into null once).
            const std::string written = json::write_text(d, json::Form::Compact);
            const auto again = json::read_text<Doc>(written);
            ASSERT_TRUE(again.value) << again.error;
            ASSERT_EQ(json::write_text(*again.value, json::Form::Compact), written);
        } else {
            expect_well_formed_error(text, r);
        }
    }
    {
        json::Reader r(text);
        if (!(r.skip_value() && r.finish())) expect_well_formed_error(text, r);
    }
}

TEST(JsonFuzz, CorruptInputGivesAValueOrAnError) {
    std::mt19937 rng(20261213);
    const auto seeds = seed_texts();
    for (const std::string& seed : seeds) {
        for (std::size_t n = 0; n <= seed.size(); ++n) read_one(seed.substr(0, n));
        for (int i = 0; i < 2000; ++i) {
            std::string t = seed;
            const int flips = 1 + static_cast<int>(rng() % 3);
            for (int k = 0; k < flips; ++k) t[rng() % t.size()] = static_cast<char>(rng() & 0xFF);
            read_one(t);
        }
    }
    static constexpr char TOKENS[] = "{}[]\",:0123456789-+.eEtrufalsn\\u \n";
    for (int i = 0; i < 15000; ++i) {
        std::string t(rng() % 48, ' ');
        for (char& c : t) c = TOKENS[rng() % (sizeof TOKENS - 1)];
        read_one(t);
    }
    for (int i = 0; i < 5000; ++i) {
        std::string t(rng() % 48, ' ');
        for (char& c : t) c = static_cast<char>(rng() & 0xFF);
        read_one(t);
    }
    // Long bracket-heavy soup: deep nesting, read and read over.
    static constexpr char NESTING[] = "[[[[{{\"\":1,]]}}";
    for (int i = 0; i < 300; ++i) {
        std::string t = "{\"x\":";
        t.resize(5 + rng() % 3000, ' ');
        for (std::size_t k = 5; k < t.size(); ++k) t[k] = NESTING[rng() % (sizeof NESTING - 1)];
        read_one(t);
        read_one(t.substr(5));
    }
}

}  // namespace
}  // namespace quill::json_test
