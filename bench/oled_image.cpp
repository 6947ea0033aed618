// Building the screen's texture from a picture, at the texture widths of a
// small window (128), a usual panel (512, 1024) and a large display (2048).
#include <benchmark/benchmark.h>

#include "oled/oled.hpp"
#include "oled/oled_image.hpp"
#include "oled/text.hpp"

namespace {

quill::OledBuffer busy_screen() {
    using namespace quill;
    OledBuffer buf;
    Oled::fill_round_rect(buf, 0, 0, 128, 9, 1);
    Oled::text(buf, 20, 2, FONT_SMALL, "PATTERN A01 KICK", 0);
    Oled::text(buf, 4, 14, FONT_LARGE, "120", 1);
    for (int i = 0; i < 8; ++i) {
        Oled::circle(buf, 8 + 16 * i, 44, 5, 1);
        Oled::text(buf, 2 + 16 * i, 54, FONT_SMALL, "LEV", 1);
    }
    Oled::rect(buf, 70, 12, 56, 24, 1);
    return buf;
}

void BM_build_oled_image(benchmark::State& state) {
    const quill::OledBuffer buf = busy_screen();
    const auto n = static_cast<std::uint32_t>(state.range(0));
    for (auto _ : state) {
        quill::OledImage img = quill::build_oled_image(buf, n);
        benchmark::DoNotOptimize(img.rgba.data());
    }
}
BENCHMARK(BM_build_oled_image)->Arg(128)->Arg(512)->Arg(1024)->Arg(2048)->Unit(benchmark::kMicrosecond);

}  // namespace
