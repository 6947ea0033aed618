// Saves of the session made beside the interface thread, and the slot
// summaries read and written from two threads at once.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "model/project_files.hpp"
#include "model/project_slots.hpp"
#include "session/background_save.hpp"
#include "session/storage_file.hpp"
#include "support/temp_dir.hpp"

namespace quill {
namespace {

using BackgroundSaveThreads = test_support::TempDirTest;

Session session_on_track(std::uint64_t track) {
    Session s;
    s.project = Project::create();
    s.track = track;
    return s;
}

// An older save abandoned at any point never replaces the file that a newer
// save in place wrote after it; one left to finish writes exactly the bytes
// of the save in place.
TEST_F(BackgroundSaveThreads, AnAbandonedSaveNeverReplacesANewerFile) {
    const auto path = dir_ / "storage.json";
    for (int round = 0; round < 12; ++round) {
        StorageFile others(path);
        others.set("tooltips", "true");
        BackgroundSave older(session_on_track(1), others);
        if (round % 3 == 0) std::this_thread::yield();
        older.abandon();

        StorageFile newer = others;
        newer.set("session", *write_session(session_on_track(2)));
        ASSERT_TRUE(newer.write());
        ASSERT_TRUE(older.wait_for(std::chrono::seconds(60)));
        EXPECT_EQ(test_support::read_whole_file(path), newer.to_json()) << "round " << round;
    }

    StorageFile others(path);
    others.set("mouse_focus", "false");
    BackgroundSave kept(session_on_track(5), others);
    ASSERT_TRUE(kept.wait_for(std::chrono::seconds(60)));
    BackgroundSave::Outcome out = kept.take();
    ASSERT_TRUE(out.formatted);
    EXPECT_TRUE(out.written);
    others.set("session", *write_session(session_on_track(5)));
    EXPECT_EQ(out.text, *others.get("session"));
    EXPECT_EQ(test_support::read_whole_file(path), others.to_json());
}

// A storage file that did not read is moved aside once, byte for byte, by
// whichever save writes first: the save beside the interface, or, when that
// one was abandoned at any point, the save in place after it.
TEST_F(BackgroundSaveThreads, ADamagedFileIsMovedAsideOnceByTheSaveThatWrites) {
    const auto path = dir_ / "storage.json";
    const std::string damaged = "{\"tooltips\": \"false\",\n  \"session\": \"(proj";
    for (int round = 0; round < 12; ++round) {
        SCOPED_TRACE(round);
        std::filesystem::remove_all(dir_);
        std::filesystem::create_directories(dir_);
        { std::ofstream(path, std::ios::binary) << damaged; }
        StorageFile storage = StorageFile::load(path);
        ASSERT_TRUE(storage.aside_pending());
        BackgroundSave save(session_on_track(1), storage.copy_without("session"));
        if (round % 3 == 0) std::this_thread::yield();
        if (round % 2 == 0) {
            save.abandon();
            storage.set("session", *write_session(session_on_track(2)));
            ASSERT_TRUE(storage.write());
            ASSERT_TRUE(save.wait_for(std::chrono::seconds(60)));
            EXPECT_EQ(test_support::read_whole_file(path), storage.to_json());
        } else {
            ASSERT_TRUE(save.wait_for(std::chrono::seconds(60)));
            BackgroundSave::Outcome out = save.take();
            ASSERT_TRUE(out.written);
            ASSERT_TRUE(out.aside_made);
            EXPECT_EQ(out.set_aside, std::optional<std::filesystem::path>(path.string() + ".unreadable"));
            storage.aside_made(out.set_aside);
            ASSERT_TRUE(storage.write());
        }
        EXPECT_EQ(test_support::read_whole_file(path.string() + ".unreadable"), damaged);
        EXPECT_FALSE(std::filesystem::exists(path.string() + ".unreadable-2"));
        EXPECT_FALSE(StorageFile::load(path).unread());
    }
}

// A save runs on a copy of the session that shares the stored patterns with
// the live project, which goes on writing them, copying what the save still
// holds: the file has the session of the moment the save started, and the
// live project keeps every write.
TEST_F(BackgroundSaveThreads, ASaveSharingThePatternsWithALiveProject) {
    const auto path = dir_ / "storage.json";
    Session live;
    live.project = Project::create();
    for (std::size_t i = 0; i < PATTERN_COUNT; i += 2) live.project.patterns.edit(i).tracks[i % 16].steps[3].on = true;
    for (int round = 0; round < 4; ++round) {
        Session moment = live;
        moment.project.store_pattern();  // what a save writes in the working pattern's slot
        BackgroundSave save(live, StorageFile(path));
        for (std::size_t i = 0; i < PATTERN_COUNT; ++i) {
            live.project.patterns.edit(i).tracks[0].steps[i].micro = static_cast<std::int8_t>(round + 1);
            if (i % 32 == 0) std::this_thread::yield();
        }
        live.project.tracks[1].steps[round].on = true;
        ASSERT_TRUE(save.wait_for(std::chrono::seconds(60)));
        BackgroundSave::Outcome out = save.take();
        ASSERT_TRUE(out.formatted);
        EXPECT_TRUE(out.written);
        EXPECT_EQ(out.text, *write_session(moment)) << "round " << round;
        for (std::size_t i = 0; i < PATTERN_COUNT; ++i)
            ASSERT_EQ(live.project.patterns[i].tracks[0].steps[i].micro, round + 1) << i;
    }
}

// The summaries remembered from a write and those read from the files agree,
// while one thread writes slot files and another lists them.
TEST_F(BackgroundSaveThreads, SlotSummariesReadWhileSlotsAreWritten) {
    ::setenv("QUILL_PROJECTS_DIR", dir_.c_str(), 1);
    std::thread writer([&] {
        for (int n = 0; n < 20; ++n) {
            Project p = Project::create();
            p.name = "P" + std::to_string(n);
            p.protected_ = n % 2 == 1;
            ASSERT_TRUE(save_project_file(project_slot_path(static_cast<std::size_t>(n % 4)), p));
        }
    });
    for (int n = 0; n < 10; ++n) {
        const auto summaries = project_slot_summaries();
        for (std::size_t s = 0; s < 4; ++s)
            if (summaries[s]) {
                EXPECT_EQ(summaries[s]->name.front(), 'P');
            }
    }
    writer.join();
    const auto summaries = project_slot_summaries();
    for (std::size_t s = 0; s < 4; ++s) {
        ASSERT_TRUE(summaries[s]);
        EXPECT_EQ(summaries[s]->name, "P" + std::to_string(16 + s));
        EXPECT_EQ(summaries[s]->protected_, s % 2 == 1);
    }
    ::unsetenv("QUILL_PROJECTS_DIR");
}

}  // namespace
}  // namespace quill
