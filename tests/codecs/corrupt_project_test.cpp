// Corrupt project texts never crash or hang the project reader: mutations of
// the golden files and of a random project each give a project or an error
// with its position. (fuzz/ holds the libFuzzer target for longer runs.)
#include <gtest/gtest.h>

#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "model/project.hpp"
#include "random_project.hpp"
#include "support/sanitized.hpp"
#include "support/temp_dir.hpp"

namespace quill {
namespace {

namespace fs = std::filesystem;

void read_one(const std::string& text) {
    const Result<Project> p = Project::from_json(text);
    if (!p) {
        ASSERT_NE(p.error().find(" at line "), std::string::npos) << p.error();
    }
}

// Cuts, byte changes, and spliced copies of a random section.
std::string mutate(const std::string& seed, std::mt19937& rng) {
    std::string t = seed;
    switch (rng() % 4) {
        case 0:
            t.resize(rng() % t.size());
            break;
        case 1:
            for (int k = 0, n = 1 + static_cast<int>(rng() % 4); k < n; ++k)
                t[rng() % t.size()] = "{}[],:\"0-e.\\ntfu\x01\xff"[rng() % 19];
            break;
        case 2: {
            const std::size_t from = rng() % t.size();
            const std::size_t len = rng() % 200;
            t.insert(rng() % t.size(), t.substr(from, len));
            break;
        }
        default:
            t.erase(rng() % t.size(), rng() % 64);
            break;
    }
    return t;
}

TEST(CorruptProject, ValueOrErrorNeverACrash) {
    const fs::path golden = fs::path(QUILL_TEST_DATA) / "golden";
    const std::string fresh = test_support::read_whole_file(golden / "project_new.json");
    const std::string demo = test_support::read_whole_file(golden / "project_demo.json");
    Project small = testing::random_project(7);
    small.patterns.resize(3);
    small.pool.resize(4);
    // The full texts are few: every null pattern reads as a full default one.
    const std::pair<std::string, int> seeds[] = {
        {demo, test_support::sized(20, 6)},
        {fresh, test_support::sized(40, 12)},
        {small.to_json_compact(), test_support::sized(200, 60)},
        {small.to_json_pretty(), test_support::sized(200, 60)}};

    std::mt19937 rng(424242);
    for (const auto& [seed, count] : seeds)
        for (int i = 0; i < count; ++i) read_one(mutate(seed, rng));
}

}  // namespace
}  // namespace quill
