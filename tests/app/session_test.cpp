// The session kept between runs: App::save into the storage (every 30 s of the
// frame loop and at close), App::restore_session at start-up, the storage file.
#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <filesystem>
#include <functional>
#include <fstream>
#include <limits>
#include <memory>
#include <string>
#include <thread>

#include "model/folders.hpp"
#include "model/project_files.hpp"
#include "model/project_slots.hpp"
#include "series/demo_song.hpp"
#include "session/session.hpp"
#include "session/storage_file.hpp"
#include "engine_alloc/counting_new.hpp"
#include "support/app_rig.hpp"
#include "support/file_size_limit.hpp"
#include "support/no_new_threads.hpp"
#include "support/temp_dir.hpp"
#include "support/worst_case_project.hpp"
#include "ui/session_store/instance_lock.hpp"
#include "ui/shell/dialogs.hpp"
#include "ui/shell/toolbar.hpp"

namespace quill {
namespace {

namespace fs = std::filesystem;
using test_support::AppRig;
using test_support::RigOptions;

constexpr const char* DEMO_SONG_MESSAGE = "Press PLAY (Space) to hear the demo song";

// A stored session: the empty project with a trig on step 3 of track 2, and
// whatever `edit` changes.
template <typename Edit>
std::string session_text(Edit edit) {
    Session s;
    s.project = Project::create();
    s.project.tracks[2].steps[3].on = true;
    s.project.store_pattern();
    edit(s);
    return *write_session(s);
}
std::string session_text() {
    return session_text([](Session&) {});
}

RigOptions with_session(std::string text) {
    RigOptions o;
    o.stored = {{"session", std::move(text)}};
    return o;
}

Session stored_session(AppRig& rig) {
    const auto text = rig.storage().get("session");
    if (!text) return {};
    auto read = read_session(*text);
    EXPECT_TRUE(read) << read.error.text();
    return read ? *read.value : Session{};
}

TEST(AppSession, RestoresTheProjectItsPathTrackAndPage) {
    struct Case {
        const char* name;
        std::string text;
        std::uint64_t track;
        Page page;
        std::optional<fs::path> path;
    };
    const Case cases[] = {
        {"track 3, page Fx", session_text([](Session& s) {
             s.track = 3;
             s.page = Page::Fx;
         }),
         3, Page::Fx, std::nullopt},
        {"track 20 is limited to 15", session_text([](Session& s) { s.track = 20; }), 15, Page::Trig, std::nullopt},
        {"a path", session_text([](Session& s) { s.path = "/music/set.quillbeat.json"; }), 0, Page::Trig,
         fs::path("/music/set.quillbeat.json")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AppRig rig(with_session(c.text));
        const App& app = rig.app();
        EXPECT_TRUE(app.project.tracks[2].steps[3].on);
        EXPECT_FALSE(app.song_mode);
        EXPECT_EQ(app.track, c.track);
        EXPECT_EQ(app.page, c.page);
        EXPECT_EQ(app.project_path, c.path);
        EXPECT_EQ(rig.status(), "Restored last session");
    }
}

// The demo song stays, and the text is kept for the user under a key of its
// own, which the next save leaves alone.
TEST(AppSession, UnreadableSessionsLeaveTheDemoSongAndAreKept) {
    const std::string good = session_text();
    std::string no_track = good;
    no_track.erase(no_track.rfind(",track:0"), 8);
    const std::string cases[] = {
        "",
        good + "x",                                     // text after the record
        no_track,
        good.substr(0, good.size() / 2),                // truncated
        std::string(200, '[') + std::string(200, ']'),  // deeper than the budget
        "(project:(),track:0,page:Trig)",               // a project without its fields
    };
    const Project demo_song = [] {
        Project p = build_demo_song(4);
        p.normalize();
        return p;
    }();
    for (const std::string& text : cases) {
        SCOPED_TRACE(text.substr(0, 60));
        RigOptions o = with_session(text);
        o.stored.emplace_back("tooltips", "yes");
        AppRig rig(o);
        EXPECT_EQ(rig.app().project.patterns, demo_song.patterns);
        EXPECT_TRUE(rig.app().song_mode);
        EXPECT_EQ(rig.status(),
                  "Last session not restored: it does not read (its text is kept as session_unrestored)");
        EXPECT_TRUE(TOOLTIPS_ON);
        rig.close();
        EXPECT_EQ(rig.storage().get("session_unrestored"), text);
        EXPECT_NE(rig.storage().get("session"), text) << "saved anew";
    }
}

TEST(AppSession, MissingSampleFilesAreCounted) {
    AppRig rig(with_session(session_text([](Session& s) {
        s.project.set_sample(1, SampleRef{"kick", "/nowhere/kick.wav"});
        s.project.set_sample(2, SampleRef{"snare", "/nowhere/snare.wav"});
    })));
    EXPECT_EQ(rig.status(), "Restored last session, but 2 sample file(s) are missing");
    EXPECT_EQ(rig.app().project.samples.size(), 2u);
}

TEST(AppSession, MasterLevelAndTempoOfTheSession) {
    AppRig rig(with_session(session_text([](Session& s) {
        s.project.master = -20;
        s.project.bpm = std::numeric_limits<float>::infinity();
    })));
    EXPECT_EQ(rig.app().project.master, -20);
    EXPECT_EQ(rig.app().project.bpm, 120.0f) << "a non-finite tempo is mended";
}

// A session of the earlier, flat factory library: kept as a project file.
struct FlatFactoryCase {
    const char* name;
    int taken_slots;     // slots 001.. hold project files
    bool unreadable;     // ... which do not read
    bool screenshot;
    std::string project_name;
    const char* message;
    std::optional<std::size_t> saved_slot;
    bool unrestored;     // the text is kept under "session_unrestored"
};

TEST(AppSession, FlatFactoryReferenceKeepsTheDemoSongAndSavesAProject) {
    const std::string saved_003 = "New demo kit: the demo song plays it. Your last session is project 003 (OLD KIT)";
    const FlatFactoryCase cases[] = {
        {"two slots taken", 2, false, false, "", saved_003.c_str(), 2, false},
        {"unreadable files are not free", 2, true, false, "MY SET", saved_003.c_str(), 2, false},
        {"every slot taken", 128, true, false, "", "New demo kit: the demo song plays it", std::nullopt, true},
        {"screenshot run", 0, false, true, "", "New demo kit: the demo song plays it", std::nullopt, false},
    };
    for (const FlatFactoryCase& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string text = session_text([&](Session& s) {
            s.project.name = c.project_name;
            s.project.master = 10;
            s.project.set_sample(1, SampleRef{"BD", "factory:BD"});
            s.track = 5;
        });
        RigOptions o = with_session(text);
        if (c.screenshot) o.cli.screenshot = "shot";
        o.prepare = [&](const fs::path&) {
            for (int i = 0; i < c.taken_slots; ++i) {
                fs::create_directories(project_slot_path(i).parent_path());
                if (c.unreadable) std::ofstream(project_slot_path(i)) << "not a project";
                else ASSERT_TRUE(save_project_file(project_slot_path(i), Project::create()));
            }
        };
        AppRig rig(o);
        const App& app = rig.app();
        EXPECT_EQ(rig.status(), c.message);
        EXPECT_TRUE(app.song_mode) << "the demo song stays";
        EXPECT_FALSE(app.project.tracks[2].steps[3].on);
        EXPECT_EQ(app.track, 0u);
        EXPECT_EQ(app.project.master, 10) << "the master level is taken all the same";
        if (c.saved_slot) {
            Result<Project> saved = load_project_slot(*c.saved_slot);
            ASSERT_TRUE(saved) << saved.error();
            EXPECT_EQ(saved->name, c.project_name.empty() ? "OLD KIT" : c.project_name);
            EXPECT_TRUE(saved->tracks[2].steps[3].on);
        }
        if (c.taken_slots < 128) {
            EXPECT_EQ(fs::exists(project_slot_path(c.taken_slots)), c.saved_slot.has_value());
        }
        EXPECT_EQ(rig.storage().get("session_unrestored"),
                  c.unrestored ? std::optional<std::string>(text) : std::nullopt);
    }
}

TEST(AppSession, ProjectOptionsNeverReadTheSession) {
    CliOptions demo;
    demo.demo = true;
    CliOptions demo_song;
    demo_song.demo_song = 2;
    CliOptions stage;
    stage.stage = 1;
    CliOptions empty;
    empty.empty = true;
    for (const CliOptions& cli : {demo, demo_song, stage, empty}) {
        RigOptions o = with_session(session_text([](Session& s) { s.track = 7; }));
        o.cli = cli;
        AppRig rig(o);
        EXPECT_FALSE(rig.app().project.tracks[2].steps[3].on);
        EXPECT_EQ(rig.app().track, 0u);
    }
    // Closing a --demo run stores the demo beat.
    RigOptions o = with_session(session_text());
    o.cli = demo;
    AppRig rig(o);
    rig.close();
    const Session stored = stored_session(rig);
    EXPECT_EQ(stored.project.tracks, rig.app().project.tracks);
    EXPECT_EQ(stored.project.patterns[stored.project.current], rig.app().project.working_pattern());
}

TEST(AppSession, SavesEveryThirtySecondsAndAtClose) {
    AppRig rig;
    rig.frame(29.0);
    EXPECT_FALSE(rig.storage().get("session"));
    rig.frame(1.5);
    ASSERT_TRUE(rig.storage().get("session")) << "30 s after the start";
    EXPECT_EQ(rig.storage().get("tooltips"), "true");
    EXPECT_EQ(rig.storage().get("mouse_focus"), "true");

    rig.storage().set("session", "seen");
    rig.frame(20.0);
    EXPECT_EQ(rig.storage().get("session"), "seen") << "once per 30 s";
    rig.frame(10.0);
    EXPECT_NE(rig.storage().get("session"), "seen");

    rig.storage().set("session", "seen");
    TOOLTIPS_ON = false;
    rig.app().mouse_focus = false;
    rig.close();
    EXPECT_NE(rig.storage().get("session"), "seen");
    EXPECT_EQ(rig.storage().get("tooltips"), "false");
    EXPECT_EQ(rig.storage().get("mouse_focus"), "false");
    TOOLTIPS_ON = true;
}

TEST(AppSession, UnsavedEditsOfTheWorkingPatternComeBackAfterARestart) {
    std::string text;
    Project before;
    {
        AppRig rig;
        App& app = rig.app();
        app.project.tracks[4].steps[9].on = true;  // not stored into its slot
        app.project.pname = "EDITED";
        app.project_path = "/music/live.quillbeat.json";
        app.track = 4;
        app.page = Page::Amp;
        before = app.project;
        rig.close();
        EXPECT_EQ(app.project, before) << "saving leaves the project as it was";
        text = *rig.storage().get("session");
    }
    AppRig rig(with_session(text));
    const App& app = rig.app();
    EXPECT_TRUE(app.project.tracks[4].steps[9].on);
    EXPECT_EQ(app.project.pname, "EDITED");
    EXPECT_EQ(app.project.patterns[app.project.current], app.project.working_pattern());
    EXPECT_EQ(app.project.patterns[app.project.current].tracks, before.tracks);
    EXPECT_EQ(app.project_path, fs::path("/music/live.quillbeat.json"));
    EXPECT_EQ(app.track, 4u);
    EXPECT_EQ(app.page, Page::Amp);
}

// The session cannot hold a path that is not UTF-8: it keeps the project,
// track and page without it, and the flags are written as ever.
TEST(AppSession, APathThatIsNotUtf8IsLeftOutOfTheSessionAndTheFlagsAreWritten) {
    RigOptions o;
    o.stored = {{"session", "old"}};
    AppRig rig(o);
    rig.app().project.tracks[2].steps[5].on = true;
    rig.app().project_path = fs::path("/music/\xff\xfe.json");
    rig.app().track = 2;
    rig.app().mouse_focus = false;
    rig.close();
    const Session stored = stored_session(rig);
    EXPECT_TRUE(stored.project.tracks[2].steps[5].on);
    EXPECT_FALSE(stored.path);
    EXPECT_EQ(stored.track, 2u);
    EXPECT_EQ(rig.app().project_path, fs::path("/music/\xff\xfe.json")) << "the project keeps its file";
    EXPECT_EQ(rig.storage().get("mouse_focus"), "false");
    EXPECT_EQ(rig.storage().get("tooltips"), "true");
}

// ---- the storage file of the data folder

std::string storage_file_text() { return test_support::read_whole_file(storage_path()); }

TEST(AppSession, StorageFileKeepsTheSessionBetweenRuns) {
    std::string written;
    {
        RigOptions o;
        o.storage_file = true;
        AppRig rig(o);
        EXPECT_EQ(rig.status(), DEMO_SONG_MESSAGE) << "no file: an empty storage";
        rig.app().track = 6;
        rig.close();
        written = storage_file_text();
    }
    ASSERT_FALSE(written.empty());
    RigOptions o;
    o.storage_file = true;
    o.prepare = [&](const fs::path& data) { std::ofstream(data / "storage.json") << written; };
    AppRig rig(o);
    EXPECT_TRUE(rig.status().starts_with("Restored last session")) << rig.status();  // the demo song, no library here
    EXPECT_EQ(rig.app().track, 6u);
}

TEST(AppSession, BrokenStorageFilesGiveAnEmptyStorageAndAreKeptAside) {
    for (const char* text : {"{\"session\": \"(proj", "not json", "{\"session\": 3}"}) {
        SCOPED_TRACE(text);
        RigOptions o;
        o.storage_file = true;
        o.prepare = [&](const fs::path& data) { std::ofstream(data / "storage.json") << text; };
        AppRig rig(o);
        EXPECT_EQ(rig.status(),
                  "storage.json was damaged: what could be read is restored, the file is kept as storage.json.unreadable");
        EXPECT_TRUE(rig.app().song_mode);
        rig.close();
        EXPECT_EQ(test_support::read_whole_file(storage_path().string() + ".unreadable"), text);
        EXPECT_TRUE(StorageFile::load(storage_path()).get("session")) << "the new session";
    }
}

// One damaged byte in the storage file: the session it holds comes back all
// the same, and the damaged file is kept beside the new one.
TEST(AppSession, ADamagedStorageFileRestoresWhatReadsAndIsKeptAside) {
    const std::string stored = session_text([](Session& s) { s.track = 5; });
    std::string damaged;
    RigOptions o;
    o.storage_file = true;
    o.prepare = [&](const fs::path& data) {
        StorageFile f(data / "storage.json");
        f.set("session", stored);
        f.set("tooltips", "false");
        ASSERT_TRUE(f.write());
        damaged = "\xEF\xBB\xBF" + test_support::read_whole_file(data / "storage.json");
        damaged.insert(damaged.find("track:5"), "\xFF");
        std::ofstream(data / "storage.json", std::ios::binary) << damaged;
    };
    AppRig rig(o);
    EXPECT_EQ(rig.app().track, 5u) << "restored";
    EXPECT_FALSE(TOOLTIPS_ON);
    EXPECT_EQ(rig.status(),
              "storage.json was damaged: what could be read is restored, the file is kept as storage.json.unreadable");
    rig.close();
    EXPECT_EQ(test_support::read_whole_file(storage_path().string() + ".unreadable"), damaged);
    EXPECT_EQ(StorageFile::load(storage_path()).get("tooltips"), std::optional<std::string_view>("false"));
}

TEST(AppSession, AScreenshotRunReadsTheStorageFileButNeverWritesIt) {
    const std::string stored = session_text([](Session& s) { s.track = 2; });
    RigOptions o;
    o.storage_file = true;
    o.cli.screenshot = "";
    std::string before;
    o.prepare = [&](const fs::path& data) {
        StorageFile f(data / "storage.json");
        f.set("session", stored);
        f.set("tooltips", "false");
        ASSERT_TRUE(f.write());
        before = test_support::read_whole_file(data / "storage.json");
    };
    AppRig rig(o);
    EXPECT_EQ(rig.app().track, 2u) << "read";
    rig.app().track = 9;
    rig.frame(31.0);
    rig.close();
    EXPECT_EQ(storage_file_text(), before);
}

// App::save itself says nothing: it returns the write's error, for the saver
// that called it to say (see the saves that fail, below).
TEST(AppSession, AFailedStorageWriteLeavesTheOldFileAndReturnsItsError) {
    RigOptions o;
    o.storage_file = true;
    AppRig rig(o);
    rig.close();
    const std::string before = storage_file_text();
    ASSERT_GT(before.size(), 4096u);

    // The write fails half way.
    rig.app().project.tracks[0].steps[0].on = !rig.app().project.tracks[0].steps[0].on;
    rig.app().set_status_message("before");
    {
        test_support::FileSizeLimit limit(4096);
        ASSERT_TRUE(limit.ok());
        EXPECT_EQ(rig.app().save(rig.storage()).error(), "File too large");
    }
    EXPECT_EQ(storage_file_text(), before);
    EXPECT_EQ(rig.status(), "before");
}

}  // namespace
}  // namespace quill

namespace quill {
namespace {

// ---- saves beside the frames

RigOptions saving_beside() {
    RigOptions o;
    o.storage_file = true;
    o.saves_beside = true;
    return o;
}

// The file a save beside the frames writes is, byte for byte, the one the save
// in the frame writes, and the storage holds the same session afterwards.
TEST(AppSession, ASaveBesideTheFramesWritesTheFileOfASaveInTheFrame) {
    AppRig rig(saving_beside());
    App& app = rig.app();
    app.project.tracks[4].steps[9].on = true;  // a working pattern not stored into its slot
    app.project_path = "/music/live.quillbeat.json";
    app.track = 4;
    const Project before = app.project;
    rig.frame(31.0);
    EXPECT_TRUE(rig.saver().saving() || rig.storage().get("session")) << "started by the timer";
    ASSERT_TRUE(rig.saver().finish(std::chrono::seconds(60)));
    const std::string beside = storage_file_text();
    const std::optional<std::string> stored = rig.storage().get("session");
    EXPECT_EQ(app.project, before) << "the live project is not touched";

    ASSERT_TRUE(app.save(rig.storage()).ok());
    EXPECT_EQ(storage_file_text(), beside);
    EXPECT_EQ(rig.storage().get("session"), stored);
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored_session(rig).track, 4u);

    // Later saves, after changes of a stored pattern (down to the sign of a
    // zero tempo) and of the working pattern.
    const auto edits = std::to_array<std::function<void(Project&)>>({
        [](Project& p) { p.patterns.edit(7).bpm = 0.0f; },
        [](Project& p) { p.patterns.edit(7).bpm = -0.0f; },
        [](Project& p) { p.tracks[0].steps[1].on = true; },
        [](Project& p) { p.patterns.edit(p.current).name = "STORED ONLY"; },
    });
    for (std::size_t n = 0; n < edits.size(); ++n) {
        SCOPED_TRACE(n);
        edits[n](app.project);
        rig.frame(31.0);
        ASSERT_TRUE(rig.saver().finish(std::chrono::seconds(60)));
        const std::string later = storage_file_text();
        ASSERT_TRUE(app.save(rig.storage()).ok());
        EXPECT_EQ(later, storage_file_text());
    }
}

// The frame that starts a save beside the frames copies none of the stored
// patterns, also on the first save of a run, and what the project does while
// the save runs does not reach its file.
TEST(AppSession, TheSaveFrameCopiesNoStoredPatternAndKeepsItsMoment) {
    AppRig rig(saving_beside());
    App& app = rig.app();
    app.project = test_support::worst_case_project(8);
    rig.frame();  // the engine takes the new working pattern
    const Project at_save = app.project;
    std::int64_t pattern_bytes = 0;
    {
        test::CountAllocations guard;
        const Pattern one = app.project.patterns[1];
        pattern_bytes = guard.counts().peak_bytes;
    }
    std::int64_t frame_bytes = 0;
    {
        test::CountAllocations guard;
        rig.frame(31.0);
        frame_bytes = guard.counts().peak_bytes;
    }
    ASSERT_TRUE(rig.saver().saving());
    // The working pattern and the project's other state; 128 stored patterns
    // copied would be far more.
    EXPECT_LT(frame_bytes, 8 * pattern_bytes);

    // Written through the live project while the save runs.
    for (std::size_t i = 0; i < PATTERN_COUNT; i += 3) app.project.patterns.edit(i).tracks[2].steps[i].micro = 7;
    app.project.tracks[5].steps[4] = Trig{};
    app.project.switch_pattern(9);
    ASSERT_TRUE(rig.saver().finish(std::chrono::seconds(60)));
    const std::string beside = storage_file_text();

    app.project = at_save;
    ASSERT_TRUE(app.save(rig.storage()).ok());
    EXPECT_EQ(storage_file_text(), beside);
}

// A save that falls due while one is under way waits for it, and the save at
// close comes last with the state of that moment.
TEST(AppSession, TheSaveAtCloseComesAfterTheSaveUnderWay) {
    AppRig rig(saving_beside());
    App& app = rig.app();
    app.project = test_support::worst_case_project(1);
    rig.frame(31.0);
    rig.frame(31.0);  // due again: at most one under way
    app.track = 11;
    rig.close();
    EXPECT_FALSE(rig.saver().saving());
    StorageFile file = StorageFile::load(storage_path());
    ASSERT_TRUE(file.get("session"));
    const auto read = read_session(*file.get("session"));
    ASSERT_TRUE(read);
    EXPECT_EQ(read.value->track, 11u);
    EXPECT_EQ(rig.storage().get("session"), file.get("session"));
}

// One program at a time holds a data folder; the system lets the lock go
// when its holder goes, and no file is left behind for it.
using InstanceLockTest = test_support::TempDirTest;

TEST_F(InstanceLockTest, ASecondHolderIsRefusedUntilTheFirstGoes) {
    const fs::path folder = dir_ / "data";
    {
        InstanceLock first(folder);
        EXPECT_TRUE(first.held());
        InstanceLock second(folder);
        EXPECT_FALSE(second.held());
    }
    InstanceLock again(folder);
    EXPECT_TRUE(again.held());
    EXPECT_TRUE(fs::is_empty(folder));
}

}  // namespace
}  // namespace quill

namespace quill {
namespace {

// A damaged storage file (a stray byte, or the file cut in half) is kept byte
// for byte aside through a run past the first save beside the frames and the
// save at close, however the saves fall: the first one finished and taken
// over before the close, or still under way when the window closes.
TEST(AppSession, ADamagedStorageFileIsKeptThroughTheSavesBesideTheFrames) {
    const std::string stored = session_text([](Session& s) { s.track = 5; });
    StorageFile whole_file("unused");
    whole_file.set("session", stored);
    whole_file.set("tooltips", "false");
    const std::string whole = whole_file.to_json();
    const struct Case {
        const char* name;
        std::string bytes;
    } cases[] = {
        {"a stray byte", std::string(whole).insert(whole.find("track:5"), "\x01")},
        {"cut in half", whole.substr(0, whole.size() / 2)},
    };
    for (const Case& c : cases) {
        for (const bool taken_over : {true, false}) {
            SCOPED_TRACE(std::string(c.name) + (taken_over ? ", save taken over" : ", save under way at close"));
            RigOptions o = saving_beside();
            o.prepare = [&](const fs::path& data) {
                std::ofstream(data / "storage.json", std::ios::binary) << c.bytes;
            };
            AppRig rig(o);
            EXPECT_EQ(rig.status(), "storage.json was damaged: what could be read is restored, the file is kept "
                                    "as storage.json.unreadable");
            rig.app().track = 9;
            rig.frame(31.0);
            if (taken_over) {
                ASSERT_TRUE(rig.saver().finish(std::chrono::seconds(60)));
                rig.frame(31.0);
                ASSERT_TRUE(rig.saver().finish(std::chrono::seconds(60)));
            }
            rig.close();
            const fs::path aside = storage_path().string() + ".unreadable";
            EXPECT_TRUE(test_support::read_whole_file(aside) == c.bytes) << "kept as it was";
            EXPECT_FALSE(fs::exists(storage_path().string() + ".unreadable-2")) << "moved aside once";
            const StorageFile saved = StorageFile::load(storage_path());
            EXPECT_FALSE(saved.unread());
            ASSERT_TRUE(saved.get("session"));
            EXPECT_EQ(read_session(*saved.get("session")).value->track, 9u);
        }
    }
}

}  // namespace
}  // namespace quill

namespace quill {
namespace {

// ---- saves that fail

// The smallest allocation refused: below the session text of a project with a
// name this long, above everything else a save needs.
constexpr std::size_t REFUSED_BLOCK = std::size_t{128} << 10;
const std::string NAME_LONGER_THAN_THE_BLOCK(2 * REFUSED_BLOCK, 'S');

// The storage file may be read but not written, also by the superuser.
class StorageFileReadOnly {
public:
    StorageFileReadOnly() { fs::permissions(storage_path(), fs::perms::owner_read | fs::perms::group_read); }
    ~StorageFileReadOnly() {
        std::error_code ec;
        fs::permissions(storage_path(), fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read, ec);
    }
    StorageFileReadOnly(const StorageFileReadOnly&) = delete;
    StorageFileReadOnly& operator=(const StorageFileReadOnly&) = delete;
};

// Frames (the clock all but still) until the save under way is taken over.
void frames_until_taken_over(AppRig& rig) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (rig.saver().saving() && std::chrono::steady_clock::now() < until) {
        rig.frame();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    rig.frame();
}

// The save every 30 seconds, made and taken over.
void save_after_30_s(AppRig& rig) {
    rig.frame(31.0);
    frames_until_taken_over(rig);
}

// The storage file, saved beside the frames or in the frame.
RigOptions saving_to_the_file(bool beside) {
    RigOptions o;
    o.storage_file = true;
    o.saves_beside = beside;
    return o;
}

// A rig with its storage file written by a first save, and a project whose
// next save would change it.
void saved_once_then_changed(AppRig& rig) {
    rig.frame(31.0);
    ASSERT_TRUE(rig.saver().finish(std::chrono::seconds(60)));
    rig.frame();
    ASSERT_TRUE(fs::exists(storage_path()));
    rig.app().project.name = NAME_LONGER_THAN_THE_BLOCK;
    rig.app().set_status_message("before");
}

// What a save that keeps the project without `path` says: the path shown
// with each byte that is not UTF-8 as U+FFFD (the paths of these tests have
// one such byte, \xe9).
std::string left_out_said(const fs::path& path) {
    std::string shown = path.native();
    shown.replace(shown.find('\xe9'), 1, "\ufffd");
    return "Session saved without its project file: the path " + shown +
           " is not UTF-8 (Save as\u2026 under a UTF-8 name links them again)";
}

// Where a project's path comes from.
enum class PathFrom { Open, SaveAs, Slot };

// Gives the rig's project the path `from` makes, as the user would: a file
// chosen with Open… or Save as…, or project slot 001; the path given.
fs::path give_path(AppRig& rig, PathFrom from) {
    App& app = rig.app();
    const fs::path file = rig.data_dir() / "caf\xe9.quillbeat.json";
    if (from == PathFrom::Open) {
        EXPECT_TRUE(save_project_file(file, Project::create()).ok());
        rig.dialogs().answers.push_back(file);
        shell::toolbar_open(app);
        EXPECT_TRUE(rig.settle_files());
        // The work there is unsaved: Open… asks first.
        if (app.replace_dialog) shell::answer_confirmation(app, shell::DialogAnswer::Confirmed);
    } else if (from == PathFrom::SaveAs) {
        rig.dialogs().answers.push_back(file);
        app.save_project(true);
    } else {
        app.save_project_to_slot(0, false);
    }
    EXPECT_TRUE(rig.settle_files());
    return app.project_path.value_or(fs::path());
}

// Every way a save can fail, for the save every 30 seconds (beside the
// frames) and the closing save (in place): the periodic one says its error on
// the status bar; the closing one returns it, for the program to say and to
// end with a failure's exit code; and the storage file stays byte for byte.
// The closing save needs no thread of its own: without one it still saves.
// And every way the project comes to a path that is not UTF-8 (Open…, Save
// as…, a slot of a data folder whose name is not UTF-8): both saves keep the
// project, track and page without the path and the flags as ever, in the
// same bytes, and say so: the periodic one on the status bar, the closing one
// to the program, which ends with success.
TEST(AppSession, ASaveThatFailsOrLeavesThePathOutSaysWhy) {
    struct Case {
        const char* name;
        // Makes the saves fail while what it returns lives.
        std::function<std::shared_ptr<void>(bool closing)> fail;
        std::string periodic;                // the error the save every 30 s says
        std::optional<std::string> closing;  // the closing save's; nothing: it saves
        std::optional<PathFrom> path;        // instead: the project's path, not UTF-8
        std::string data_dir_suffix;
    };
    const auto failing = [](const char* name, std::function<std::shared_ptr<void>(bool closing)> fail,
                            std::string periodic, std::optional<std::string> closing) {
        return Case{name, std::move(fail), std::move(periodic), std::move(closing), std::nullopt, {}};
    };
    const auto path_from = [](const char* name, PathFrom from, std::string data_dir_suffix = {}) {
        return Case{name, nullptr, {}, std::nullopt, from, std::move(data_dir_suffix)};
    };
    const Case cases[] = {
        failing("disk full", [](bool) { return std::make_shared<test_support::FileSizeLimit>(4096); },
                "File too large", "File too large"),
        failing("write refused", [](bool) { return std::make_shared<StorageFileReadOnly>(); },
                ": Permission denied", ": Permission denied"),
        failing("no thread", [](bool) { return std::make_shared<test_support::NoNewThreads>(); },
                "Resource temporarily unavailable", std::nullopt),
        failing("no memory",
                [](bool closing) -> std::shared_ptr<void> {
                    // The closing save runs on this thread, the other beside it.
                    if (closing) return std::make_shared<test::FailLargeAllocations>(REFUSED_BLOCK);
                    return std::make_shared<test::FailLargeAllocationsElsewhere>(REFUSED_BLOCK);
                },
                "out of memory", "out of memory"),
        path_from("opened from a file whose name is not UTF-8", PathFrom::Open),
        path_from("saved as a file whose name is not UTF-8", PathFrom::SaveAs),
        path_from("saved to a slot of a data folder whose name is not UTF-8", PathFrom::Slot, "-caf\xe9"),
    };
    for (const Case& c : cases) {
        for (const bool closing : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (closing ? ", closing save" : ", save every 30 s"));
            RigOptions o = saving_beside();
            o.data_dir_suffix = c.data_dir_suffix;
            AppRig rig(o);
            App& app = rig.app();
            saved_once_then_changed(rig);
            if (HasFatalFailure()) return;
            const std::string before = storage_file_text();
            // A refused write names the file.
            const auto error = [](const std::string& e) {
                return e.starts_with(":") ? storage_path().string() + e : e;
            };
            fs::path path;
            if (c.path) {
                path = give_path(rig, *c.path);
                ASSERT_FALSE(path.empty());
                // Work not in the file: a trig, the name, the track, a flag.
                app.project.name = NAME_LONGER_THAN_THE_BLOCK;
                app.project.tracks[2].steps[5].on = true;
                app.track = 2;
                app.mouse_focus = false;
            }
            SessionSaver::Closed closed;
            {
                const std::shared_ptr<void> failed = c.fail ? c.fail(closing) : nullptr;
                if (closing) {
                    closed = rig.saver().close();
                } else {
                    save_after_30_s(rig);
                }
            }
            if (c.path) {
                if (closing) {
                    EXPECT_TRUE(closed.saved.ok()) << closed.saved.error();
                    EXPECT_EQ(closed.path_left_out, left_out_said(path));
                } else {
                    EXPECT_EQ(rig.status(), left_out_said(path));
                }
                const std::string written = storage_file_text();
                const StorageFile saved = StorageFile::load(storage_path());
                EXPECT_EQ(saved.get("mouse_focus"), "false");
                EXPECT_EQ(saved.get("tooltips"), "true");
                const std::optional<std::string_view> text = saved.get("session");
                ASSERT_TRUE(text);
                EXPECT_NE(text->find(",path:None,"), std::string_view::npos);
                const auto session = read_session(*text);
                ASSERT_TRUE(session) << session.error.text();
                EXPECT_FALSE(session.value->path);
                EXPECT_EQ(session.value->project.name, NAME_LONGER_THAN_THE_BLOCK);
                EXPECT_TRUE(session.value->project.tracks[2].steps[5].on);
                EXPECT_EQ(session.value->track, 2u);
                EXPECT_EQ(app.project_path, path) << "the project keeps its file";
                if (!closing) {
                    ASSERT_TRUE(app.save(rig.storage()).ok());
                    EXPECT_TRUE(storage_file_text() == written) << "the bytes of a save in the frame";
                }
            } else if (!closing) {
                EXPECT_EQ(rig.status(), std::string(SESSION_NOT_SAVED) + error(c.periodic));
                EXPECT_TRUE(storage_file_text() == before) << "the old file, byte for byte";
            } else if (c.closing) {
                EXPECT_FALSE(closed.saved.ok());
                EXPECT_EQ(closed.saved.error(), error(*c.closing));
                EXPECT_FALSE(closed.path_left_out);
                EXPECT_TRUE(storage_file_text() == before) << "the old file, byte for byte";
            } else {
                EXPECT_TRUE(closed.saved.ok()) << closed.saved.error();
                EXPECT_FALSE(closed.path_left_out);
                const StorageFile saved = StorageFile::load(storage_path());
                const std::optional<std::string_view> text = saved.get("session");
                ASSERT_TRUE(text);
                EXPECT_NE(text->find(NAME_LONGER_THAN_THE_BLOCK), std::string_view::npos) << "the new session";
            }
        }
    }
}

// A path left out is said once while it stays, not every 30 seconds; another
// such path is said again, and so is the same one after a save that kept its
// path. The same for saves beside the frames and in the frame.
TEST(AppSession, APathLeftOutIsSaidOnceUntilItChanges) {
    for (const bool beside : {true, false}) {
        SCOPED_TRACE(beside ? "saved beside the frames" : "saved in the frame");
        AppRig rig(saving_to_the_file(beside));
        App& app = rig.app();
        const fs::path first = rig.data_dir() / "caf\xe9.quillbeat.json";
        const fs::path second = rig.data_dir() / "second caf\xe9.quillbeat.json";
        const auto save = [&] { save_after_30_s(rig); };
        app.project_path = first;
        save();
        EXPECT_EQ(rig.status(), left_out_said(first));
        app.set_status_message("later");
        save();
        EXPECT_EQ(rig.status(), "later") << "said once";

        app.project_path = second;
        save();
        EXPECT_EQ(rig.status(), left_out_said(second)) << "another path";

        app.set_status_message("later");
        app.project_path = rig.data_dir() / "fine.quillbeat.json";
        save();
        EXPECT_EQ(rig.status(), "later");
        EXPECT_EQ(read_session(*StorageFile::load(storage_path()).get("session")).value->path, app.project_path);
        app.project_path = second;
        save();
        EXPECT_EQ(rig.status(), left_out_said(second)) << "again after a save that kept its path";
    }
}

// The failure is said once for a run of failed saves, not every 30 seconds;
// after a save that succeeds, the next failure is said again. The same for
// saves beside the frames and in the frame.
TEST(AppSession, AFailedSaveIsSaidOnceUntilASaveSucceeds) {
    for (const bool beside : {true, false}) {
        SCOPED_TRACE(beside ? "saved beside the frames" : "saved in the frame");
        AppRig rig(saving_to_the_file(beside));
        saved_once_then_changed(rig);
        if (HasFatalFailure()) return;
        const std::string told = std::string(SESSION_NOT_SAVED) + storage_path().string() + ": Permission denied";
        const auto save = [&] { save_after_30_s(rig); };
        {
            const StorageFileReadOnly refused;
            save();
            EXPECT_EQ(rig.status(), told);
            rig.app().set_status_message("later");
            save();
            EXPECT_EQ(rig.status(), "later") << "said once";
        }
        const std::string before = storage_file_text();
        save();
        EXPECT_NE(storage_file_text(), before) << "saved";
        EXPECT_EQ(rig.status(), "later");
        {
            const StorageFileReadOnly refused;
            save();
            EXPECT_EQ(rig.status(), told) << "said again";
        }
    }
}

}  // namespace
}  // namespace quill
