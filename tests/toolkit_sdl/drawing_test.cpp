// What the window draws, read back from the frame: shapes, colours as the panel
// gives them (premultiplied), textures, clipping, text.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <optional>
#include <span>
#include <utility>
#include <vector>

#include "support/display.hpp"
#include "ui/toolkit_sdl/testing/inject.hpp"

namespace quill::toolkit {
namespace {

using Pixel = std::array<std::uint8_t, 4>;

::testing::AssertionResult near(const Pixel& p, int r, int g, int b, int tolerance = 1) {
    if (std::abs(p[0] - r) <= tolerance && std::abs(p[1] - g) <= tolerance && std::abs(p[2] - b) <= tolerance)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "(" << int(p[0]) << "," << int(p[1]) << "," << int(p[2]) << ") is not ("
                                         << r << "," << g << "," << b << ")";
}

class Drawing : public test_support::WindowTest {};

TEST_F(Drawing, ShapesAndPremultipliedColoursLandOnTheirPixels) {
    const RgbaImage shot = frame([](Ui& ui) {
        Painter& p = ui.painter();
        p.rect_filled({{0, 0}, {400, 300}}, 0, Color::rgb(42, 42, 46));
        p.rect_filled({{20, 20}, {120, 80}}, 16, Color::rgb(236, 190, 40));
        p.rect_filled({{150, 20}, {250, 80}}, 0, Color::premultiplied(16, 16, 16, 16));    // white at 16/255
        p.rect_filled({{270, 20}, {370, 80}}, 0, Color::premultiplied(144, 102, 27, 153)); // orange at 0.6
        p.circle_filled({60, 150}, 30, Color::rgb(255, 70, 75));
        p.circle_stroke({160, 150}, 30, 4, Color::rgb(70, 230, 100));
        p.rect_stroke({{220, 120}, {320, 180}}, 0, 4, Color::rgb(255, 255, 255));
        const Vec2 line[] = {{20, 220}, {200, 220}, {200, 280}};
        p.polyline(line, 6, Color::rgb(70, 120, 255));
        const Vec2 tri[] = {{250, 200}, {350, 200}, {300, 280}};
        p.convex_filled(tri, Color::black_alpha(255));
    });
    ASSERT_EQ(shot.width, 400);
    ASSERT_EQ(shot.height, 300);
    EXPECT_TRUE(near(shot.pixel(5, 5), 42, 42, 46));
    EXPECT_TRUE(near(shot.pixel(70, 50), 236, 190, 40));
    EXPECT_TRUE(near(shot.pixel(21, 21), 42, 42, 46, 12));  // the rounded corner leaves the background
    EXPECT_TRUE(near(shot.pixel(200, 50), 55, 55, 59));     // 42 + (255 - 42) * 16/255
    EXPECT_TRUE(near(shot.pixel(320, 50), 161, 119, 45));   // 240 * 0.6 + 42 * 0.4, ...
    EXPECT_TRUE(near(shot.pixel(60, 150), 255, 70, 75));
    EXPECT_TRUE(near(shot.pixel(160, 150), 42, 42, 46));    // a stroked circle is hollow
    EXPECT_TRUE(near(shot.pixel(190, 150), 70, 230, 100, 8));
    EXPECT_TRUE(near(shot.pixel(220, 150), 255, 255, 255, 8));  // the stroke is centred on the outline
    EXPECT_TRUE(near(shot.pixel(270, 150), 42, 42, 46));
    EXPECT_TRUE(near(shot.pixel(100, 220), 70, 120, 255, 8));
    EXPECT_TRUE(near(shot.pixel(200, 250), 70, 120, 255, 8));
    EXPECT_TRUE(near(shot.pixel(300, 220), 0, 0, 0));
}

TEST_F(Drawing, TexturesAreNearestSampledAndReplaceable) {
    // 4 x 2 texels, each a colour of its own.
    std::vector<std::uint8_t> texels;
    for (int i = 0; i < 8; ++i) {
        const auto v = static_cast<std::uint8_t>(i * 30);
        texels.insert(texels.end(), {v, static_cast<std::uint8_t>(255 - v), 100, 255});
    }
    TextureId tex;
    const auto draw = [&](Ui& ui) {
        ui.painter().rect_filled({{0, 0}, {400, 300}}, 0, Color::rgb(0, 0, 0));
        ui.painter().image(tex, {{40, 40}, {120, 80}});  // 20 x 20 points a texel
    };
    const RgbaImage shot = frame([&](Ui& ui) {
        auto made = ui.create_texture("test", ImageView{4, 2, texels});
        ASSERT_TRUE(made) << made.error();
        tex = *made;
        draw(ui);
    });
    // Both sides of the edge between texel 0 and texel 1 are pure texel colours.
    EXPECT_TRUE(near(shot.pixel(59, 45), 0, 255, 100, 0));
    EXPECT_TRUE(near(shot.pixel(60, 45), 30, 225, 100, 0));
    EXPECT_TRUE(near(shot.pixel(119, 79), 210, 45, 100, 0));

    const std::vector<std::uint8_t> red{255, 0, 0, 255};
    const RgbaImage replaced = frame([&](Ui& ui) {
        ASSERT_TRUE(ui.update_texture(tex, ImageView{1, 1, red}));
        draw(ui);
    });
    EXPECT_TRUE(near(replaced.pixel(45, 45), 255, 0, 0, 0));
    EXPECT_TRUE(near(replaced.pixel(115, 75), 255, 0, 0, 0));
}

// A frame draws again only the parts it changes; the picture is still the one a
// window drawing the frame whole shows, both where the back buffer keeps the
// picture and changed parts are copied to the window and where a framebuffer of
// the window's own keeps it. What reaches the screen is that picture too, also
// after another window covered it.
TEST_F(Drawing, AChangedFrameShowsWhatAWholeDrawShows) {
    const auto scene = [](Ui& ui, int variant) {
        Painter& p = ui.painter();
        p.rect_filled({{0, 0}, {400, 300}}, 0, Color::rgb(42, 42, 46));
        for (int k = 0; k < 8; ++k)
            p.circle_filled({30.0f + 45.0f * k, 250}, 14, variant == 2 && k % 3 == 0 ? Color::rgb(255, 70, 75)
                                                                                       : Color::rgb(110, 45, 25));
        const float x = variant == 0 ? 20.0f : 150.5f;  // moved
        p.rect_filled({{x, 20}, {x + 60, 70}}, 8, Color::rgb(236, 190, 40));
        if (variant == 0) p.circle_filled({330, 60}, 25, Color::rgb(70, 230, 100));  // removed
        p.circle_filled({200, 250}, 20, Color::premultiplied(40, 10, 12, 80));         // a glow over the LEDs
        p.text({20, 120}, variant == 0 ? "PLAY" : "STOP", 20.0f, Color::rgb(245, 245, 245));
        ClipScope clip(p, {{300, 100}, {380, 200}});
        p.rect_filled({{250, 90}, {390, 210}}, 0, variant == 0 ? Color::rgb(70, 120, 255) : Color::rgb(255, 70, 75));
    };
    const auto differing = [](const RgbaImage& a, const RgbaImage& b) {
        if (a.rgba.size() != b.rgba.size()) return -1;
        int n = 0;
        for (std::size_t i = 0; i < a.rgba.size(); ++i) n += a.rgba[i] != b.rgba[i];
        return n;
    };
    // What the X server shows equals `picture` (where it can tell).
    const auto expect_shown = [&](const RgbaImage& picture) {
        if (const auto shown = testing::shown_pixels(window())) {
            EXPECT_EQ(differing(*shown, picture), 0);
        }
    };
    for (const bool copied : {true, false}) {
        SCOPED_TRACE(copied ? "parts of the back buffer copied" : "a framebuffer object");
        // A fresh window draws its first frame whole.
        const auto reopen = [&] {
            window_.reset();
            SetUp();
            if (!copied) testing::use_framebuffer_object(window());
        };
        std::vector<RgbaImage> wholes;
        for (const int variant : {1, 2, 0}) {
            reopen();
            wholes.push_back(frame([&](Ui& ui) { scene(ui, variant); }));
        }
        reopen();
        if (copied && !testing::copies_parts(window())) {
            if (test_support::display_required()) FAIL() << "the window does not copy parts of its back buffer";
            continue;
        }
        frame([&](Ui& ui) { scene(ui, 0); });
        const RgbaImage changed = frame([&](Ui& ui) { scene(ui, 1); });
        const RgbaImage unchanged = frame([&](Ui& ui) { scene(ui, 1); });
        EXPECT_EQ(differing(changed, wholes[0]), 0);
        EXPECT_EQ(differing(unchanged, wholes[0]), 0);
        EXPECT_TRUE(near(changed.pixel(40, 40), 42, 42, 46));     // where the key was
        EXPECT_TRUE(near(changed.pixel(330, 60), 42, 42, 46));    // the removed circle
        EXPECT_TRUE(near(changed.pixel(340, 150), 255, 70, 75));  // inside the clip
        expect_shown(wholes[0]);
        const RgbaImage leds = frame([&](Ui& ui) { scene(ui, 2); });  // parts apart from each other
        EXPECT_EQ(differing(leds, wholes[1]), 0);
        expect_shown(wholes[1]);
        // States shown before come back: their tiles are copied from the
        // pictures kept of them, and the frame is what a whole draw gives.
        const std::uint64_t copied_before = testing::copied_tiles(window());
        for (const int variant : {0, 1, 0, 1, 2, 0}) {
            SCOPED_TRACE(variant);
            const RgbaImage again = frame([&](Ui& ui) { scene(ui, variant); });
            const RgbaImage& whole = wholes[variant == 0 ? 2 : variant - 1];
            EXPECT_EQ(differing(again, whole), 0);
            expect_shown(whole);
        }
        EXPECT_GT(testing::copied_tiles(window()), copied_before);
        ASSERT_TRUE(testing::cover_and_uncover(window()) || !copied);
        frame([&](Ui& ui) { scene(ui, 2); });
        expect_shown(wholes[1]);
        // A new size: the picture is drawn and shown whole at it.
        window().set_inner_size({440, 330});
        frame([&](Ui& ui) { scene(ui, 1); });
        const RgbaImage sized = frame([&](Ui& ui) { scene(ui, 2); });
        EXPECT_EQ(sized.width, 440);
        expect_shown(sized);
    }
}

// Glows of rings, as the panel paints them around lit keys: a stack drawn a
// second time is kept as the blends of its rings and gives every pixel what
// its rings give, to the level, also where a later glow meets it; inside what
// the caller covers it leaves the pixels alone. A stack that changes every
// frame is never kept.
TEST_F(Drawing, AStackOfStrokesBlendsExactlyAsItsStrokesDo) {
    const auto rings = [](const Rect& key, Color colour, float brightness) {
        std::array<RectStroke, 7> r;
        for (int i = 1; i <= 7; ++i) {
            const float grow = 1.6f * static_cast<float>(i);
            const auto alpha =
                static_cast<std::uint8_t>(51.0f * brightness * (1.0f - static_cast<float>(i) / 8.0f) + 0.5f);
            const StraightColor c = colour.to_straight();
            r[static_cast<std::size_t>(i - 1)] = {key.expand(grow), corner_radius(8.0f + grow), 1.8f,
                                                  Color::unmultiplied(c.r, c.g, c.b, alpha)};
        }
        return r;
    };
    const Rect a{{60.3f, 60.6f}, {140.3f, 130.6f}}, b{{156.7f, 60.6f}, {236.7f, 130.6f}};
    const auto scene = [&](Ui& ui, bool stacked, float brightness) {
        const auto ra = rings(a, Color::rgb(80, 220, 120), brightness), rb = rings(b, Color::rgb(255, 70, 75), 1.0f);
        Painter& p = ui.painter();
        p.rect_filled({{0, 0}, {400, 300}}, 0, Color::rgb(42, 42, 46));
        p.rect_filled({{100, 120}, {200, 160}}, 0, Color::rgb(200, 200, 206));  // under both glows
        using Glow = std::pair<Rect, std::span<const RectStroke>>;
        for (const auto& [key, strokes] : {Glow{a, ra}, Glow{b, rb}}) {
            if (stacked) {
                p.stroke_stack(strokes);
            } else {
                for (const RectStroke& s : strokes) p.rect_stroke(s.rect, s.radius, s.width, s.colour);
            }
            p.rect_filled(key, 8, Color::rgb(12, 12, 14));
        }
    };
    const auto worst = [](const RgbaImage& x, const RgbaImage& y) {
        EXPECT_EQ(x.rgba.size(), y.rgba.size());
        int w = 0;
        for (std::size_t i = 0; i < x.rgba.size() && i < y.rgba.size(); i += 4)
            for (std::size_t c = 0; c < 3; ++c) w = std::max(w, std::abs(x.rgba[i + c] - y.rgba[i + c]));
        return w;
    };
    const RgbaImage strokes = frame([&](Ui& ui) { scene(ui, false, 1.0f); });
    EXPECT_EQ(testing::kept_stroke_pictures(window()), 0u);
    // Drawn once: stroke by stroke; again: kept, and drawn from the pictures.
    EXPECT_EQ(worst(frame([&](Ui& ui) { scene(ui, true, 1.0f); }), strokes), 0);
    EXPECT_EQ(testing::kept_stroke_pictures(window()), 0u);
    const RgbaImage stacked = frame([&](Ui& ui) { scene(ui, true, 1.0f); });
    EXPECT_EQ(testing::kept_stroke_pictures(window()), 2u);
    EXPECT_EQ(worst(stacked, strokes), 0);
    EXPECT_TRUE(near(stacked.pixel(100, 95), 12, 12, 14, 0));  // a body over the inside
    const RgbaImage again = frame([&](Ui& ui) { scene(ui, true, 1.0f); });
    EXPECT_EQ(testing::kept_stroke_pictures(window()), 2u);
    EXPECT_TRUE(again.rgba == stacked.rgba);
    // A glow whose brightness changes every frame keeps no more pictures.
    for (const float brightness : {0.9f, 0.8f, 0.7f}) {
        const RgbaImage changing = frame([&](Ui& ui) { scene(ui, true, brightness); });
        EXPECT_EQ(worst(changing, frame([&](Ui& ui) { scene(ui, false, brightness); })), 0);
    }
    EXPECT_EQ(testing::kept_stroke_pictures(window()), 2u);
}

// A size command given during a frame (the program snapping its window to the
// panel's proportion): the frame is laid out for the size before it and reads
// back at that size; the frames after it draw the new size whole, also where
// their tiles look like the ones laid out before, and the screen shows that.
TEST_F(Drawing, ASizeTakenDuringAFrameIsDrawnWholeAfterIt) {
    const Color band = Color::rgb(236, 190, 40);
    const auto scene = [&](Ui& ui) {
        const float h = ui.input().screen_size.y;
        ui.painter().rect_filled({{0, 0}, {400, 30}}, 0, band);  // the same at every height
        ui.painter().rect_filled({{0, h - 40}, {400, h}}, 0, Color::rgb(70, 120, 255));
    };
    for (const bool copied : {true, false}) {
        SCOPED_TRACE(copied ? "parts of the back buffer copied" : "a framebuffer object");
        window_.reset();
        SetUp();
        if (!copied) testing::use_framebuffer_object(window());
        window().set_clear_color(Color::rgb(0, 0, 90));
        frame(scene);
        const RgbaImage during = frame([&](Ui& ui) {
            scene(ui);
            window().set_inner_size({400, 360});
        });
        EXPECT_EQ(during.width, 400);
        EXPECT_EQ(during.height, 300);
        EXPECT_TRUE(near(during.pixel(10, 10), 236, 190, 40));
        EXPECT_TRUE(near(during.pixel(10, 280), 70, 120, 255));
        RgbaImage after;
        std::optional<RgbaImage> shown;
        for (int i = 0; i < 100 && !(after.height == 360 && shown); ++i) {
            after = frame(scene);
            shown = testing::shown_pixels(window());
        }
        ASSERT_EQ(after.height, 360);
        EXPECT_TRUE(near(after.pixel(10, 10), 236, 190, 40));
        EXPECT_TRUE(near(after.pixel(10, 200), 0, 0, 90));
        EXPECT_TRUE(near(after.pixel(10, 340), 70, 120, 255));
        if (shown) {
            EXPECT_TRUE(shown->rgba == after.rgba);
        }
    }
}

TEST_F(Drawing, TexturesRefuseImagesTheyCannotHold) {
    frame([](Ui& ui) {
        const int side = ui.max_texture_side();
        EXPECT_GE(side, 1024);
        const std::vector<std::uint8_t> three(3, 0);
        EXPECT_FALSE(ui.create_texture("short", ImageView{1, 1, three}));
        EXPECT_FALSE(ui.create_texture("empty", ImageView{0, 0, {}}));
        std::vector<std::uint8_t> row(static_cast<std::size_t>(side + 1) * 4, 0);
        const auto wide = ui.create_texture("wide", ImageView{side + 1, 1, row});
        ASSERT_FALSE(wide);
        EXPECT_NE(wide.error().find("larger than the largest texture side"), std::string::npos);
        EXPECT_FALSE(ui.update_texture(TextureId{987654}, ImageView{1, 1, std::vector<std::uint8_t>(4, 0)}));
    });
}

TEST_F(Drawing, ClipRectanglesNarrowAndRestore) {
    const RgbaImage shot = frame([](Ui& ui) {
        Painter& p = ui.painter();
        p.rect_filled({{0, 0}, {400, 300}}, 0, Color::rgb(0, 0, 0));
        {
            ClipScope clip(p, {{100, 100}, {200, 200}});
            EXPECT_EQ(p.clip_rect(), (Rect{{100, 100}, {200, 200}}));
            p.rect_filled({{0, 0}, {400, 300}}, 0, Color::rgb(255, 255, 255));
        }
        p.rect_filled({{300, 0}, {400, 50}}, 0, Color::rgb(0, 255, 0));
    });
    EXPECT_TRUE(near(shot.pixel(150, 150), 255, 255, 255));
    EXPECT_TRUE(near(shot.pixel(99, 150), 0, 0, 0));
    EXPECT_TRUE(near(shot.pixel(150, 200), 0, 0, 0));
    EXPECT_TRUE(near(shot.pixel(350, 25), 0, 255, 0));
}

TEST_F(Drawing, TextScalesWithItsSizeAndIsClipped) {
    float width_13 = 0, width_27 = 0, height_27 = 0;
    const RgbaImage shot = frame([&](Ui& ui) {
        Painter& p = ui.painter();
        p.rect_filled({{0, 0}, {400, 300}}, 0, Color::rgb(0, 0, 0));
        width_13 = p.text_size("Quillbeat", 13.5f).x;
        const Vec2 s27 = p.text_size("Quillbeat", 27.0f);
        width_27 = s27.x;
        height_27 = s27.y;
        p.text({10, 10}, "Quillbeat", 27.0f, Color::rgb(255, 255, 255));
        ClipScope clip(p, {{0, 150}, {1, 151}});
        p.text({10, 160}, "Quillbeat", 27.0f, Color::rgb(255, 255, 255));
        EXPECT_EQ(p.text_size("", 14.0f).x, 0.0f);
    });
    EXPECT_NEAR(width_27 / width_13, 2.0f, 0.3f);
    EXPECT_NEAR(height_27, 27.0f, 6.0f);
    int lit_top = 0, lit_bottom = 0;
    for (int y = 0; y < 150; ++y)
        for (int x = 0; x < 400; ++x) lit_top += shot.pixel(x, y)[0] > 128;
    for (int y = 150; y < 300; ++y)
        for (int x = 0; x < 400; ++x) lit_bottom += shot.pixel(x, y)[0] > 128;
    EXPECT_GT(lit_top, 100);
    EXPECT_EQ(lit_bottom, 0);
}

TEST_F(Drawing, ModalWindowsDimWhatLiesBehind) {
    const ModalStyle style;  // backdrop black at 170
    RgbaImage shot;
    ModalResponse shown;
    for (int i = 0; i < 3; ++i)  // an auto-sized window shows from its second frame
        shot = frame([&](Ui& ui) {
            ui.painter().rect_filled({{0, 0}, {400, 300}}, 0, Color::rgb(255, 255, 255));
            shown = ui.modal(make_id("confirm"), style, [&] { ui.label("Are you sure?", TextStyle{}); });
        });
    EXPECT_TRUE(near(shot.pixel(3, 3), 85, 85, 85, 2));  // 255 * (1 - 170/255)
    ASSERT_GT(shown.rect.width(), 20.0f);
    EXPECT_NEAR(shown.rect.center().x, 200.0f, 1.0f);  // centred
    EXPECT_NEAR(shown.rect.center().y, 150.0f, 1.0f);
    const int x = static_cast<int>(shown.rect.min.x) + 5;  // inside the margin
    const int y = static_cast<int>(shown.rect.center().y);
    EXPECT_TRUE(near(shot.pixel(x, y), 34, 34, 38));
}

// A text that is not UTF-8 (a file's name, on the status bar through the
// painter, in a question through a label) shows one replacement mark for each
// bad byte and every other character: it draws and measures as the same text
// with U+FFFD in place of each bad byte does.
TEST_F(Drawing, TextThatIsNotUtf8ShowsOneMarkForEachBadByte) {
    struct Case {
        const char* bytes;
        const char* shown;
    };
    const Case cases[] = {
        {"caf\xe9.quillbeat.json", "caf\uFFFD.quillbeat.json"},      // a Latin-1 byte in the middle
        {"quillbeat caf\xe9", "quillbeat caf\uFFFD"},                // at the end
        {"\xe2\x82.quillbeat.json", "\uFFFD\uFFFD.quillbeat.json"},  // a sequence cut short (of the euro sign)
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shown);
        const auto draw = [&](const char* text, float& width) {
            RgbaImage shot;
            for (int i = 0; i < 3; ++i)  // an auto-sized area shows from its second frame
                shot = frame([&](Ui& ui) {
                    Painter& p = ui.painter();
                    p.rect_filled({{0, 0}, {400, 300}}, 0, Color::rgb(0, 0, 0));
                    p.text({10, 10}, text, 16.0f, Color::rgb(255, 255, 255));
                    width = p.text_size(text, 16.0f).x;
                    ui.area(make_id("question"), {10, 100}, Align2{}, AreaStyle{},
                            [&] { ui.label(text, TextStyle{}); });
                });
            return shot;
        };
        float bytes_width = 0, shown_width = 0;
        const RgbaImage bytes = draw(c.bytes, bytes_width);
        const RgbaImage shown = draw(c.shown, shown_width);
        EXPECT_EQ(bytes_width, shown_width);
        EXPECT_TRUE(bytes.rgba == shown.rgba) << "the drawn pictures differ";
        int lit_painted = 0, lit_label = 0;
        for (int y = 0; y < 300; ++y)
            for (int x = 0; x < 400; ++x) (y < 60 ? lit_painted : lit_label) += shown.pixel(x, y)[0] > 128;
        EXPECT_GT(lit_painted, 100);
        EXPECT_GT(lit_label, 100);
    }
}

}  // namespace
}  // namespace quill::toolkit

namespace quill::toolkit {
namespace {

// A frame that would draw the same picture is left out (the window keeps
// showing it); reading it back still gives the picture, and a change draws.
TEST_F(Drawing, AFrameLikeTheLastIsLeftOutYetReadsBackWhole) {
    const auto draw = [](Color c) {
        return [c](Ui& ui) { ui.painter().rect_filled({{10, 10}, {110, 110}}, 0, c); };
    };
    EXPECT_TRUE(near(frame(draw(Color::rgb(200, 40, 40))).pixel(50, 50), 200, 40, 40));
    EXPECT_TRUE(near(frame(draw(Color::rgb(200, 40, 40))).pixel(50, 50), 200, 40, 40));
    EXPECT_TRUE(near(frame(draw(Color::rgb(40, 200, 40))).pixel(50, 50), 40, 200, 40));
    window().set_clear_color(Color::rgb(0, 0, 90));
    const RgbaImage cleared = frame(draw(Color::rgb(40, 200, 40)));
    EXPECT_TRUE(near(cleared.pixel(200, 200), 0, 0, 90));
}

}  // namespace
}  // namespace quill::toolkit

namespace quill::toolkit {
namespace {

// The parts of a frame are cut from each draw list; a list that drew nothing in
// the last part leaves an empty part behind, and a later frame with more lists
// (a modal window opening) grows the list of parts past it. The picture stays
// the one a whole draw gives.
TEST_F(Drawing, MoreDrawListsAfterAnEmptyPartDrawWhatAWholeDrawDraws) {
    const auto scene = [](Ui& ui, int variant) {
        ui.painter().rect_filled({{0, 0}, {400, 300}}, 0, Color::rgb(42, 42, 46));
        ui.painter().circle_filled({variant == 0 ? 60.0f : 90.0f, 60}, 12, Color::rgb(236, 190, 40));
        ui.foreground().circle_filled({370, 270}, 6, Color::rgb(70, 230, 100));  // far from the change
        if (variant == 2)
            ui.modal(make_id("grows"), ModalStyle{}, [&] { ui.label("More lists", TextStyle{}); });
    };
    frame([&](Ui& ui) { scene(ui, 0); });
    frame([&](Ui& ui) { scene(ui, 1); });  // only the tiles around the moved circle
    RgbaImage grown;
    for (int i = 0; i < 3; ++i) grown = frame([&](Ui& ui) { scene(ui, 2); });
    window_.reset();
    SetUp();
    RgbaImage whole;
    for (int i = 0; i < 3; ++i) whole = frame([&](Ui& ui) { scene(ui, 2); });
    ASSERT_EQ(grown.rgba.size(), whole.rgba.size());
    EXPECT_TRUE(grown.rgba == whole.rgba);
    EXPECT_TRUE(near(grown.pixel(370, 270), 70, 230, 100));
}

}  // namespace
}  // namespace quill::toolkit
