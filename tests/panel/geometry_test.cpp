// The window kept at the panel's proportion: the snap after a resize, undoing
// maximising, the zoom, and the extra size told to the window procedure.
#include <gtest/gtest.h>

#include <chrono>

#include "ui/shell/geometry.hpp"
#include "ui/shell/status_bar.hpp"
#include "ui/shell/toolbar.hpp"

namespace quill::shell {
namespace {

using namespace std::chrono_literals;

// A window of inner size `size` whose panel fills it below the toolbar and
// above the status bar, as the frame lays it out.
struct Frame {
    WindowFacts facts;
    UiRect panel;
    float toolbar = 0;
};
Frame window_of(Vec2 size, std::optional<Vec2> monitor = Vec2{2560, 1600}) {
    Frame f;
    f.facts.inner = Rect::from_min_size({100, 100}, size);
    f.facts.outer = Rect::from_min_size({100, 70}, {size.x, size.y + 30});
    f.facts.monitor = monitor;
    f.toolbar = toolbar_height_for(size.x);
    f.panel = UiRect{0, f.toolbar, size.x, size.y - f.toolbar - STATUS_PANEL_HEIGHT};
    return f;
}

GeometryCommands step(GeometryState& state, const Frame& f, SteadyTime t) {
    return geometry_step(state, f.facts, f.panel, f.toolbar, t);
}

// 1060 wide at the right proportion: the content (panel and toolbar) at the
// aspect, the status bar below it.
const Vec2 RIGHT{1060, 1060 / WINDOW_ASPECT + STATUS_PANEL_HEIGHT};

TEST(Geometry, ARightProportionIsLeftAloneAndTheExtraSizeIsPublished) {
    GeometryState state;
    const SteadyTime t{};
    const Frame ok = window_of({RIGHT.x, RIGHT.y + 4});  // within 0.5 %
    const GeometryCommands c = step(state, ok, t);
    EXPECT_FALSE(c.inner_size);
    EXPECT_FALSE(c.repaint_after);
    ASSERT_TRUE(c.extra_pixels);
    EXPECT_EQ(*c.extra_pixels, (std::pair<std::int32_t, std::int32_t>{0, 52}));
    ASSERT_TRUE(state.last_good_size);
    EXPECT_NEAR(state.last_good_size->y, RIGHT.y + 4, 1e-3);
    // 1060 x 900, the first start's size, is too low: it waits for its snap.
    EXPECT_EQ(step(state, window_of({1060, 900}), t).repaint_after, 0.3);

    Frame hidpi = ok;
    hidpi.facts.pixels_per_point = 2;
    EXPECT_EQ(step(state, hidpi, t).extra_pixels->second, 104);
    EXPECT_FALSE(geometry_step(state, ok.facts, std::nullopt, 0, t).extra_pixels);  // before the first layout
}

TEST(Geometry, SnapsTwoHundredFiftyMillisecondsAfterTheLastResizeTheChangedSideLeading) {
    GeometryState state;
    SteadyTime t{};
    step(state, window_of(RIGHT), t);

    // The user drags the bottom edge: the height changed more.
    const Frame taller = window_of({1060, 1100});
    GeometryCommands c = step(state, taller, t);
    EXPECT_EQ(c.repaint_after, 0.3);
    EXPECT_FALSE(c.inner_size);
    c = step(state, taller, t + 200ms);
    EXPECT_EQ(c.repaint_after, 0.1);
    EXPECT_FALSE(c.inner_size);
    c = step(state, taller, t + 250ms);
    ASSERT_TRUE(c.inner_size);
    EXPECT_FLOAT_EQ(c.inner_size->y, 1100);
    const float content_h = 1100 - 52;  // the toolbar is part of the content
    EXPECT_NEAR(c.inner_size->x, content_h * WINDOW_ASPECT, 0.01);

    // Then the right edge: the width leads.
    t += 1s;
    step(state, window_of(*c.inner_size), t);
    const Frame wider = window_of({1400, c.inner_size->y});
    step(state, wider, t);
    c = step(state, wider, t + 300ms);
    ASSERT_TRUE(c.inner_size);
    EXPECT_FLOAT_EQ(c.inner_size->x, 1400);
    EXPECT_NEAR(c.inner_size->y, 1400 / WINDOW_ASPECT + 52, 0.01);

    // A size still moving starts the wait again.
    state = {};
    step(state, window_of({900, 900}), t);
    c = step(state, window_of({910, 900}), t + 260ms);
    EXPECT_EQ(c.repaint_after, 0.3);
}

TEST(Geometry, TheSnapStaysOnTheMonitor) {
    GeometryState state;
    const Frame huge = window_of({3000, 900}, Vec2{1920, 1080});
    step(state, huge, SteadyTime{});
    const GeometryCommands c = step(state, huge, SteadyTime{} + 1s);
    ASSERT_TRUE(c.inner_size);
    // (1080 - 30 - 56 - 52) x aspect = 1063.2 wide, less than 1920 - 16.
    EXPECT_NEAR(c.inner_size->x, (1080 - 30 - 56 - 52) * WINDOW_ASPECT, 0.05);
    EXPECT_EQ(fit_window_size({800, 600}, {0, 52}, std::nullopt, 32), (Vec2{800, 600}));
}

TEST(Geometry, MaximisingComesBackAsTheLargestRightSizeCentredAboveTheStrip) {
    GeometryState state;
    Frame f = window_of({1920, 1170}, Vec2{1920, 1200});
    f.facts.maximised = true;
    const GeometryCommands c = step(state, f, SteadyTime{});
    EXPECT_TRUE(c.leave_maximised);
    EXPECT_FALSE(c.leave_fullscreen);
    ASSERT_TRUE(c.inner_size && c.outer_position);
    const float W = std::min(1920.0f - 16, (1200.0f - 30 - 56 - 52) * WINDOW_ASPECT);
    EXPECT_NEAR(c.inner_size->x, W, 0.05);
    EXPECT_NEAR(c.inner_size->y, W / WINDOW_ASPECT + 52, 0.05);
    EXPECT_NEAR(c.outer_position->x, (1920 - c.inner_size->x) / 2, 0.05);
    EXPECT_NEAR(c.outer_position->y, (1200 - 48 - c.inner_size->y - 30) / 2, 0.05);

    f.facts.monitor.reset();  // without the monitor's size nothing is undone
    EXPECT_FALSE(step(state, f, SteadyTime{}).leave_maximised);
}

TEST(Geometry, ZoomStepsStopAtTheMinimumAndTheMonitor) {
    Vec2 size{1060, 900};
    for (int i = 0; i < 10; ++i) size = zoom_size(size, -1, Vec2{1920, 1200});
    EXPECT_EQ(size, (Vec2{800, 740}));
    for (int i = 0; i < 20; ++i) size = zoom_size(size, +1, Vec2{1920, 1200});
    EXPECT_EQ(size, (Vec2{1920, 1200}));
    EXPECT_NEAR(zoom_size({1000, 1000}, +1, std::nullopt).x, 1100, 1e-3);
}

}  // namespace
}  // namespace quill::shell
