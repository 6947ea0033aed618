// Slices by key and knob, and the SLICE lock generators.
#include <gtest/gtest.h>

#include "key_bench.hpp"
#include "params/param_defs.hpp"
#include "ui/controller/slice_locks.hpp"

namespace quill::slice_key_tests {
namespace {

using key_tests::KeyBench;

// A bench whose track 1 is a SLICE track playing the 1000-frame sample of slot 1.
struct SliceBench : KeyBench {
    // The frame and the take_commands after it flush what this setup sends to the engine, so a
    // test sees only the commands it causes itself.
    explicit SliceBench(std::size_t frames = 1000) {
        auto sample = std::make_shared<SampleData>();
        sample->left.assign(frames, 0.25f);
        sample->right = sample->left;
        app().set_pool_sample(1, SampleRef{"TONE", "/tmp/tone.wav"}, sample);
        track().machine = Machine::Slice;
        track().values[pid::SAMP] = 1;
        rig.frame();
        rig.take_commands();
    }
    Track& track() { return app().project.tracks[0]; }
    void slices(std::vector<Slice> s) { track().slices = std::move(s); }
    // The slices of the next RefreshPattern, or none when the frame sent none.
    std::optional<std::vector<Slice>> sent_slices() {
        // Runs a frame first, because the refresh is read from the commands sent by then. Taking
        // the commands empties the queue, so a later call does not report an old refresh again,
        // and when there are several the last one counts.
        rig.frame();
        std::optional<std::vector<Slice>> out;
        for (const EngineCommand& c : rig.take_commands())
            if (const auto* r = std::get_if<cmd::RefreshPattern>(&c.payload)) out = r->snapshot->tracks[0].slices;
        return out;
    }
};

// Three slices that meet end to end and cover the 1000 frames. Ends are exclusive, and the third
// field equals the start.
std::vector<Slice> thirds() { return {{0, 300, 0}, {300, 600, 300}, {600, 1000, 600}}; }

TEST(SliceKeys, SrcYesOpensTheSliceMenuAndItsItemsNeedASampleOrSlices) {
    SliceBench b;
    App& app = b.app();
    b.rig.tap(PanelKind::PageKey, 1);  // SRC
    b.rig.tap(PanelKind::Yes);
    EXPECT_EQ(app.screen, Screen::SliceMenu);
    // Two steps down reach row 2. The sample is there but the track has no slices yet, so the lock
    // item is refused.
    b.rig.tap(PanelKind::Down);
    b.rig.tap(PanelKind::Down);
    b.rig.tap(PanelKind::Yes);  // CREATE LINEAR LOCKS without slices
    EXPECT_EQ(b.rig.status(), "No slices: use CREATE SLICE GRID or EDIT SLICE POINTS first");
    // Only one more row exists, so the second tap leaves the cursor on row 3.
    b.rig.tap(PanelKind::Down);
    b.rig.tap(PanelKind::Down);
    EXPECT_EQ(app.preset_kit_cursor, 3u);

    // Without a sample the grid item on row 1 is refused as well, and the menu stays open so that
    // another item can be chosen.
    b.track().values[pid::SAMP] = 0;
    app.preset_kit_cursor = 1;
    b.rig.tap(PanelKind::Yes);
    EXPECT_EQ(b.rig.status(), "NO SAMPLE: select a sample with SAMP (knob D) first");
    EXPECT_EQ(app.screen, Screen::SliceMenu);
    b.rig.tap(PanelKind::No);
    EXPECT_EQ(app.screen, Screen::Main);
}

TEST(SliceKeys, GridAsksBeforeReplacingAndStopsAtItsLimits) {
    SliceBench b;
    App& app = b.app();
    b.slices(thirds());
    app.screen = Screen::SliceMenu;
    app.preset_kit_cursor = 1;
    b.rig.tap(PanelKind::Yes);
    ASSERT_EQ(app.screen, Screen::SliceGrid);

    // The count runs from 2 to 64. Each loop starts one step from a limit and taps three times, so
    // the extra taps would show an overrun.
    app.slice_grid_count = 3;
    for (int i = 0; i < 3; ++i) b.rig.tap(PanelKind::Down);
    EXPECT_EQ(app.slice_grid_count, 2);
    app.slice_grid_count = 63;
    for (int i = 0; i < 3; ++i) b.rig.tap(PanelKind::Up);
    EXPECT_EQ(app.slice_grid_count, 64);
    app.slice_grid_count = 4;

    // Because the track already has slices, the first YES only sets slice_grid_confirm and changes
    // nothing. NO then keeps the slices and leaves for the main screen rather than returning to
    // the count.
    b.rig.tap(PanelKind::Yes);  // only asks
    EXPECT_TRUE(app.slice_grid_confirm);
    EXPECT_EQ(b.track().slices, thirds());
    b.rig.tap(PanelKind::Up);  // the count is locked while it asks
    EXPECT_EQ(app.slice_grid_count, 4);
    b.rig.tap(PanelKind::No);
    EXPECT_EQ(b.track().slices, thirds());
    EXPECT_EQ(app.screen, Screen::Main);

    app.screen = Screen::SliceGrid;
    // The question comes again after the NO, so two taps are needed. 1000 frames in 4 parts make
    // 250 each, which puts the second slice at 250 to 500.
    b.rig.tap(PanelKind::Yes);
    b.rig.tap(PanelKind::Yes);  // replaces
    EXPECT_EQ(b.track().slices.size(), 4u);
    EXPECT_EQ(b.track().slices[1], (Slice{250, 500, 250}));
    EXPECT_EQ(b.rig.status(), "4 slices");
    EXPECT_EQ(app.screen, Screen::SliceEdit);
    EXPECT_TRUE(b.sent_slices().has_value());
}

TEST(SliceKeys, GridKnobs) {
    SliceBench b;
    App& app = b.app();
    app.screen = Screen::SliceGrid;
    struct Case { std::int16_t from; bool func; std::int32_t s; std::int16_t to; };
    // With FUNC the count jumps to the next power of two in the turn's direction, so 12 goes to 16
    // or 8, and 5 goes down to 4. Without FUNC the detents are added, and the result is held
    // within 2 to 64.
    const Case cases[] = {{12, true, 1, 16}, {12, true, -1, 8}, {63, false, 5, 64}, {5, true, -1, 4},
                          {4, true, -1, 2}, {64, true, 1, 64}, {3, false, -4, 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.from << (c.func ? " FUNC " : " ") << c.s);
        app.slice_grid_count = c.from;
        if (c.func) b.rig.press(PanelKind::Func);
        app.slice_grid_knob(4, c.s);
        if (c.func) b.rig.release(PanelKind::Func);
        EXPECT_EQ(app.slice_grid_count, c.to);
    }
    app.slice_grid_knob(7, 1);
    EXPECT_TRUE(app.slice_grid_transient);
    // While the grid asks for confirmation its knobs are ignored, so turning back does not switch
    // transient off.
    app.slice_grid_confirm = true;
    app.slice_grid_knob(7, -1);
    EXPECT_TRUE(app.slice_grid_transient);
}

TEST(SliceKeys, SplitDeleteAndSelectInTheEditor) {
    SliceBench b;
    App& app = b.app();
    // Widths 2, 1 and 997, so that one split brings the first slice down to the smallest width.
    b.slices({{0, 2, 1}, {2, 3, 2}, {3, 1000, 3}});
    app.open_slice_editor();
    ASSERT_EQ(app.screen, Screen::SliceEdit);

    b.rig.press(PanelKind::Func);
    // Each half gets its own start as its third field, so the old value 1 becomes 0 in the first
    // half and 1 in the second. The cursor stays on the first half, which is why the next tap
    // meets a slice that is too short.
    b.rig.tap(PanelKind::Right);  // width 2: two of width 1
    EXPECT_EQ(b.rig.status(), "Slice 1 split in two: 4 slices");
    EXPECT_EQ(b.track().slices[0], (Slice{0, 1, 0}));
    EXPECT_EQ(b.track().slices[1], (Slice{1, 2, 1}));
    EXPECT_EQ(app.slice_view.cursor, 0u);
    b.rig.tap(PanelKind::Right);  // width 1
    EXPECT_EQ(b.rig.status(), "No split: 64 slices or the slice is too short");
    EXPECT_EQ(b.track().slices.size(), 4u);
    b.rig.release(PanelKind::Func);

    // Without FUNC the same key only selects. Five taps stop at index 3, the last of four slices,
    // and the position moves to that slice's start, frame 3.
    for (int i = 0; i < 5; ++i) b.rig.tap(PanelKind::Right);
    EXPECT_EQ(app.slice_view.cursor, 3u);
    EXPECT_EQ(app.slice_view.position, 3u);
    b.rig.press(PanelKind::Func);
    // Deleting the last slice pulls the cursor back to index 2, so that it still points at a
    // slice.
    b.rig.tap(PanelKind::Left);  // delete the last
    EXPECT_EQ(b.rig.status(), "Slice 4 removed: 3 slices");
    EXPECT_EQ(app.slice_view.cursor, 2u);
    // Three slices are left: two taps remove two of them, and the third tap is refused because the
    // editor always keeps one.
    b.rig.tap(PanelKind::Left);
    b.rig.tap(PanelKind::Left);
    b.rig.tap(PanelKind::Left);
    EXPECT_EQ(b.rig.status(), "The last slice stays");
    EXPECT_EQ(b.track().slices.size(), 1u);
    b.rig.release(PanelKind::Func);
    EXPECT_TRUE(b.sent_slices().has_value());

    // At 64 slices even a wide slice is not split.
    b.slices(std::vector<Slice>(64, Slice{0, 500, 0}));
    b.rig.press(PanelKind::Func);
    b.rig.tap(PanelKind::Right);
    b.rig.release(PanelKind::Func);
    EXPECT_EQ(b.track().slices.size(), 64u);
}

TEST(SliceKeys, AuditionAndLeave) {
    SliceBench b;
    App& app = b.app();
    b.slices(thirds());
    app.open_slice_editor();
    b.rig.tap(PanelKind::Right);
    b.rig.press(PanelKind::Func);
    // The second audition stops the first before it starts, giving preview, stop, preview. The
    // exact count of 3 also shows that opening the editor and moving the cursor sent nothing.
    b.rig.tap(PanelKind::Yes);
    b.rig.tap(PanelKind::Yes);
    b.rig.release(PanelKind::Func);
    const std::vector<EngineCommand> sent = b.rig.take_commands();
    ASSERT_EQ(sent.size(), 3u);
    const auto* first = std::get_if<cmd::PreviewSample>(&sent[0].payload);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->start, 300u);
    EXPECT_EQ(first->end, 600u);
    EXPECT_NE(std::get_if<cmd::StopPreview>(&sent[1].payload), nullptr);
    EXPECT_NE(std::get_if<cmd::PreviewSample>(&sent[2].payload), nullptr);
    // Leaving the editor must stop a preview that is still sounding and clear preview_track.
    b.rig.tap(PanelKind::No);
    EXPECT_EQ(b.rig.commands(), std::vector<std::string>{"StopPreview(track 0)"});
    EXPECT_EQ(app.screen, Screen::Main);
    EXPECT_FALSE(app.preview_track);
}

TEST(SliceKeys, OpeningFitsOverrunningSlicesAndTheEngineGetsThem) {
    SliceBench b;
    App& app = b.app();
    // Opening pulls the points into the 1000 frames: starts and third fields to 999 at most, ends
    // to 1000 at most. A slice wholly past the end, 2000 to 3000, becomes the last single frame,
    // 999 to 1000, rather than an empty one. The cursor is pulled back in the same way, from 9 to
    // 2.
    b.slices({{0, 400, 0}, {900, 5000, 4000}, {2000, 3000, 2500}});
    app.slice_view.cursor = 9;
    app.open_slice_editor();
    const std::vector<Slice> fitted{{0, 400, 0}, {900, 1000, 999}, {999, 1000, 999}};
    EXPECT_EQ(b.track().slices, fitted);
    EXPECT_EQ(app.slice_view.cursor, 2u);
    // The corrected slices must reach the engine too, or it would go on playing the old points.
    EXPECT_EQ(b.sent_slices(), fitted);

    // No slices: one over the whole sample.
    b.slices({});
    app.open_slice_editor();
    EXPECT_EQ(b.track().slices, (std::vector<Slice>{{0, 1000, 0}}));

    // A one-frame sample is no sample.
    SliceBench one(1);
    // The screen is set by hand because the editor refuses to open on this sample. An editor key
    // pressed in that state leads back to the main screen.
    one.app().screen = Screen::SliceEdit;
    one.app().open_slice_editor();
    EXPECT_EQ(one.rig.status(), "NO SAMPLE: select a sample with SAMP (knob D) first");
    one.rig.tap(PanelKind::Left);
    EXPECT_EQ(one.app().screen, Screen::Main);
}

TEST(SliceKeys, EditorKnobs) {
    SliceBench b;
    App& app = b.app();
    b.slices(thirds());
    app.open_slice_editor();
    app.slice_edit_knob(0, -1);
    EXPECT_EQ(b.rig.status(), "LINKED: the next and the previous slice follow the points");
    EXPECT_TRUE(app.slice_view.linked);
    // Unlinked, the first slice's end can pass 300 while the second still starts there. The slices
    // may overlap, as the sent list below shows.
    app.slice_edit_knob(0, 1);
    EXPECT_EQ(b.rig.status(), "UNLINKED: the points move alone");
    EXPECT_FALSE(app.slice_view.linked);

    // 1000 frames over 126 columns: one column is 7.94 frames, so 2 detents move 16.
    app.slice_edit_knob(7, 2);
    EXPECT_EQ(b.track().slices[0].end, 316u);
    EXPECT_EQ(app.slice_view.position, 316u);
    EXPECT_EQ(b.sent_slices(), (std::vector<Slice>{{0, 316, 0}, {300, 600, 300}, {600, 1000, 600}}));
    app.slice_edit_knob(7, 1000);  // kept inside the sample
    EXPECT_EQ(b.track().slices[0].end, 1000u);
}

TEST(SliceLocks, LinearAndRandomAllocation) {
    std::vector<Trig> steps(STEP_COUNT);
    for (std::size_t s : {0, 2, 3, 5, 7, 9, 20}) steps[s].on = true;
    steps[3].lock_trig = true;          // a lock trig is skipped
    steps[5].set_lock(pid::SLICE, 40);  // replaced, not doubled
    // Steps 0, 2, 5, 7, 9 within the length 16; step 20 lies past it.
    EXPECT_EQ(generate_slice_locks(steps, 16, false, 0, 3), 5u);
    // The numbers count up to N = 3 and then begin again at 1. The lock trig on step 3 uses up no
    // number, so step 5 gets 3.
    const std::pair<std::size_t, int> expected[] = {{0, 1}, {2, 2}, {5, 3}, {7, 1}, {9, 2}};
    for (auto [step, v] : expected) EXPECT_EQ(steps[step].lock(pid::SLICE), v) << step;
    EXPECT_EQ(steps[5].locks.size(), 1u);
    EXPECT_FALSE(steps[3].lock(pid::SLICE));
    EXPECT_FALSE(steps[20].lock(pid::SLICE));
    EXPECT_FALSE(steps[1].lock(pid::SLICE));

    std::vector<Trig> a(STEP_COUNT), c(STEP_COUNT);
    // Every third step up to 126 gives 43 trigs. Equal seeds must give equal locks, which is what
    // makes a random allocation repeatable.
    for (std::size_t s = 0; s < STEP_COUNT; s += 3) a[s].on = c[s].on = true;
    EXPECT_EQ(generate_slice_locks(a, 128, true, 1234, 5), 43u);
    generate_slice_locks(c, 128, true, 1234, 5);
    EXPECT_EQ(a, c);
    for (std::size_t s = 0; s < STEP_COUNT; s += 3) {
        const std::int16_t v = *a[s].lock(pid::SLICE);
        EXPECT_TRUE(v >= 1 && v <= 5) << v;
    }
    // N outside 1..64 counts as its nearest end.
    generate_slice_locks(a, 128, false, 0, 0);
    EXPECT_EQ(a[3].lock(pid::SLICE), 1);
    generate_slice_locks(a, 128, false, 0, 500);
    // Step 126 holds the 43rd trig. With N held at 64 the count has not yet wrapped, so its lock
    // is 43.
    EXPECT_EQ(a[3 * 42].lock(pid::SLICE), 43);
}

TEST(SliceLocks, MenusLockTheActiveTrackFromTheClock) {
    SliceBench b;
    App& app = b.app();
    b.slices(thirds());
    // Five trigs over three slices get 1, 2, 3, 1, 2, so step 12 starts the second round with 1.
    for (std::size_t s : {0, 4, 8, 12, 14}) b.track().steps[s].on = true;
    app.screen = Screen::SliceMenu;
    app.preset_kit_cursor = 2;
    b.rig.tap(PanelKind::Yes);
    EXPECT_EQ(b.rig.status(), "CREATE LINEAR LOCKS: 5 trigs");
    EXPECT_EQ(b.track().steps[12].lock(pid::SLICE), 1);
    EXPECT_EQ(app.screen, Screen::SliceMenu);

    // The random locks take their seed from the wall clock. With the clock fixed, a second YES
    // gives the same locks; the menu stays open after each, so no key is needed to return to it.
    b.rig.clock().set_wall_ns(99);
    app.preset_kit_cursor = 3;
    b.rig.tap(PanelKind::Yes);
    const std::vector<Trig> first = b.track().steps;
    b.rig.tap(PanelKind::Yes);
    EXPECT_EQ(b.track().steps, first);
    EXPECT_EQ(b.rig.status(), "CREATE RANDOM LOCKS: 5 trigs");

    // ALLOCATE SLICE (a GRID track) needs no slices: N is the GRID value.
    b.track().machine = Machine::Grid;
    // With N = 2 the five trigs get 1, 2, 1, 2, 1, so the third trig, on step 8, gets 1.
    b.track().values[92] = 2;
    b.slices({});
    app.screen = Screen::Main;
    app.page = Page::Src;
    // On the SRC page YES opens the allocation screen for a GRID track, where a SLICE track gets
    // the slice menu.
    b.rig.tap(PanelKind::Yes);
    ASSERT_EQ(app.screen, Screen::Allocate);
    b.rig.tap(PanelKind::Yes);
    EXPECT_EQ(b.rig.status(), "CREATE LINEAR LOCKS: 5 trigs");
    EXPECT_EQ(b.track().steps[8].lock(pid::SLICE), 1);

    // With every trig cleared there is nothing to lock, and the second item says so instead of
    // reporting 0 trigs.
    for (Trig& t : b.track().steps) t = Trig{};
    b.rig.tap(PanelKind::Down);
    b.rig.tap(PanelKind::Yes);
    EXPECT_EQ(b.rig.status(), "No note trigs on this track");
}

}  // namespace
}  // namespace quill::slice_key_tests
