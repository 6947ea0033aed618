// One order of effects: the same input gives the same files, stored session,
// screen and last message whether each file operation finishes before the
// next input (a screenshot run does its file work in the frame) or lands
// frames later while input keeps coming (a window run, the work beside the
// interface held back here until the input is in).
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <variant>
#include <vector>

#include "audio/midi/midi_sysex_dump.hpp"
#include "cli/value_syntax.hpp"
#include "model/folders.hpp"
#include "model/project_files.hpp"
#include "model/project_slots.hpp"
#include "session/session.hpp"
#include "support/app_rig.hpp"
#include "support/gate.hpp"
#include "ui/shell/toolbar.hpp"

namespace quill {
namespace {

namespace fs = std::filesystem;
using test_support::AppRig;
using test_support::Gate;
using test_support::RigOptions;

// ---- what a case does

struct Do {  // --do items, carried out by the script as a run does
    std::string items;
};
struct Toolbar {
    void (*button)(App&);
};
struct Midi {
    std::vector<std::uint8_t> bytes;
};
using Step = std::variant<Do, Toolbar, Midi>;

void save(App& app) { app.save_project(false); }
void save_as(App& app) { app.save_project(true); }

std::vector<std::uint8_t> dump_message(SysexDumpType type, std::uint32_t index, const std::string& text) {
    return build_sysex_dump(static_cast<std::uint8_t>(type), index,
                            std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
}

// The project in slot 001 at the start: its trigs tell it from the others.
Project slot_project() {
    Project p = Project::create();
    p.name = "SLOT ONE";
    p.tracks[3].steps[2].on = true;
    p.tracks[3].steps[10].on = true;
    p.store_pattern();
    return p;
}

struct Case {
    const char* name;
    std::vector<Step> steps;
};

// ---- one run

struct Outcome {
    std::map<std::string, std::string> files;  // projects folder and the Save as… file
    std::string session;
    Screen screen = Screen::Main;
    std::string message;
};

std::string read_file(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The text with every occurrence of `from` replaced: paths inside the rig's
// own data folder compare between the two runs.
std::string replaced(std::string text, const std::string& from, const std::string& to) {
    for (std::size_t at = 0; (at = text.find(from, at)) != std::string::npos; at += to.size())
        text.replace(at, from.size(), to);
    return text;
}

RigOptions options(bool screenshot) {
    RigOptions o;
    o.cli.empty = true;
    o.cli.grid = true;
    o.cli.screen = "settings";
    o.cli.menu = {0, 0, 0};
    o.cli.keep_message = true;
    if (screenshot) o.cli.screenshot = "order";
    o.prepare = [](const fs::path&) { ASSERT_TRUE(save_project_file(project_slot_path(0), slot_project()).ok()); };
    return o;
}

// Runs the case. `late`: the file work waits behind a gate until every step
// is in, with frames between the steps, as a window run whose files take
// long; otherwise a screenshot run, whose file work is done in the frame.
Outcome run(const Case& c, bool late) {
    AppRig rig(options(!late));
    App& app = rig.app();
    const fs::path chosen = rig.data_dir() / "chosen.quillbeat.json";
    rig.dialogs().answers.assign(8, chosen);
    auto gate = std::make_shared<Gate>();
    if (late)
        app.file_work.post(
            [gate]() -> App::FileFinish {
                gate->wait();
                return {};
            },
            App::status_failure("held: "));
    rig.frame();
    for (const Step& step : c.steps) {
        if (const Do* d = std::get_if<Do>(&step)) {
            std::string_view items = d->items;
            while (!items.empty()) {
                const std::size_t comma = items.find(',');
                const auto item = parse_do_item(items.substr(0, comma));
                EXPECT_TRUE(item) << items;
                if (item) app.script.push_back(*item);
                items = comma == std::string_view::npos ? std::string_view() : items.substr(comma + 1);
            }
        } else if (const Toolbar* t = std::get_if<Toolbar>(&step)) {
            app.act_in_order(t->button);
        } else {
            rig.midi(std::get<Midi>(step).bytes);
        }
        for (int i = 0; i < 3; ++i) rig.frame();
    }
    if (late) {
        EXPECT_TRUE(app.file_work.busy() || !app.waiting_input.empty()) << "nothing waited";
    }
    gate->release();
    EXPECT_TRUE(rig.settle_files());
    for (int i = 0; i < 3; ++i) rig.frame();
    EXPECT_TRUE(app.waiting_input.empty());

    Outcome out;
    out.screen = app.screen;
    const std::string data = rig.data_dir().string();
    out.message = replaced(rig.status(), data, "<data>");
    Session session{app.project, app.project_path, app.track, app.page};
    session.project.store_pattern();
    out.session = replaced(*write_session(session), data, "<data>");
    rig.close();
    if (late) {
        // What the window run stored at its close is that session.
        const auto stored = rig.storage().get("session");
        EXPECT_TRUE(stored);
        if (stored) {
            EXPECT_EQ(replaced(*stored, data, "<data>"), out.session);
        }
    }
    for (const auto& e : fs::directory_iterator(projects_dir()))
        out.files[e.path().filename().string()] = read_file(e.path());
    if (fs::exists(chosen)) out.files["chosen"] = read_file(chosen);
    return out;
}

std::string project_dump_text() {
    Project p = Project::create();
    p.name = "DUMPED";
    return p.to_json_pretty();
}

const std::vector<Case> CASES = {
    // LOAD of slot 001, then a trig and FUNC + SETTINGS: the trig is saved.
    {"load_then_trig_and_save", {Do{"yes,yes,t5,+func,settings,-func"}}},
    // LOAD, then a key of another screen: TEMPO shows.
    {"load_then_tempo", {Do{"yes,yes,tempo"}}},
    // LOAD, then YES, NO and the arrows on the screen the load leaves.
    {"load_then_yes_no_arrows", {Do{"yes,yes,settings,down,yes,up,no,right,left,yes,yes"}}},
    // The save of the loaded project is under way when Empty is clicked: the
    // next FUNC + SETTINGS asks for a slot instead of writing the empty
    // project over slot 001.
    {"save_then_empty", {Do{"yes,yes,+func,settings,-func"}, Toolbar{shell::toolbar_empty}, Do{"+func,settings,-func"}}},
    // The toolbar's Save of the loaded project, then New (demo).
    {"toolbar_save_then_new", {Do{"yes,yes,t7"}, Toolbar{save}, Toolbar{shell::toolbar_new_demo}, Toolbar{save}}},
    // Save as… to a chosen file, then Empty and Save (asks again).
    {"save_as_then_empty", {Do{"no,no"}, Toolbar{save_as}, Toolbar{shell::toolbar_empty}, Do{"t2"}, Toolbar{save}}},
    // A project dump, then an unasked pattern dump: the pattern's message is
    // the last.
    {"sysex_dumps_in_a_row",
     {Do{"no,no"}, Midi{dump_message(SysexDumpType::Project, 0, project_dump_text())},
      Midi{dump_message(SysexDumpType::Pattern, 0, Pattern{}.to_json_compact())}}},
};

TEST(InputOrder, WindowRunGivesWhatTheScreenshotRunGives) {
    for (const Case& c : CASES) {
        SCOPED_TRACE(c.name);
        const Outcome now = run(c, false);
        const Outcome later = run(c, true);
        EXPECT_EQ(later.files, now.files);
        EXPECT_EQ(later.session, now.session);
        EXPECT_EQ(later.screen, now.screen);
        EXPECT_EQ(later.message, now.message);
    }
}

// The save that was under way when Empty was clicked wrote the loaded
// project; the empty project has no file, and the next FUNC + SETTINGS
// opened SAVE PROJECT AS instead of writing over slot 001.
TEST(InputOrder, ASaveUnderWayNeverLendsItsSlotToTheNextProject) {
    const Outcome out = run(CASES[3], true);
    const std::string slot = out.files.at("001.quillbeat.json");
    EXPECT_NE(slot.find("SLOT ONE"), std::string::npos);
    EXPECT_EQ(out.session.find("001.quillbeat.json"), std::string::npos) << out.session;
    EXPECT_EQ(out.screen, Screen::Settings);
    EXPECT_EQ(out.message, "The project has no slot yet: pick one (SAVE PROJECT AS)");
}

// A file dialog shown beside the window: the frames go on, the panel takes
// no input (the dialog is modal), MIDI that edits the project waits for the
// answer, and closing the window closes the dialog.
TEST(InputOrder, AFileDialogIsModalWhileTheFramesGoOn) {
    RigOptions o;
    o.cli.empty = true;
    AppRig rig(o);
    App& app = rig.app();
    rig.dialogs().held = true;
    app.act_in_order(shell::toolbar_open);
    ASSERT_TRUE(rig.dialogs().shown());
    rig.app().status_message.reset();
    const Screen before = app.screen;
    int frames = 0;
    for (; frames < 20; ++frames) {
        rig.frame();
        if (frames == 5) {
            rig.tap(PanelKind::Tempo);
            rig.midi(dump_message(SysexDumpType::Pattern, 0, Pattern{}.to_json_compact()));
        }
    }
    EXPECT_EQ(frames, 20);
    EXPECT_EQ(app.screen, before);
    EXPECT_EQ(rig.status(), "");
    EXPECT_TRUE(app.file_dialog_shown());

    rig.dialogs().held = false;  // cancelled
    rig.frame();
    EXPECT_FALSE(app.file_dialog_shown());
    EXPECT_EQ(app.screen, before);  // the press went nowhere
    EXPECT_EQ(rig.status(), "A pattern came in by SysEx: open SYSEX RECEIVE > PATTERN to store it");

    rig.dialogs().held = true;
    app.act_in_order(shell::toolbar_load_samples);
    ASSERT_TRUE(app.file_dialog_shown());
    rig.close();
    EXPECT_EQ(rig.dialogs().closes, 1);
    EXPECT_FALSE(app.file_dialog_shown());
}

}  // namespace
}  // namespace quill
