// Golden files: the pretty texts of the empty and the demo project, a preset
// and the default settings, written byte for byte and read back equal; random
// normalised projects round-trip through the pretty and the compact form.
//
// QUILL_WRITE_GOLDEN=1 rewrites the fixtures from the current writers.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>

#include <unistd.h>

#include "model/library_files.hpp"
#include "model/project_files.hpp"
#include "model/project.hpp"
#include "model/settings.hpp"
#include "random_project.hpp"
#include "support/sanitized.hpp"
#include "support/temp_dir.hpp"

namespace quill {
namespace {

namespace fs = std::filesystem;

const fs::path GOLDEN = fs::path(QUILL_TEST_DATA) / "golden";

struct Golden {
    const char* file;
    std::function<std::string()> write;
    // Reads the text and tells whether it gives back the value written.
    std::function<bool(const std::string&)> reads_back;
};

Preset golden_preset() { return Preset::from_track(Project::create(), 0, "T1"); }

std::vector<Golden> goldens() {
    return {
        {"project_new.json", [] { return Project::create().to_json_pretty(); },
         [](const std::string& t) {
             auto p = Project::from_json(t);
             return p && *p == Project::create();
         }},
        {"project_demo.json", [] { return Project::demo(true).to_json_pretty(); },
         [](const std::string& t) {
             auto p = Project::from_json(t);
             return p && *p == Project::demo(true);
         }},
        {"preset_default.json", [] { return preset_to_json_pretty(golden_preset()); },
         [](const std::string& t) {
             auto p = preset_from_json(t);
             return p && *p == golden_preset();
         }},
        {"settings_default.json", [] { return settings_to_json_pretty(Settings::defaults()); },
         [](const std::string& t) {
             auto s = settings_from_json(t);
             return s && *s == Settings::defaults();
         }},
    };
}

TEST(Golden, WrittenByteForByteAndReadBackEqual) {
    const bool rewrite = std::getenv("QUILL_WRITE_GOLDEN") != nullptr;
    for (const Golden& g : goldens()) {
        const std::string text = g.write();
        if (rewrite) std::ofstream(GOLDEN / g.file, std::ios::binary) << text;
        const std::string stored = test_support::read_whole_file(GOLDEN / g.file);
        EXPECT_EQ(text, stored) << g.file;
        EXPECT_TRUE(g.reads_back(stored)) << g.file;
    }
}

TEST(Golden, PrettyFormShape) {
    // Two spaces per level, ": " after keys, one element per line, "[]" when
    // empty, no line feed after the last brace.
    const std::string text = test_support::read_whole_file(GOLDEN / "project_new.json");
    EXPECT_TRUE(text.starts_with("{\n  \"version\": 3,\n  \"bpm\": 120.0,\n  \"swing\": 50,\n"));
    EXPECT_NE(text.find("\n  \"samples\": [],\n  \"patterns\": [\n    null,\n    null,\n"), std::string::npos);
    EXPECT_NE(text.find("\n      \"steps\": []\n    },\n"), std::string::npos);
    EXPECT_NE(text.find("\n  \"name\": \"\"\n}"), std::string::npos);
    EXPECT_EQ(text.back(), '}');
}

TEST(RoundTrip, RandomNormalisedProjectsPrettyAndCompact) {
    for (std::uint32_t seed = 1; seed <= test_support::sized(12u, 4u); ++seed) {
        const Project p = testing::random_project(seed);
        for (const std::string& text : {p.to_json_pretty(), p.to_json_compact()}) {
            const Result<Project> back = Project::from_json(text);
            ASSERT_TRUE(back) << back.error();
            EXPECT_TRUE(*back == p) << "seed " << seed;
        }
        // The compact form is the pretty form without its white space.
        std::string squeezed;
        const std::string pretty = p.to_json_pretty();
        bool in_string = false;
        for (std::size_t i = 0; i < pretty.size(); ++i) {
            const char c = pretty[i];
            if (in_string) {
                squeezed += c;
                if (c == '\\') squeezed += pretty[++i];
                else if (c == '"') in_string = false;
                continue;
            }
            if (c == ' ' || c == '\n') continue;
            in_string = c == '"';
            squeezed += c;
        }
        EXPECT_EQ(squeezed, p.to_json_compact()) << "seed " << seed;
    }
}

// A project with every trig of some patterns on, each with locks at the ends
// of their ranges, micro timing and a preset, names and tempos: the heavy
// parts of a large project file.
Project busy_project() {
    Project p = Project::create();
    for (std::size_t i = 0; i < p.patterns.size(); i += 17) {
        Pattern& pat = p.patterns.edit(i);
        pat.name = "PATTERN \u00e9 " + std::to_string(i);
        pat.bpm = 120.5f + static_cast<float>(i) / 3.0f;
        for (std::size_t t = 0; t < pat.tracks.size(); ++t) {
            for (std::size_t s = 0; s < STEP_COUNT; ++s) {
                Trig& trig = pat.tracks[t].steps[s];
                trig.on = (s + t) % 3 != 0;
                trig.lock_trig = (s + t) % 11 == 0;
                trig.micro = static_cast<std::int8_t>(static_cast<int>((s + t) % 47) - 23);
                if (s % 5 == 0) trig.preset = static_cast<std::uint8_t>(s % 128);
                for (int k = 0; k < static_cast<int>(s % 4); ++k)
                    trig.set_lock(static_cast<std::uint8_t>(k * 61 + 4), static_cast<std::int16_t>(k % 2 ? 32767 : -32768));
            }
        }
    }
    p.normalize();
    return p;
}

// FNV-1a of a text, with its length.
std::string fingerprint(const std::string& text) {
    std::uint64_t h = 0xcbf29ce484222325ull;
    for (const char c : text) {
        h ^= static_cast<unsigned char>(c);
        h *= 0x100000001b3ull;
    }
    return std::to_string(text.size()) + ":" + std::to_string(h);
}

// The writers' output, byte for byte, for projects that use every field.
TEST(Golden, LargeAndRandomProjectTextsUnchanged) {
    struct Case {
        const char* name;
        std::function<Project()> make;
        std::string pretty, compact;
    };
    const Case cases[] = {
        {"busy", busy_project, "4508725:6456594050582914421", "940451:17280410373180327853"},
        {"random 1", [] { return testing::random_project(1); }, "3045024:4017256850502493197",
         "628966:17952188414830672651"},
        {"random 7", [] { return testing::random_project(7); }, "2711496:16903739169036980796",
         "563511:1717026298890878218"},
    };
    for (const Case& c : cases) {
        const Project p = c.make();
        EXPECT_EQ(fingerprint(p.to_json_pretty()), c.pretty) << c.name << " pretty";
        EXPECT_EQ(fingerprint(p.to_json_compact()), c.compact) << c.name << " compact";
    }
}

// A project file written in pieces while it is made holds exactly the
// pretty text, across many pieces.
TEST(Golden, SavedFileIsThePrettyText) {
    const fs::path dir = fs::temp_directory_path() / ("quill-golden-save-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    const Project p = busy_project();
    ASSERT_TRUE(save_project_file(dir / "001.quillbeat.json", p));
    EXPECT_EQ(test_support::read_whole_file(dir / "001.quillbeat.json"), p.to_json_pretty());
    fs::remove_all(dir);
}

}  // namespace
}  // namespace quill
