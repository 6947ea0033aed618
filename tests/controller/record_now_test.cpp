// REC NOW on the interface thread: the recording buffer of 66 seconds is
// pages from the system, not memory this thread fills.
#include <gtest/gtest.h>

#include "engine_alloc/counting_new.hpp"
#include "support/app_rig.hpp"

namespace quill {
namespace {

TEST(RecordNow, TheBufferIsNotFilledOnTheInterfaceThread) {
    test_support::RigOptions o;
    o.cli.empty = true;
    test_support::AppRig rig(o);
    App& app = rig.app();
    rig.frame();
    rig.take_commands();
    app.audio->sample_rate = 192000;  // 2 x 50.7 MB
    app.recorder.length = RECORD_LENGTH_MAX;
    app.screen = Screen::Sampling;
    {
        test::CountAllocations guard;
        rig.tap(PanelKind::Yes);
        EXPECT_LT(guard.counts().peak_bytes, std::int64_t{1} << 20);
    }
    EXPECT_EQ(rig.status(), "RECORD NOW: MAIN");
    std::vector<EngineCommand> sent = rig.take_commands();
    ASSERT_EQ(sent.size(), 1u);
    const auto* start = std::get_if<cmd::StartRecording>(&sent[0].payload);
    ASSERT_TRUE(start && start->buffer);
    const RecordBuffer& buffer = *start->buffer;
    ASSERT_EQ(buffer.left.size(), 192000u * 66);
    ASSERT_EQ(buffer.right.size(), buffer.left.size());
    // Zero at full size, as the engine expects it.
    for (std::size_t i = 0; i < buffer.left.size(); i += 4093) {
        ASSERT_EQ(buffer.left[i], 0.0f) << i;
        ASSERT_EQ(buffer.right[i], 0.0f) << i;
    }
}

}  // namespace
}  // namespace quill
