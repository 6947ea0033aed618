// What the toolbar's buttons do to the App: sample files into slots, opening
// project files, the demo and empty projects, the switches.
#include <algorithm>
#include <chrono>
#include <thread>
#include <gtest/gtest.h>

#include <filesystem>

#include <cstdlib>

#include <fstream>
#include <memory>

#include "support/app_rig.hpp"
#include "support/gate.hpp"
#include "ui/shell/toolbar.hpp"

namespace quill::shell {
namespace {

using test_support::AppRig;
using test_support::MemorySampleLoader;
using test_support::RigOptions;

// The names are the only difference between the tones, so a test tells which file landed in a slot
// by path or name and not by the sound.
SampleData tone(std::string name) { return SampleData{{0.1f, 0.2f}, {0.1f, 0.2f}, std::move(name)}; }

// An App on an empty project whose sample loader knows a.wav, "b b.wav" and c.wav.
class LoadSample : public ::testing::Test {
protected:
    // Track 2 counts from 0, so it is the third track: the edits show up in tracks[2], while the
    // status bar speaks of track 3.
    LoadSample() : rig(options()) {
        app().set_project(Project::create());
        app().track = 2;
    }
    // Runs while rig is being initialised, before the constructor's body, and hands the same
    // loader object to the App that the fixture keeps.
    RigOptions options() {
        loader->files = {{"/s/a.wav", tone("a")}, {"/s/b b.wav", tone("b b")}, {"/s/c.wav", tone("c")}};
        RigOptions o;
        o.samples = loader;
        return o;
    }
    App& app() { return rig.app(); }
    // Slots count from 1 and the vector from 0, so slot 3 is samples[2]. Slot 0 is refused before
    // n - 1 is formed, since that would wrap round to a huge index. A slot past the end and an
    // empty one both give nullopt.
    std::optional<std::string> slot_path(std::size_t n) {
        const auto& s = app().project.samples;
        if (n == 0 || n > s.size() || !s[n - 1]) return std::nullopt;
        return s[n - 1]->path;
    }

    // Has to stay declared above rig: members are initialised in declaration order, and options()
    // dereferences loader while rig is being built.
    std::shared_ptr<MemorySampleLoader> loader = std::make_shared<MemorySampleLoader>();
    AppRig rig;
};

// Slots 1, 2 and 5 are taken beforehand, so 3 and 4 are the gaps. The three answers then spread
// out as a.wav to 3, "b b.wav" back to 5 because slot 5 holds its path already, and c.wav to 4.
TEST_F(LoadSample, NewFilesTakeTheFirstEmptySlotsAndAKnownPathItsOwn) {
    Project& p = app().project;
    p.set_sample(1, SampleRef{"x", "/old/x.wav"});
    p.set_sample(2, SampleRef{"y", "/old/y.wav"});
    p.set_sample(5, SampleRef{"B", "/s/b b.wav"});
    // The answer has to be queued before the button is pressed, because the dialog takes it from
    // this list.
    rig.dialogs().many_answers.push_back({"/s/a.wav", "/s/b b.wav", "/s/c.wav"});
    toolbar_load_samples(app());
    // The files are decoded beside the interface, so nothing may be checked until this has run the
    // pending work to its end.
    ASSERT_TRUE(rig.settle_files());

    ASSERT_EQ(rig.dialogs().requests.size(), 1u);
    EXPECT_EQ(rig.dialogs().requests[0].title, "Load samples (the first one goes to the active track)");
    EXPECT_EQ(slot_path(3), "/s/a.wav");
    EXPECT_EQ(slot_path(4), "/s/c.wav");
    EXPECT_EQ(slot_path(5), "/s/b b.wav");
    // The slot held the name "B" before; the path decided the match, not the name.
    EXPECT_EQ(p.samples[4]->name, "b b");  // stored again, with the decoded name
    ASSERT_GE(app().sample_buffers.size(), 5u);
    // The buffers run parallel to the slots, with the same shift by one: index 2 belongs to slot
    // 3.
    EXPECT_TRUE(app().sample_buffers[2] && app().sample_buffers[3] && app().sample_buffers[4]);
    EXPECT_EQ(p.tracks[2].machine, Machine::Oneshot);
    // Value 6 of a track holds the slot number counted from 1, so a.wav in samples[2] is written
    // as 3.
    EXPECT_EQ(p.tracks[2].values[6], 3);
    EXPECT_EQ(app().page, Page::Src);
    EXPECT_EQ(app().screen, Screen::Main);
    const std::vector<CommandKind> sent = rig.kinds();  // the frame after the answer sent the edit
    EXPECT_NE(std::find(sent.begin(), sent.end(), CommandKind::RefreshPattern), sent.end());
    EXPECT_EQ(rig.status(), "Sample on track 3: a");
}

// A file that takes long to decode (one that decodes to an hour) is decoded
// beside the interface: the frames go on meanwhile, a key pressed then acts
// after the sample is in its slot.
class GatedLoader final : public SampleLoader {
public:
    // Blocks its calling thread until the test opens the gate. The thread's id is stored before
    // the wait, and the test reads it only after settle_files has returned.
    SampleFileResult load_file(const std::string&, std::uint32_t) override {
        thread = std::this_thread::get_id();
        gate.wait();
        return SampleData{{0.5f}, {0.5f}, "long"};
    }
    SharedSample load_factory(const std::string&, std::uint32_t) override { return nullptr; }
    test_support::Gate gate;
    std::thread::id thread;
};

TEST(LoadSampleBeside, TheFramesGoOnWhileAFileDecodes) {
    auto loader = std::make_shared<GatedLoader>();
    RigOptions o;
    // Starts without the demo song, so that a sample list that is still empty proves that the file
    // has not arrived yet.
    o.cli.empty = true;
    o.samples = loader;
    AppRig rig(o);
    App& app = rig.app();
    load_sample_files(app, {"/s/hour.flac"});
    int frames = 0;
    // The gate is still shut here. Were the file decoded on this thread, the wait in load_file
    // would hold up these frames.
    for (; frames < 10; ++frames) rig.frame();
    rig.tap(PanelKind::Tempo);
    EXPECT_EQ(frames, 10);
    // Neither the sample nor the key has acted so far: the key waits behind the load that was
    // started before it.
    EXPECT_TRUE(app.project.samples.empty());
    EXPECT_EQ(app.screen, Screen::Main);
    loader->gate.release();
    ASSERT_TRUE(rig.settle_files());
    EXPECT_NE(loader->thread, std::this_thread::get_id());
    ASSERT_EQ(app.project.samples.size(), 1u);
    EXPECT_EQ(app.project.samples[0]->path, "/s/hour.flac");
    EXPECT_EQ(app.screen, Screen::Tempo);  // the key, after the sample's own screen change
}

TEST_F(LoadSample, UndecodableFilesAreListedAndChangeNothing) {
    // A full copy, so the comparison below also catches a change to a track or a value and not
    // just to the slots.
    const Project before = app().project;
    load_sample_files(app(), {"/s/bad one.wav", "/s/none.flac"});
    ASSERT_TRUE(rig.settle_files());
    EXPECT_EQ(app().project, before);
    // Each failed file adds its path and its reason, in the order given and joined by "; ".
    EXPECT_EQ(rig.status(),
              "/s/bad one.wav: open: No such file or directory; /s/none.flac: open: No such file or directory");

    // One good file among them: it loads, and the errors replace the message.
    load_sample_files(app(), {"/s/bad one.wav", "/s/c.wav"});
    ASSERT_TRUE(rig.settle_files());
    EXPECT_EQ(slot_path(1), "/s/c.wav");
    // The first load took no slot, so c.wav finds slot 1 free and the active track gets the number
    // 1.
    EXPECT_EQ(app().project.tracks[2].values[6], 1);
    EXPECT_EQ(rig.status(), "/s/bad one.wav: open: No such file or directory");
}

TEST_F(LoadSample, FullSlotsRefuseEveryNewFile) {
    Project& p = app().project;
    // Runs up to and including the last slot, as slots count from 1. None of the paths is one of
    // the files loaded below; a known path would go back to its own slot instead of being refused.
    for (std::uint64_t n = 1; n <= MAX_SAMPLE_SLOT; ++n)
        p.set_sample(n, SampleRef{"x", "/full/" + std::to_string(n) + ".wav"});
    load_sample_files(app(), {"/s/a.wav", "/s/c.wav"});
    ASSERT_TRUE(rig.settle_files());
    // One refusal for each file, hence the same sentence twice.
    EXPECT_EQ(rig.status(), "the 1016 sample slots are full; the 1016 sample slots are full");
    EXPECT_EQ(p.samples.size(), MAX_SAMPLE_SLOT);
    EXPECT_NE(p.tracks[2].values[6], 1016);
}

// The stages run on one App, and each starts from what the one before left open. Each queues a
// dialog answer, presses Open and settles the files before it looks at the status.
TEST(Toolbar, OpenReportsFilesThatAreNoProjectsAndMissingSamples) {
    AppRig rig;
    const std::filesystem::path folder = rig.data_dir() / "my projects";
    std::filesystem::create_directories(folder);
    const Project before = rig.app().project;
    const auto write = [&](const char* name, const std::string& text) {
        // The stream is a temporary that is closed at the end of this statement, so the text is on
        // disk before the path is returned.
        std::ofstream(folder / name) << text;
        return folder / name;
    };

    rig.dialogs().answers.push_back(write("notes.json", "{\n  \"version\": 3,\n  oops\n}"));
    toolbar_open(rig.app());
    ASSERT_TRUE(rig.settle_files());
    EXPECT_TRUE(rig.status().starts_with("Open failed: ")) << rig.status();
    EXPECT_NE(rig.status().find(" at line 3 column "), std::string::npos) << rig.status();
    EXPECT_EQ(rig.app().project, before);

    // This path was not written, so the message carries the system's error and not one about the
    // JSON.
    rig.dialogs().answers.push_back(folder / "missing file.json");
    toolbar_open(rig.app());
    ASSERT_TRUE(rig.settle_files());
    EXPECT_TRUE(rig.status().starts_with("Open failed: No such file or directory")) << rig.status();

    // The project itself is valid. Two slots name files that do not exist, and a track points to
    // each of them through value 6, which makes the count 2.
    Project p = Project::create();
    p.set_sample(1, SampleRef{"k", (folder / "gone 1.wav").string()});
    p.set_sample(2, SampleRef{"s", (folder / "gone 2.wav").string()});
    p.tracks[0].values[6] = 1;
    p.tracks[1].values[6] = 2;
    const auto file = write("two missing.json", p.to_json_pretty());
    rig.dialogs().answers.push_back(file);
    toolbar_open(rig.app());
    ASSERT_TRUE(rig.settle_files());
    EXPECT_EQ(rig.status(), "Opened, but 2 sample file(s) are missing");
    // Missing samples do not make the open fail: the project counts as opened and its path is
    // taken over.
    EXPECT_EQ(rig.app().project_path, file);

    std::filesystem::remove(file);
    const auto good = write("fine.json", Project::create().to_json_pretty());
    rig.dialogs().answers.push_back(good);
    toolbar_open(rig.app());
    ASSERT_TRUE(rig.settle_files());
    EXPECT_EQ(rig.status(), "Opened " + good.string());

    rig.dialogs().answers.push_back(std::nullopt);  // cancelled: nothing changes
    toolbar_open(rig.app());
    ASSERT_TRUE(rig.settle_files());
    EXPECT_EQ(rig.app().project_path, good);
}

TEST(Toolbar, NewEmptyAndTheSwitches) {
    AppRig rig;
    App& app = rig.app();
    app.project_path = "/x.json";
    // Drains what the App sent while starting, so that front() below is the first command of
    // toolbar_empty.
    rig.take_commands();
    toolbar_empty(app);
    EXPECT_EQ(rig.commands().front(), "StopPlayback");
    EXPECT_TRUE(app.sample_buffers.empty());
    EXPECT_FALSE(app.project_path);
    // The flag is set although nobody edited anything, and yet the demo button right after it
    // loads without a question. So dirty alone does not stand for unsaved work.
    EXPECT_TRUE(app.dirty);

    toolbar_new_demo(app);
    EXPECT_TRUE(app.song_mode);
    EXPECT_EQ(rig.status(), "The demo song is loaded. Press PLAY (Space) to hear it");

    // This switch lives outside the App and outlasts the rig, so it is toggled twice to leave it
    // as other tests expect it.
    const bool tooltips = TOOLTIPS_ON;
    toolbar_toggle_tooltips(app);
    EXPECT_EQ(TOOLTIPS_ON, !tooltips);
    toolbar_toggle_tooltips(app);
    EXPECT_EQ(rig.status(), tooltips ? "Tooltips are on" : "Tooltips are off");
    app.mouse_focus = true;
    toolbar_toggle_focus(app);
    EXPECT_FALSE(app.mouse_focus);
    EXPECT_EQ(rig.status(), "Mouse focus is off");

    // A target left from before must not survive entering the map mode, or the next key would be
    // bound to it.
    app.map_target = Action::press({PanelKind::Play, 0});
    toolbar_map_keys(app);
    EXPECT_TRUE(app.map_mode);
    EXPECT_FALSE(app.map_target);
    // Both buttons only raise their question here; the two flags stay set side by side.
    toolbar_factory_reset(app);
    toolbar_reset_keys(app);
    EXPECT_TRUE(app.factory_reset_dialog && app.reset_keys_dialog);

    // Help writes the page into the data folder and hands it to the opener,
    // here one that only succeeds.
    const std::filesystem::path bin = rig.data_dir() / "bin";
    std::filesystem::create_directories(bin);
    {
        std::ofstream(bin / "xdg-open") << "#!/bin/sh\nexit 0\n";
    }
    // A new file has no execute permission, and without it the script could not be started from
    // PATH.
    std::filesystem::permissions(bin / "xdg-open", std::filesystem::perms::owner_all);
    // Copied into a string, because the pointer from getenv may go stale once setenv changes the
    // variable.
    const std::string old_path = std::getenv("PATH") ? std::getenv("PATH") : "/usr/bin:/bin";
    ::setenv("PATH", bin.c_str(), 1);
    toolbar_help(app);
    ::setenv("PATH", old_path.c_str(), 1);
    EXPECT_EQ(rig.status(), "The help opens in your web browser");
    // Frames until the opener has ended; one that worked changes nothing.
    const auto frames_while = [&](const auto& go_on) {
        // The deadline turns an opener that hangs into a failed check instead of a test that does
        // not end.
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (go_on() && std::chrono::steady_clock::now() < until) {
            // The frames do the work here: the App notices in them that the opener has ended.
            rig.frame(0.0);
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    };
    frames_while([&] { return bool(app.help_opener); });
    // The loop may also have stopped at its deadline, so the result is checked once more.
    EXPECT_FALSE(app.help_opener);
    EXPECT_EQ(rig.status(), "The help opens in your web browser");

    // An opener that finds no web browser ends with a failure soon after: the
    // status bar says so and names the page, so that it can be opened by hand,
    // and ends with what the opener said last.
    {
        // Rewriting the file keeps its permissions, so it needs no second call to make it
        // executable.
        std::ofstream(bin / "xdg-open") << "#!/bin/sh\necho 'xdg-open: no method available' >&2\nexit 3\n";
    }
    ::setenv("PATH", bin.c_str(), 1);
    toolbar_help(app);
    ::setenv("PATH", old_path.c_str(), 1);
    // The 3 is the script's exit code, and the text in the last brackets is the line it wrote to
    // its error output.
    const std::string no_browser = "No web browser opened the help (xdg-open ended with 3). The page is " +
                                   (rig.data_dir() / "Quillbeat" / "tutorial" / "help.html").string() +
                                   " (xdg-open: no method available)";
    // Waits for the text itself; if it does not come in time, the check below prints the status
    // that stood there instead.
    frames_while([&] { return rig.status() != no_browser; });
    EXPECT_EQ(rig.status(), no_browser);
    EXPECT_FALSE(app.help_opener);
}

// Empty and New (demo) replace the project at once when it holds no unsaved
// work, and otherwise ask the question Load example… asks.
TEST(Toolbar, EmptyAndNewAskFirstWhenWorkIsUnsaved) {
    AppRig rig;
    App& app = rig.app();
    const std::string replaced = "The open project will be replaced. Unsaved changes will be lost.";

    toolbar_empty(app);  // the demo song as it started: no question
    EXPECT_FALSE(app.replace_dialog);
    EXPECT_EQ(app.project.tracks, Project::create().tracks);
    app.project.switch_pattern(5);  // another pattern shown is no work
    toolbar_new_demo(app);
    EXPECT_FALSE(app.replace_dialog);
    EXPECT_TRUE(app.song_mode);

    // Written straight into the project, past every key and button, so the question has to come
    // from what the project holds.
    app.project.tracks[0].steps[4].on = true;
    const Project edited = app.project;
    toolbar_empty(app);
    // The pending question also records what a yes would load, and until then the project stays as
    // it is.
    ASSERT_EQ(app.replace_dialog, App::ReplaceWith::Empty);
    EXPECT_EQ(pending_confirmation(app), (Confirmation{"This loads an empty project.", replaced, "Load"}));
    answer_confirmation(app, DialogAnswer::Cancelled);
    EXPECT_FALSE(app.replace_dialog);
    EXPECT_EQ(app.project, edited);
    EXPECT_EQ(rig.status(), "Nothing changed");

    // Cancelling has not used up the unsaved edit, so the other button asks as well, with its own
    // first sentence.
    toolbar_new_demo(app);
    EXPECT_EQ(pending_confirmation(app), (Confirmation{"This loads the demo song.", replaced, "Load"}));
    // Set while the question is open, to show that confirming drops the path of the replaced
    // project.
    app.project_path = rig.data_dir() / "kept.quillbeat.json";
    answer_confirmation(app, DialogAnswer::Confirmed);
    EXPECT_FALSE(app.replace_dialog);
    EXPECT_FALSE(app.project_path);
    EXPECT_EQ(rig.status(), "The demo song is loaded. Press PLAY (Space) to hear it");

    // Saved work is no unsaved work.
    app.project.tracks[1].steps[2].on = true;
    app.write_project_file(rig.data_dir() / "beat.quillbeat.json");
    // The file is written beside the interface too, so the work counts as saved only after this.
    ASSERT_TRUE(rig.settle_files());
    toolbar_empty(app);
    EXPECT_FALSE(app.replace_dialog);
    EXPECT_EQ(app.project.tracks, Project::create().tracks);
}

// Open… asks the same question once the file is chosen, naming the file; a
// project without unsaved work is replaced at once.
TEST(Toolbar, OpenAsksFirstWhenWorkIsUnsaved) {
    AppRig rig;
    App& app = rig.app();
    const std::filesystem::path folder = rig.data_dir() / "my projects";
    std::filesystem::create_directories(folder);
    const auto write = [&](const char* file, const char* name) {
        Project p = Project::create();
        // The name is what tells the two projects apart after opening, as they are otherwise
        // equal.
        p.name = name;
        std::ofstream(folder / file) << p.to_json_pretty();
        return folder / file;
    };
    const auto first = write("first.quillbeat.json", "FIRST");
    const auto second = write("second.quillbeat.json", "SECOND");
    // The ASSERT inside leaves only this lambda when it fails; the test itself goes on with the
    // next line.
    const auto open = [&](const std::filesystem::path& file) {
        rig.dialogs().answers.push_back(file);
        toolbar_open(app);
        ASSERT_TRUE(rig.settle_files());
    };

    open(first);  // the demo song as it started: no question
    EXPECT_FALSE(app.replace_dialog);
    EXPECT_EQ(app.project.name, "FIRST");
    EXPECT_EQ(rig.status(), "Opened " + first.string());

    app.project.tracks[0].steps[4].on = true;
    const Project edited = app.project;
    open(second);
    ASSERT_TRUE(app.replace_dialog);
    // The question shows the file's name without its folder.
    EXPECT_EQ(pending_confirmation(app),
              (Confirmation{"This opens second.quillbeat.json.",
                            "The open project will be replaced. Unsaved changes will be lost.", "Load"}));
    EXPECT_EQ(app.project, edited);
    answer_confirmation(app, DialogAnswer::Cancelled);
    ASSERT_TRUE(rig.settle_files());
    EXPECT_FALSE(app.replace_dialog);
    EXPECT_EQ(app.project, edited);
    EXPECT_EQ(app.project_path, first);
    EXPECT_EQ(rig.status(), "Nothing changed");

    open(second);
    answer_confirmation(app, DialogAnswer::Confirmed);
    EXPECT_FALSE(app.replace_dialog);
    // Confirming closes the question at once, but the project is in place only after the file work
    // has settled.
    ASSERT_TRUE(rig.settle_files());
    EXPECT_EQ(app.project.name, "SECOND");
    EXPECT_EQ(app.project_path, second);
    EXPECT_EQ(rig.status(), "Opened " + second.string());
}

}  // namespace
}  // namespace quill::shell
