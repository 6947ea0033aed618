// Whole screens against pictures kept in tests/data/screens (64 lines of '#'
// and '.'), each checked by eye against its layout before it was kept. With
// QUILL_UPDATE_GOLDENS set the pictures are written instead; with
// QUILL_OLED_PNG_DIR set every screen is also written as a PNG to look at.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <numbers>
#include <sstream>
#include <string>

#include "model/sample_source.hpp"
#include "support/oled_check.hpp"

namespace quill::test_support {

inline ::testing::AssertionResult matches_golden(const OledBuffer& buf, const std::string& name) {
    const std::filesystem::path dir = std::filesystem::path(QUILL_TEST_DATA) / "screens";
    dump_png_if_asked(buf, name);
    const std::filesystem::path file = dir / (name + ".txt");
    const std::string now = ascii_dump(buf);
    if (const char* update = std::getenv("QUILL_UPDATE_GOLDENS"); update && *update) {
        std::filesystem::create_directories(dir);
        std::ofstream(file, std::ios::binary) << now;
        return ::testing::AssertionSuccess();
    }
    std::ifstream in(file, std::ios::binary);
    if (!in) return ::testing::AssertionFailure() << "no picture " << file;
    std::stringstream kept;
    kept << in.rdbuf();
    if (kept.str() == now) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << name << " differs; now:\n" << now;
}

// A decaying two-tone sound: a recognisable waveform for the sample views.
inline SharedSample tone(std::size_t n) {
    auto s = std::make_shared<SampleData>();
    s->left.resize(n);
    s->right.resize(n);
    for (std::size_t i = 0; i < n; ++i) {
        const double t = static_cast<double>(i) / static_cast<double>(n);
        const double env = std::exp(-4.0 * t);
        s->left[i] = static_cast<float>(env * std::sin(2 * std::numbers::pi * 37.0 * t));
        s->right[i] = static_cast<float>(0.5 * env * std::sin(2 * std::numbers::pi * 91.0 * t));
    }
    return s;
}

}  // namespace quill::test_support
