// The project slots' summaries read beside the user-interface thread while
// that thread looks at the summaries known and writes slot files, and a
// reading whose owner goes while it runs.
#include "model/project_files.hpp"
#include "model/project_slots.hpp"
#include "model/slot_summary_reading.hpp"
#include "support/sanitized.hpp"
#include "support/temp_dir.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

namespace quill {
namespace {

using namespace std::chrono_literals;

// The slot files in the test's own folder.
class SlotReading : public test_support::TempDirTest {
protected:
    void SetUp() override {
        TempDirTest::SetUp();
        if (const char* before = std::getenv("QUILL_PROJECTS_DIR")) saved_ = before;
        ::setenv("QUILL_PROJECTS_DIR", dir_.c_str(), 1);
    }
    void TearDown() override {
        if (saved_.empty()) ::unsetenv("QUILL_PROJECTS_DIR");
        else ::setenv("QUILL_PROJECTS_DIR", saved_.c_str(), 1);
        TempDirTest::TearDown();
    }
    std::string saved_;

    // A slot file written behind the program's back: its summary is not known.
    static void write_behind(std::size_t slot, const std::string& name, std::size_t pad) {
        std::filesystem::create_directories(project_slot_path(slot).parent_path());
        std::ofstream(project_slot_path(slot)) << R"({"pad":")" << std::string(pad, 'x') << R"(","name":")" << name
                                               << R"("})";
    }
};

TEST_F(SlotReading, TheInterfaceLooksAndWritesWhileTheSlotsAreRead) {
    const std::size_t pad = test_support::sized<std::size_t>(std::size_t{1} << 20, std::size_t{1} << 18);
    for (std::size_t slot = 0; slot < 16; ++slot) write_behind(slot, "S" + std::to_string(slot), pad);
    {
        SlotSummaryReading reading;
        reading.start();
        Project written = Project::create();
        int round = 0;
        for (int i = 0; i < 3000 && reading.running(); ++i, ++round) {
            (void)known_project_slot_summaries();
            written.name = "W" + std::to_string(round);
            ASSERT_TRUE(save_project_file(project_slot_path(20), written));
            (void)reading.files_done();
            std::this_thread::sleep_for(1ms);
        }
        ASSERT_FALSE(reading.running());
        const KnownSlotSummaries known = known_project_slot_summaries();
        EXPECT_TRUE(known.unread.empty());
        EXPECT_EQ(known.summaries, project_slot_summaries());
        EXPECT_EQ(known.summaries[7], (ProjectSlotSummary{"S7", false}));

        // Files changed again, and the owner goes while they are read.
        for (std::size_t slot = 0; slot < 16; ++slot) write_behind(slot, "T" + std::to_string(slot), pad);
        reading.start();
        std::this_thread::sleep_for(2ms);
    }
    // What the stopped reading left is read by the next one.
    SlotSummaryReading again;
    again.start();
    for (int i = 0; i < 3000 && again.running(); ++i) std::this_thread::sleep_for(5ms);
    ASSERT_FALSE(again.running());
    EXPECT_TRUE(known_project_slot_summaries().unread.empty());
    EXPECT_EQ(known_project_slot_summaries().summaries[15], (ProjectSlotSummary{"T15", false}));
}

}  // namespace
}  // namespace quill
