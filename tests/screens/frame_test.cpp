// The composer frame: which composer a Screen value reaches, the blink clock a
// frame reads, and the glass, picture and painter of App::render_oled.
#include <gtest/gtest.h>

#include "engine_alloc/counting_new.hpp"
#include "oled/oled_image.hpp"
#include "screens/screen_fixture.hpp"
#include "support/recording_canvas.hpp"

namespace quill {
namespace {

using test_support::lit_count;
using test_support::RecordingCanvas;
using test_support::text_at;

class ComposerFrame : public test_support::ScreenTest {};

TEST_F(ComposerFrame, LengthAndValuesPastTheLastScreenDrawTheMainScreen) {
    app().screen = Screen::Length;
    EXPECT_TRUE(text_at(compose(), 19, 3, "PAGE SETUP", 0));

    app().screen = Screen::Main;
    const OledBuffer main = compose();
    EXPECT_GT(lit_count(main), 0);
    for (const int value : {25, 200, 255}) {
        app().screen = static_cast<Screen>(value);
        EXPECT_EQ(compose(), main) << value;
    }
}

TEST_F(ComposerFrame, EveryScreenValueComposes) {
    // Whatever the screen byte holds, nothing reads outside its tables (the
    // sanitizer build checks every read).
    for (int value = 0; value < 256; ++value) {
        app().screen = static_cast<Screen>(value);
        const OledBuffer buf = compose();
        for (const std::uint8_t px : buf.bytes) ASSERT_LE(px, 1) << value;
    }
}

TEST_F(ComposerFrame, BlinkClockFromTheFixedTimeOrTheInjectedClock) {
    // The user's cue blinks in the pattern box: B05 in phase 0, A04 in phase 1.
    app().project.switch_pattern(3);
    app().queued = QueuedPattern{true, 20, false, 0};
    const auto shows_cue = [&] { return text_at(compose_oled(app(), screen_clock(app())), 3, 3, "B05", 0); };

    app().blink_time = 0.0;
    EXPECT_TRUE(shows_cue());
    app().blink_time = 0.45;
    EXPECT_FALSE(shows_cue());
    app().blink_time = -5.0;  // counts as 0
    EXPECT_TRUE(shows_cue());

    // Without a fixed time the wall clock is read once for the frame.
    app().blink_time.reset();
    test_support::ManualClock& clock = rig().clock();
    clock.advance(std::chrono::milliseconds(1000 - clock.wall_ms() % 1000));  // a whole second
    clock.advance(std::chrono::milliseconds(300));
    const ScreenClock at300 = screen_clock(app());
    clock.advance(std::chrono::milliseconds(299));
    const ScreenClock at599 = screen_clock(app());
    clock.advance(std::chrono::milliseconds(1));
    const ScreenClock at600 = screen_clock(app());
    EXPECT_EQ(at599.blink_ms - at300.blink_ms, 299u);
    EXPECT_EQ(compose_oled(app(), at300), compose_oled(app(), at599));
    EXPECT_NE(compose_oled(app(), at599), compose_oled(app(), at600));
    EXPECT_EQ(screen_clock(app()).blink_ms, static_cast<std::uint64_t>(clock.wall_ms()));
}

TEST_F(ComposerFrame, RenderDrawsTheGlassThenThePaintedPicture) {
    RecordingCanvas canvas;
    const OledRect rect{10, 20, 256, 128};
    app().render_oled(canvas, rect, 1.0f);
    ASSERT_EQ(canvas.calls.size(), 3u);
    EXPECT_EQ(canvas.calls[0], RecordingCanvas::Call::RoundRect);
    EXPECT_EQ(canvas.calls[1], RecordingCanvas::Call::Create);
    EXPECT_EQ(canvas.calls[2], RecordingCanvas::Call::Image);
    EXPECT_EQ(canvas.round_rects[0].colour, rgb24(OLED_DARK));
    EXPECT_EQ(canvas.round_rects[0].radius, 2);
    EXPECT_EQ(canvas.uploads[0].image.rgba, build_oled_image(compose(), 256).rgba);
    EXPECT_EQ(canvas.images[0].rect, (OledRect{10, 20, 256, 128}));

    // The same picture again uploads nothing; a changed one replaces it.
    canvas.clear();
    app().render_oled(canvas, rect, 1.0f);
    EXPECT_TRUE(canvas.uploads.empty());
    app().project.tracks[0].level = 0;
    app().render_oled(canvas, rect, 1.0f);
    ASSERT_EQ(canvas.uploads.size(), 1u);
    EXPECT_FALSE(canvas.uploads[0].created);
}

TEST_F(ComposerFrame, MainScreenOnTheTrigPageAllocatesNothing) {
    const ScreenClock clock = screen_clock(app());
    test::CountAllocations guard;
    const OledBuffer buf = compose_oled(app(), clock);
    EXPECT_EQ(guard.counts().allocations, 0u);
    EXPECT_GT(lit_count(buf), 0);
}

}  // namespace
}  // namespace quill
