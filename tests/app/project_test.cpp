// Installing a project, pool samples, the toolbar's save, and the settings
// applied to the engine and the MIDI ports.
#include <gtest/gtest.h>

#include <fstream>

#include "audio/midi/midi_ports.hpp"
#include "model/project_files.hpp"
#include "model/folders.hpp"
#include "support/app_rig.hpp"
#include "support/temp_dir.hpp"

namespace quill {
namespace {

using test_support::AppRig;
using test_support::MemorySampleLoader;
using test_support::RigOptions;

// Sets everything that belongs to the old project to a value other than its default, so that each
// reset shows. The master level and the selected track are meant to survive the change of project.
TEST(AppProject, InstallingResetsSongChainAndScreenAndKeepsTheMaster) {
    auto loader = std::make_shared<MemorySampleLoader>();
    loader->files["here.wav"] = SampleData{{0.1f}, {0.1f}, "here"};
    RigOptions o;
    o.samples = loader;
    AppRig rig(o);
    App& app = rig.app();
    app.project.master = 77;
    app.chain = {1, 2};
    app.chain_committed = {3};
    app.chain_pos = 1;
    app.screen = Screen::Song;
    app.track = 9;
    app.step_page = 2;
    app.page_loop = 0b11;
    app.dirty = false;

    Project p = Project::create();
    p.samples = {SampleRef{"here", "here.wav"}, std::nullopt, SampleRef{"gone", "gone.wav"},
                 SampleRef{"kick", "factory:drums/kicks/round-kick"}};
    // The result counts the samples that could not be loaded: "gone" and the factory kick make 2.
    // The empty slot asks for nothing and is not counted.
    EXPECT_EQ(app.set_project(std::move(p)), 2u);
    EXPECT_EQ(app.project.master, 77);
    EXPECT_FALSE(app.song_mode);
    EXPECT_TRUE(app.chain.empty());
    EXPECT_TRUE(app.chain_committed.empty());
    EXPECT_FALSE(app.chain_pos);
    EXPECT_EQ(app.screen, Screen::Main);
    EXPECT_EQ(app.track, 9u);
    EXPECT_EQ(app.step_page, 0u);
    EXPECT_EQ(app.page_loop, 0);
    EXPECT_TRUE(app.dirty);
    // There is one buffer for each sample reference, with null where there is no sound, so that an
    // index means the same slot in both lists.
    ASSERT_EQ(app.sample_buffers.size(), 4u);
    EXPECT_TRUE(app.sample_buffers[0]);
    EXPECT_FALSE(app.sample_buffers[2]);
    // The library is not installed in the rig's data folder.
    EXPECT_EQ(rig.status(), "No factory samples on this PC: the folder FACTORY of the +Rivur is empty");
}

// Slots are numbered from 1 here, so slot 40 is index 39. Both lists grow to 40 together, whatever
// their lengths were, and the slots skipped on the way stay empty.
TEST(AppProject, PoolSampleFillsTheSlotsBefore) {
    AppRig rig;
    App& app = rig.app();
    app.set_project(Project::create());
    app.sample_buffers.resize(10);
    auto sample = std::make_shared<const SampleData>(SampleData{{0.5f}, {0.5f}, "x"});
    EXPECT_EQ(app.set_pool_sample(40, SampleRef{"x", "x.wav"}, sample), sample);
    ASSERT_EQ(app.sample_buffers.size(), 40u);
    // The buffer is the very object handed in, shared and not copied.
    EXPECT_EQ(app.sample_buffers[39], sample);
    EXPECT_FALSE(app.sample_buffers[20]);
    ASSERT_EQ(app.project.samples.size(), 40u);
    EXPECT_EQ(app.project.samples[39]->path, "x.wav");
}

TEST(AppProject, SaveAsWritesTheEditedPatternAndSaveFailsKeepThePath) {
    AppRig rig;
    App& app = rig.app();
    const auto target = rig.data_dir() / "mine.quillbeat.json";
    app.project.pname = "EDITED";

    // The dialog double hands out its answers in order, so each one is queued before the save that
    // asks for it. A cancelled dialog is no error: neither the path nor the status bar changes.
    rig.dialogs().answers.push_back(std::nullopt);  // cancelled
    rig.app().status_message.reset();
    app.save_project(true);
    ASSERT_TRUE(rig.settle_files());
    EXPECT_FALSE(app.project_path);
    EXPECT_FALSE(app.status_message);

    rig.dialogs().answers.push_back(target);
    app.save_project(true);
    ASSERT_TRUE(rig.settle_files());
    EXPECT_EQ(rig.status(), "Saved " + target.string());
    EXPECT_EQ(app.project_path, target);
    ASSERT_EQ(rig.dialogs().requests.size(), 2u);
    EXPECT_EQ(rig.dialogs().requests[1].file_name, "project.quillbeat.json");
    EXPECT_EQ(rig.dialogs().requests[1].title, "Save the project as");
    EXPECT_EQ(rig.dialogs().requests[1].folder, projects_dir());  // not the working folder
    auto read = load_project_file(target);
    ASSERT_TRUE(read);
    // The edit was made in the project's working copy only. The save has to put it into the
    // pattern list first, or the file would hold the old pattern.
    EXPECT_EQ(read->patterns[read->current].name, "EDITED");

    // Save without "as" goes to the path; a folder that is gone fails.
    const auto lost = rig.data_dir() / "gone" / "p.quillbeat.json";
    app.project_path = lost;
    app.save_project(false);
    ASSERT_TRUE(rig.settle_files());
    EXPECT_EQ(rig.status().rfind("Save failed: ", 0), 0u) << rig.status();
    // The path is kept after a failure, so that the next save tries the same place. The dialog
    // count is still 2, which shows that a save without "as" did not ask.
    EXPECT_EQ(app.project_path, lost);
    EXPECT_EQ(rig.dialogs().requests.size(), 2u);
}

// A folder that is not empty cannot be replaced by a file, so the save fails at its last step, and
// what stood there has to be intact afterwards.
TEST(AppProject, FailedSaveLeavesWhatIsThereWhole) {
    AppRig rig;
    App& app = rig.app();
    // The target is a folder with a file in it: nothing may replace it.
    const auto target = rig.data_dir() / "taken.quillbeat.json";
    std::filesystem::create_directories(target);
    { std::ofstream(target / "inside") << "old"; }
    app.project_path = target;
    app.save_project(false);
    ASSERT_TRUE(rig.settle_files());
    EXPECT_EQ(rig.status().rfind("Save failed: ", 0), 0u) << rig.status();
    EXPECT_EQ(app.project_path, target);
    EXPECT_EQ(test_support::read_whole_file(target / "inside"), "old");
    std::size_t entries = 0;
    // Counts the top level only, so the file inside the folder is not among the two. A third entry
    // would be something the failed save left behind.
    for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(rig.data_dir())) ++entries;
    EXPECT_EQ(entries, 2u);  // settings.json and the folder: no temporary file left
}

// The saved state must be taken from the working copy, where the latest edit is, and not from the
// pattern list. The temporary patterns are dropped with it.
TEST(AppProject, MarkPatternsSavedTakesTheWorkingPattern) {
    AppRig rig;
    App& app = rig.app();
    app.temp_patterns[3] = Pattern{};
    app.project.pname = "NOW";
    app.mark_patterns_saved();
    EXPECT_TRUE(app.temp_patterns.empty());
    EXPECT_EQ(app.saved_patterns[app.project.current].name, "NOW");
}

// Applying settings does two jobs: the routing and send flags are stored where the engine reads
// them, and the MIDI ports are opened by name. With clock sending as the only send option set
// here, the flags come to 1.
TEST(AppSettings, RoutingGoesToTheEngineAndPortsReopenOnlyWhenNamesChange) {
    RigOptions o;
    o.settings.midi_in = "Rig MIDI In";
    o.settings.midi_out = "Rig MIDI Out";
    o.settings.main_trk = 0x00FF;
    o.settings.clock_send = true;
    AppRig rig(o);
    App& app = rig.app();
    EXPECT_EQ(load(rig.shared().routing_masks), app.settings().routing_masks());
    EXPECT_EQ(load(rig.shared().midi_send_flags), 1u);
    ASSERT_TRUE(app.midi_ports);
    EXPECT_TRUE(app.midi_ports->receiver);
    EXPECT_TRUE(rig.midi_double().input_connected(0));

    // Opening and closing ports would add to the double's event list, so an unchanged length shows
    // that the ports were left alone. Reopening them at each settings change would interrupt MIDI
    // that is running.
    const auto events_before = rig.midi_double().events().size();
    app.apply_settings();  // same names: nothing reopens
    EXPECT_EQ(rig.midi_double().events().size(), events_before);

    app.settings_menu.settings.input_from = 0;  // DISABLED
    app.apply_settings();
    // Input and output are handled apart: disabling the input closes its connection, while the
    // output, whose name is the same as before, stays connected.
    EXPECT_FALSE(rig.midi_double().input_connected(0));
    EXPECT_TRUE(midi_out_connected(*app.midi_ports));
}

}  // namespace
}  // namespace quill
