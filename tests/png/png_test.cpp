// PNG files: what is written reads back the same; what is no PNG is refused.
#include <gtest/gtest.h>

#include "png/png.hpp"
#include "support/temp_dir.hpp"

namespace quill::png {
namespace {

class PngFiles : public test_support::TempDirTest {};

TEST_F(PngFiles, WrittenImagesReadBackUnchanged) {
    toolkit::RgbaImage img{3, 2, {}};
    // The 24 bytes run from 0 to 253 without wrapping, so each is different and a swapped channel,
    // pixel or row shows up. Alpha varies too, which would reveal colours changed by it.
    for (int i = 0; i < 3 * 2 * 4; ++i) img.rgba.push_back(static_cast<std::uint8_t>(i * 11));
    const auto path = dir_ / "shot.png";
    ASSERT_TRUE(write_png(path, img.view()));
    const auto bytes = test_support::read_whole_file<std::vector<std::uint8_t>>(path);
    const auto back = decode_png(bytes);
    ASSERT_TRUE(back) << back.error();
    EXPECT_EQ(back->width, 3);
    EXPECT_EQ(back->height, 2);
    EXPECT_EQ(back->rgba, img.rgba);
}

TEST_F(PngFiles, BadInputIsAnErrorNotACrash) {
    EXPECT_FALSE(write_png(dir_ / "missing" / "x.png", toolkit::RgbaImage{1, 1, {1, 2, 3, 4}}.view()));
    // The view claims 2 by 2 pixels but holds no bytes, so the writer has to compare size and
    // data.
    EXPECT_FALSE(write_png(dir_ / "x.png", toolkit::ImageView{2, 2, {}}));
    const std::vector<std::uint8_t> garbage{1, 2, 3, 4, 5};
    EXPECT_FALSE(decode_png(garbage));
    EXPECT_FALSE(decode_png({}));
    toolkit::RgbaImage img{4, 4, std::vector<std::uint8_t>(64, 200)};
    ASSERT_TRUE(write_png(dir_ / "ok.png", img.view()));
    auto bytes = test_support::read_whole_file<std::vector<std::uint8_t>>(dir_ / "ok.png");
    // Half a file still begins with a valid PNG signature, so the decoder must notice the missing
    // rest, not just a wrong start.
    bytes.resize(bytes.size() / 2);
    EXPECT_FALSE(decode_png(bytes));
}

}  // namespace
}  // namespace quill::png
