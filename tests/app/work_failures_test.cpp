// Work beside the interface that throws: every operation the user starts
// there says its own failure, and the files stay as they were. Two throws:
// memory that gives the work no large block (the project file operations
// meet it in the writer's buffer, or in reading a large file), and a sample
// decoder that throws (the sample loads and previews).
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <variant>
#include <vector>

#include "audio/midi/midi_sysex_dump.hpp"
#include "engine_alloc/counting_new.hpp"
#include "model/folders.hpp"
#include "model/project_files.hpp"
#include "model/project_slots.hpp"
#include "session/storage_file.hpp"
#include "support/app_rig.hpp"
#include "ui/settings_menu/settings_menu.hpp"
#include "ui/shell/toolbar.hpp"
#include "util/atomic_file.hpp"

namespace quill {
namespace {

namespace fs = std::filesystem;
using test_support::AppRig;
using test_support::MemorySampleLoader;
using test_support::RigOptions;

// The smallest allocation refused beside the test's thread: below the
// project writer's buffer, above everything a small project needs.
constexpr std::size_t LARGE_BLOCK = std::size_t{128} << 10;

// The bytes of the files that `Listing` (a directory iterator) finds in
// `folder`, by path.
template <class Listing>
std::map<fs::path, std::string> files_of(const fs::path& folder) {
    std::map<fs::path, std::string> out;
    std::error_code ec;
    for (Listing it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        if (!it->is_regular_file()) continue;
        std::ifstream in(it->path(), std::ios::binary);
        out[it->path()] = std::string(std::istreambuf_iterator<char>(in), {});
    }
    return out;
}
const auto files_below = files_of<fs::recursive_directory_iterator>;
const auto files_in = files_of<fs::directory_iterator>;

// The paths whose bytes differ between two such snapshots, or that only one holds.
std::vector<fs::path> changed(const std::map<fs::path, std::string>& before,
                              const std::map<fs::path, std::string>& after) {
    std::vector<fs::path> out;
    for (const auto& [path, bytes] : before)
        if (!after.contains(path) || after.at(path) != bytes) out.push_back(path);
    for (const auto& [path, bytes] : after)
        if (!before.contains(path)) out.push_back(path);
    return out;
}

// Temporary files get names while the table runs, so that one left behind shows.
class NamedTemporaries {
public:
    NamedTemporaries() { detail::set_unnamed_temporaries(false); }
    ~NamedTemporaries() { detail::set_unnamed_temporaries(true); }
};

// Frames until `done`, at most 30 s.
void frames_until(AppRig& rig, const std::function<bool()>& done) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!done() && std::chrono::steady_clock::now() < until) {
        rig.frame();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

Project project_named(std::string name) {
    Project p = Project::create();
    p.name = std::move(name);
    return p;
}

// A project whose file is larger than the block refused.
Project large_project() { return project_named(std::string(2 * LARGE_BLOCK, 'L')); }

// ---- project files: the allocation refused

// The rig's files: slot 001 small, slot 002 large, and the same two as
// files of a folder of the user's; the open project came from slot 001.
struct Files {
    fs::path folder;
    fs::path mine;
    fs::path large;
};

Files put_files(AppRig& rig) {
    Files f{rig.data_dir() / "my projects", {}, {}};
    f.mine = f.folder / "mine.quillbeat.json";
    f.large = f.folder / "large.quillbeat.json";
    EXPECT_TRUE(save_project_file(project_slot_path(0), project_named("FIRST")).ok());
    EXPECT_TRUE(save_project_file(project_slot_path(1), large_project()).ok());
    EXPECT_TRUE(save_project_file(f.mine, project_named("MINE")).ok());
    EXPECT_TRUE(save_project_file(f.large, large_project()).ok());
    rig.app().project_path = project_slot_path(0);
    return f;
}

struct FileCase {
    const char* operation;
    std::function<void(App&, AppRig&, const Files&)> act;
    std::string told;
};

// YES on the naming screen for `slot` with `name`.
void name_slot_entry(App& app, SettingKind kind, std::uint64_t slot, std::u32string name) {
    app.name_buffer = NameBuffer{};
    app.name_buffer.chars.assign(name.begin(), name.end());
    app.name_target = name_target::Setting{kind, slot};
    app.screen = Screen::Naming;
    app.rename_from_settings();
}

TEST(WorkFailures, ProjectFileOperationsSayTheirFailureAndKeepTheFiles) {
    const NamedTemporaries named_temporaries;
    const FileCase cases[] = {
        {"toolbar Save", [](App& app, AppRig&, const Files& f) {
             app.project_path = f.mine;
             app.save_project(false);
         }, "Save failed: out of memory"},
        {"toolbar Save as", [](App& app, AppRig& rig, const Files& f) {
             rig.dialogs().answers.push_back(f.folder / "new.quillbeat.json");
             app.save_project(true);
         }, "Save failed: out of memory"},
        {"toolbar Open", [](App& app, AppRig& rig, const Files& f) {
             rig.dialogs().answers.push_back(f.large);
             shell::toolbar_open(app);
         }, "Open failed: out of memory"},
        {"slot SAVE", [](App& app, AppRig&, const Files&) { app.settings_panel_key(true); },
         "Save failed: out of memory"},
        {"slot SAVE AS", [](App& app, AppRig&, const Files&) { name_slot_entry(app, SettingKind::ProjectName, 5, U"AS"); },
         "Save failed: out of memory"},
        {"slot LOAD", [](App& app, AppRig&, const Files&) { app.run_confirmed_action(confirm_action::LoadProject{1}); },
         "Load failed: out of memory"},
        {"LOAD SONG", [](App& app, AppRig&, const Files& f) {
             app.project_path = f.large;
             app.open_settings();
             app.enter_settings_menu(MenuPos{menu_id::LOAD_SONG, 0, 0, 0});
         }, "Load failed: out of memory"},
        {"pattern RELOAD", [](App& app, AppRig&, const Files& f) {
             app.project_path = f.large;
             app.run_confirmed_action(confirm_action::PatternPart{2, 0});
         }, "Reload failed: out of memory"},
        {"pattern SAVE", [](App& app, AppRig&, const Files&) {
             app.run_confirmed_action(confirm_action::PatternPart{1, 1});
         }, "Save failed: out of memory"},
        {"slot TOGGLE", [](App& app, AppRig&, const Files&) {
             app.settings_menu.slots = read_slot_list();
             app.settings_action(MenuPos{menu_id::SLOT_OPERATIONS, 0, 0, 0}, 5);
         }, "TOGGLE failed: out of memory"},
        {"slot RENAME", [](App& app, AppRig&, const Files&) {
             name_slot_entry(app, SettingKind::ProjectSlotName, 0, U"NEW");
         }, "Rename failed: out of memory"},
        {"song SAVE TO PROJ", [](App& app, AppRig&, const Files&) { app.save_song_to_project(); },
         "Save failed: out of memory"},
        {"slot CLEAR", [](App& app, AppRig&, const Files&) { app.run_confirmed_action(confirm_action::ClearSlot{0}); },
         "Failed: out of memory"},
        {"received project dump", [](App&, AppRig& rig, const Files&) {
             const std::string text = project_named("SENT").to_json_compact();
             const auto* bytes = reinterpret_cast<const std::uint8_t*>(text.data());
             rig.midi(build_sysex_dump(1, 0, std::span(bytes, text.size())));
         }, "SYSEX RECEIVE: out of memory"},
    };
    for (const FileCase& c : cases) {
        SCOPED_TRACE(c.operation);
        AppRig rig;
        const Files f = put_files(rig);
        ASSERT_TRUE(rig.settle_files());
        const auto projects_before = files_below(projects_dir());
        const auto mine_before = files_below(f.folder);
        const std::string status_before = rig.status();
        {
            const test::FailLargeAllocationsElsewhere refused(LARGE_BLOCK);
            c.act(rig.app(), rig, f);
            rig.frame();
            ASSERT_TRUE(rig.settle_files());
            EXPECT_GT(refused.refused(), 0u) << "nothing was refused";
        }
        EXPECT_EQ(rig.status(), c.told) << "before: " << status_before;
        EXPECT_EQ(changed(projects_before, files_below(projects_dir())), std::vector<fs::path>{});
        EXPECT_EQ(changed(mine_before, files_below(f.folder)), std::vector<fs::path>{});
    }
}

// The session saved beside the frames every 30 seconds: a save that throws
// is said, and the storage file stays as it was.
TEST(WorkFailures, ASessionSaveBesideTheFramesSaysItsFailure) {
    RigOptions o;
    o.storage_file = true;
    o.saves_beside = true;
    AppRig rig(o);
    App& app = rig.app();
    rig.frame(31.0);
    ASSERT_TRUE(rig.saver().finish(std::chrono::seconds(60)));  // a storage file to keep
    const fs::path storage_file = storage_path();
    const auto before = files_in(storage_file.parent_path());
    ASSERT_TRUE(before.contains(storage_file));

    app.project.name = std::string(2 * LARGE_BLOCK, 'S');  // a session text larger than the block refused
    {
        const test::FailLargeAllocationsElsewhere refused(LARGE_BLOCK);
        rig.frame(31.0);
        frames_until(rig, [&] { return !rig.saver().saving(); });
        EXPECT_GT(refused.refused(), 0u) << "nothing was refused";
    }
    EXPECT_FALSE(rig.saver().saving());
    EXPECT_EQ(rig.status(), "Session not saved: out of memory");
    EXPECT_EQ(changed(before, files_in(storage_file.parent_path())), std::vector<fs::path>{});
}

// ---- samples: a decoder that throws

// Decodes the files it knows; a name with "broken" in it throws.
class ThrowingLoader final : public SampleLoader {
public:
    SampleFileResult load_file(const std::string& path, std::uint32_t rate) override {
        if (path.find("broken") != std::string::npos) throw std::runtime_error("the decoder broke down");
        return known.load_file(path, rate);
    }
    SharedSample load_factory(const std::string& reference, std::uint32_t rate) override {
        return known.load_factory(reference, rate);
    }
    MemorySampleLoader known;
};

struct SampleCase {
    const char* operation;
    std::function<void(AppRig&, const std::string& broken)> act;
    std::string told;
    std::vector<std::string> slots_after;  // the paths of the sample slots
};

TEST(WorkFailures, SampleLoadsAndPreviewsSayTheirFailure) {
    const SampleCase cases[] = {
        {"toolbar Load sample", [](AppRig& rig, const std::string& broken) {
             rig.dialogs().many_answers.push_back({"/s/good.wav", broken, "/s/later.wav"});
             shell::toolbar_load_samples(rig.app());
         }, "", {"/s/good.wav"}},
        {"LOAD TO PROJECT", [](AppRig& rig, const std::string& broken) {
             rig.app().samples_browser.drive_selection = {broken};
             rig.app().sample_action(SampleAction::LoadToProject);
         }, "0 SAMPLE(S) LOADED TO THE PROJECT; 1 not readable", {}},
        {"LOAD TO TRK", [](AppRig& rig, const std::string& broken) {
             rig.app().samples_browser.drive_selection = {broken};
             rig.app().sample_action(SampleAction::LoadToTrack);
         }, "The sample was not loaded (no free slot, or the file cannot be read)", {}},
        {"REPLACE", [](AppRig& rig, const std::string& broken) { rig.app().load_sample_to_slot(1, "broken", broken); },
         "This sample cannot be read", {}},
        {"preview", [](AppRig& rig, const std::string& broken) {
             SamplesBrowser& b = rig.app().samples_browser;
             for (std::size_t row = 0; row < b.rows.size(); ++row) {
                 const auto* file = std::get_if<sample_row::File>(&b.rows[row]);
                 if (file && file->path == broken) b.list_cursor = row;
             }
             rig.app().preview_sample_under_cursor();
             frames_until(rig, [&] { return !rig.app().preview_decoding(); });
         }, "This sample cannot be read", {}},
    };
    for (const SampleCase& c : cases) {
        SCOPED_TRACE(c.operation);
        auto loader = std::make_shared<ThrowingLoader>();
        loader->known.files = {{"/s/good.wav", SampleData{{0.1f}, {0.1f}, "good"}},
                               {"/s/later.wav", SampleData{{0.2f}, {0.2f}, "later"}}};
        RigOptions o;
        o.cli.empty = true;
        o.samples = loader;
        AppRig rig(o);
        App& app = rig.app();
        // The +RIVUR shows the broken file.
        const fs::path broken = drive_root() / "broken.wav";
        fs::create_directories(broken.parent_path());
        std::ofstream(broken) << "bytes";
        app.open_samples();
        app.samples_browser.view = SamplesView::Drive;
        app.samples_browser.refresh();
        const std::string told =
            c.told.empty() ? broken.string() + ": the decoder broke down; /s/later.wav: the decoder broke down" : c.told;

        c.act(rig, broken.string());
        ASSERT_TRUE(rig.settle_files());
        EXPECT_EQ(rig.status(), told);
        std::vector<std::string> slots;
        for (const auto& ref : app.project.samples)
            if (ref) slots.push_back(ref->path);
        EXPECT_EQ(slots, c.slots_after);
    }
}

}  // namespace
}  // namespace quill
