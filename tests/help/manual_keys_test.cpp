// What the manual tells a musician to press, pressed on the PC keys its
// brackets name, on an App in a fresh data folder: each combination shows the
// screen or the message the manual promises and changes what it says.
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "help/help_page.hpp"
#include "params/value_tables.hpp"
#include "support/app_rig.hpp"

namespace quill {
namespace manual_keys {

using test_support::AppRig;
using test_support::RigOptions;

// Plays PC keys: "Tab+F6" holds Tab while F6 is tapped, "+Tab" and "-Tab" press
// and release, "Down*7" taps seven times; "Shift" stands for the Shift
// modifier ("Shift+Minus", "+Shift", "-Shift"). One frame follows each step.
void type_keys(AppRig& rig, std::string_view keys) {
    // Lives for one call only, but a Shift pressed in one call can be released in a later one, as
    // the CONTROL ALL test does, because "-Shift" sends the released state whatever came before.
    ModifierStates mods;
    const auto modifier = [&](bool down) {
        mods.shift = down;
        rig.hold_modifiers(mods);
        rig.frame();
    };
    // Shift goes to the rig as a modifier state and not as a key press. The frame after each
    // change lets the App handle it before the next one comes.
    const auto down = [&](const std::string& key) {
        if (key == "Shift") return modifier(true);
        rig.pc_down(key);
        rig.frame();
    };
    const auto up = [&](const std::string& key) {
        if (key == "Shift") return modifier(false);
        rig.pc_up(key);
        rig.frame();
    };
    // Words are parted by exactly one space. A second space would give an empty word, which would
    // be sent on as a key without a name.
    while (!keys.empty()) {
        const std::size_t gap = keys.find(' ');
        std::string word(keys.substr(0, gap));
        keys = gap == std::string_view::npos ? std::string_view{} : keys.substr(gap + 1);
        int times = 1;
        // "Down*7" becomes the word "Down" and a count of 7. The count repeats the whole word, so
        // a combination would be pressed and released anew each time.
        if (const std::size_t star = word.find('*'); star != std::string::npos) {
            times = std::stoi(word.substr(star + 1));
            word.resize(star);
        }
        for (int i = 0; i < times; ++i) {
            // A sign in front is tested before a plus inside the word, so "+Tab" is a press and
            // not a combination. The keys with those signs are therefore written "Plus" and
            // "Minus".
            if (word.starts_with('+')) {
                down(word.substr(1));
            } else if (word.starts_with('-')) {
                up(word.substr(1));
            } else if (const std::size_t plus = word.find('+'); plus != std::string::npos && plus + 1 < word.size()) {
                // The first key goes down first and comes up last, so it is held for the whole tap
                // of the second. "Tab+F6" gives Tab down, F6 down, F6 up, Tab up.
                down(word.substr(0, plus));
                down(word.substr(plus + 1));
                up(word.substr(plus + 1));
                up(word.substr(0, plus));
            } else {
                down(word);
                up(word);
            }
        }
    }
}

// Starts the App without the demo content, so the table can count on empty steps and on known
// starting values.
RigOptions empty_project() {
    RigOptions o;
    o.cli.empty = true;
    return o;
}

// One promise of the manual with the keys that show it. The screen, the message and the check are
// each optional, and a row states just what its keys should bring about.
struct Claim {
    std::string_view section;  // where the manual says it
    std::string_view keys;
    std::optional<Screen> screen;
    std::string_view message;  // the start of the status message; empty: not looked at
    std::function<void(const App&)> check;
};

// Both indexes count from 0, while trig keys count from 1: key 3 as a track is index 2, and key 5
// as a step is index 4.
const Trig& trig_at(const App& app, std::size_t track, std::size_t step) { return app.project.tracks[track].steps[step]; }

TEST(ManualKeys, KeyCombinationsDoWhatTheManualSays) {
    const Claim claims[] = {
        {"Machines", "Tab+F6", Screen::Machine, "", [](const App& a) { EXPECT_EQ(a.machine_tab, 0u); }},
        {"Machines", "F7 Tab+F6", Screen::Machine, "", [](const App& a) { EXPECT_EQ(a.machine_tab, 1u); }},
        {"Machines", "Tab+F6 Down*7 Enter", Screen::Main, "SRC MACHINE: TRESKA",
         [](const App& a) { EXPECT_EQ(a.project.tracks[0].machine, Machine::Treska); }},
        {"Machines", "Tab+F6 Down*6 Enter", Screen::Main,
         "SRC MACHINE: MIDI. Set CHAN (knob A) and a MIDI output (SETTINGS > MIDI CONFIG > PORT CONFIG)", {}},
        {"Machines", "Tab+F6 Down*5 Enter", Screen::Main, "Load a sample with FUNC + SAMPLING (Tab+F3)", {}},
        {"Machines", "Tab+F6 Down*5 Enter Enter", Screen::Allocate, "", {}},
        {"Machines", "Tab+F6 Down*4 Enter Enter", Screen::SliceMenu, "", {}},
        {"Machines", "F7 Tab+F6 Down Enter", Screen::Main, "FLTR MACHINE: LOWPASS 4", {}},
        {"Trig conditions", "F1 Comma", std::nullopt,
         "COND: hold a trig in GRID or STEP RECORDING to set it (a conditional lock)", {}},
        {"Trig conditions", "F1 1 +1 Comma -1", std::nullopt, "",
         [](const App& a) {
             // The first "1" places the trig and the second holds it while Comma turns the knob.
             // The value must land on the trig as a lock, and letting go must not remove the trig
             // as a short tap would.
             EXPECT_TRUE(trig_at(a, 0, 0).on);
             EXPECT_EQ(trig_at(a, 0, 0).lock(81), std::int16_t{1});
         }},
        {"Trig conditions", "+Enter P -Enter", std::nullopt, "FILL: on for the next pattern cycle", {}},
        {"Trig conditions", "+P +Enter -P -Enter", std::nullopt, "FILL latched: press PAGE to stop",
         [](const App& a) { EXPECT_TRUE(a.fill); }},
        {"Trig conditions", "+P +Enter -P -Enter P", std::nullopt, "FILL off", {}},
        {"Micro timing", "F1 1 +1 Right -1", std::nullopt, "",
         [](const App& a) {
             // Right moves the held trig by one. The trig must survive the release of its key,
             // because the key was used for something else than a tap.
             EXPECT_TRUE(trig_at(a, 0, 0).on);
             EXPECT_EQ(trig_at(a, 0, 0).micro, 1);
         }},
        {"Micro timing", "F1 1 5 +1 +Tab Left -Tab -1", std::nullopt, "",
         [](const App& a) {
             // Only step 1 is held, but with FUNC down as well the shift also reaches the trig on
             // step 5, so both end at -1.
             EXPECT_EQ(trig_at(a, 0, 0).micro, -1);
             EXPECT_EQ(trig_at(a, 0, 4).micro, -1);
         }},
        {"Live recording", "+F1 Space -F1", std::nullopt, "LIVE RECORDING (NOT QUANTIZED): play the trig keys", {}},
        {"Live recording", "+F1 Space Space -F1", std::nullopt,
         "LIVE RECORDING: QUANTIZED (trigs go to the nearest step)", {}},
        {"Quantize", "Tab+F5 3 X Comma", Screen::Quantize, "",
         [](const App& a) {
             // Key 3 selects track index 2 on this screen, so the turn of X lands in quant.trk[2].
             // Comma changes the value that belongs to the pattern.
             EXPECT_EQ(a.track, 2u);
             EXPECT_EQ(a.project.quant.trk[2], 1);
             EXPECT_EQ(a.project.quant.ptn, 1);
         }},
        {"Euclidean mode", "Tab+F8 K", Screen::Sequencer,
         "EUCLIDEAN mode on: the grid trigs of the track are hidden until you turn it off", {}},
        {"Euclidean mode", "Tab+F8 K +Tab J -Tab", Screen::Sequencer,
         "EUCLIDEAN mode off: the generated trigs are now grid trigs",
         [](const App& a) {
             // Turning the mode off writes the generated trigs into the grid: steps 0, 4, 8 and 12
             // are on and the other twelve are off.
             for (std::size_t s = 0; s < 16; ++s) EXPECT_EQ(trig_at(a, 0, s).on, s % 4 == 0) << s;
         }},
        {"Step recording", "+F1 Escape -F1", std::nullopt,
         "STEP RECORDING (STANDARD): trig key = active step, FUNC + trig key = trig on that track, NO = rest, REC = "
         "exit",
         {}},
        {"Step recording", "+F1 Escape Escape -F1", std::nullopt, "STEP RECORDING (JUMP)", {}},
        {"Step recording", "+F1 Escape -F1 Tab+3 Tab+3 Backspace", std::nullopt, "",
         [](const App& a) {
             // Each Tab+3 puts a trig on track index 2 and moves the cursor on, to 1 and then 2.
             // Backspace is a rest, which moves it to 3 without a trig.
             EXPECT_TRUE(trig_at(a, 2, 0).on);
             EXPECT_TRUE(trig_at(a, 2, 1).on);
             EXPECT_EQ(a.step_cursor, 3u);
         }},
        {"Step recording", "+F1 Escape -F1 F1", std::nullopt, "STEP RECORDING off", {}},
        {"Keyboard mode", "L", std::nullopt, "KEYBOARD mode: trig keys 9-16 = C D E F G A B C. UP/DOWN = octave", {}},
        {"Keyboard mode", "L Up", std::nullopt, "KB OCTAVE +1", {}},
        {"Keyboard mode", "Tab+L", Screen::KbSetup, "", [](const App& a) { EXPECT_TRUE(a.keyboard_mode); }},
        {"Mute tracks", "Tab+Shift 3", std::nullopt, "MUTE mode: trig keys mute tracks",
         [](const App& a) { EXPECT_TRUE(a.project.tracks[2].muted); }},
        {"Mute tracks", "Tab+Shift Backspace", Screen::Main, "", [](const App& a) { EXPECT_FALSE(a.mute_mode); }},
        {"Mute tracks", "Tab+3", std::nullopt, "", [](const App& a) { EXPECT_TRUE(a.project.tracks[2].muted); }},
        {"Tempo and swing", "F2 A K", Screen::Tempo, "",
         [](const App& a) {
             // These are absolute values after one step each, so they also depend on the tempo and
             // swing that an empty project starts with.
             EXPECT_FLOAT_EQ(a.project.bpm, 119.0f);
             EXPECT_EQ(a.project.swing, 51);
         }},
        {"Tempo and swing", "F2 F2", Screen::Main, "", {}},
        {"Tempo and swing", "F2 Tab+X", Screen::Tempo, "TEMPO: PATTERN (each pattern has its own tempo and swing)", {}},
        {"Tempo and swing", "Tab+F2", std::nullopt, "TAP 1", {}},
        {"Tempo and swing", "+F2 Enter -F2", std::nullopt, "METRONOME on", {}},
        {"Tempo and swing", "+Left", Screen::Main, "", [](const App& a) { EXPECT_EQ(a.tempo_nudge, -1); }},
        {"Tempo and swing", "Left", Screen::Main, "", [](const App& a) { EXPECT_EQ(a.tempo_nudge, 0); }},
        {"Pattern length and speed", "Tab+P P", Screen::Length, "LENGTH 32 (2 pages)", {}},
        {"Pattern length and speed", "Tab+P Tab+Up", Screen::Length, "LENGTH 32 (2 pages)", {}},
        {"Pattern length and speed", "Tab+P Q", Screen::Length, "LENGTH 9 (1 page)", {}},
        {"Pattern length and speed", "Tab+P Tab+Enter", Screen::Length,
         "PAGE SETUP: PER TRACK mode (each track has its own length and speed)", {}},
        {"Knobs", "Minus Shift+Minus F8 Tab+S", Screen::Main, "",
         [](const App& a) {
             // A new project gives the starting levels, so these two checks hold even if the
             // default levels change.
             const Project fresh = Project::create();
             EXPECT_EQ(a.project.master, fresh.master - 1);
             EXPECT_EQ(a.project.tracks[0].level, fresh.tracks[0].level - 1);
             EXPECT_EQ(a.track, 0u);
             // With FUNC held, one tap moves the value by 8. The CONTROL ALL test below shows the
             // plain step: two taps of S give 2.
             EXPECT_EQ(a.project.tracks[0].values[20], 8);  // ATK
         }},
        {"Setup menu", "Tab+F7 Down*3 Enter", Screen::Setup, "",
         [](const App& a) { EXPECT_EQ(a.project.tracks[0].values[95], 1); }},  // LEGATO ON
        {"Settings menu", "F4", Screen::Settings, "", {}},
        {"Settings menu", "Tab+F4", Screen::Settings, "The project has no slot yet: pick one (SAVE PROJECT AS)", {}},
        {"Perform kit", "Tab+F12", std::nullopt,
         "PERFORM KIT mode ON: kit changes are not saved, pattern changes keep the kit", {}},
        {"Perform kit", "Tab+F12 F8 S +F12 Backspace -F12", Screen::Main, "KIT RELOADED",
         [](const App& a) { EXPECT_EQ(a.project.tracks[0].values[20], 0); }},
        {"Perform kit", "Tab+Enter", std::nullopt, "PATTERN A01 SAVED (TEMPORARY)", {}},
        {"Perform kit", "F1 1 Tab+Enter 2 Tab+Backspace", std::nullopt, "PATTERN A01 RELOADED",
         [](const App& a) {
             // Step 1 was placed before the save and step 2 after it, so reloading must keep the
             // first and drop the second.
             EXPECT_TRUE(trig_at(a, 0, 0).on);
             EXPECT_FALSE(trig_at(a, 0, 1).on);
         }},
    };
    for (const Claim& c : claims) {
        SCOPED_TRACE(testing::Message() << c.section << ": " << c.keys);
        // Each row gets its own App, so held keys, modes and project changes cannot leak from one
        // row into the next.
        AppRig rig(empty_project());
        type_keys(rig, c.keys);
        if (c.screen) {
            // Compared as integers so that a failure prints plain numbers.
            EXPECT_EQ(static_cast<int>(rig.app().screen), static_cast<int>(*c.screen));
        }
        if (!c.message.empty()) {
            // Comparing just the start lets a row leave out the tail of a long message.
            EXPECT_TRUE(rig.status().starts_with(c.message)) << rig.status();
        }
        // Rows that end in {} hold an empty function, and calling one would throw.
        if (c.check) c.check(rig.app());
    }
}

// CONTROL ALL: TRK held with a knob changes the selected tracks too, and NO
// before TRK is let go takes it back.
TEST(ManualKeys, ControlAllChangesTheSelectedTracksAndNoTakesItBack) {
    AppRig rig(empty_project());
    // One bit per track, counted from 0: 1 << 4 sets the bit of track index 4, which is track 5.
    rig.app().project.fx[53] = 1 << 4;  // CONTROL ALL CONFIG: track 5
    // Shift is still down when this call returns. That matters because the change can be taken
    // back only until TRK is let go.
    type_keys(rig, "F8 +Shift S S");
    EXPECT_EQ(rig.app().project.tracks[0].values[20], 2);
    EXPECT_EQ(rig.app().project.tracks[4].values[20], 2);
    // Track index 1 is not in the mask, so it shows that the turn does not spread to tracks that
    // were not chosen.
    EXPECT_EQ(rig.app().project.tracks[1].values[20], 0);
    // Backspace has to come before the release of Shift for it to mean a revert.
    type_keys(rig, "Backspace -Shift");
    EXPECT_EQ(rig.status(), "CONTROL ALL: changes reverted");
    EXPECT_EQ(rig.app().project.tracks[4].values[20], 0);
}

// Escape and Delete while a control waits for its PC key.
TEST(ManualKeys, EscapeCancelsAndDeleteClearsTheControlBeingMapped) {
    AppRig rig;
    const Action play = Action::press({PanelKind::Play, 0});
    // Mapping is set up directly on the App here, in place of the toolbar button and a click on
    // the control.
    rig.app().map_mode = true;
    rig.app().map_target = play;
    type_keys(rig, "Escape");
    EXPECT_EQ(rig.status(), "Mapping cancelled");
    EXPECT_FALSE(rig.app().map_target);
    // Escape has cleared the target, so it must be chosen again before Delete has a control to
    // work on.
    rig.app().map_target = play;
    type_keys(rig, "Delete");
    EXPECT_EQ(rig.status(), "Cleared key of [PLAY]");
    // Goes through the whole map, because a control may have more than one entry and none may be
    // left.
    for (const KeyBinding& b : rig.app().keymap.entries) EXPECT_FALSE(b.action == play);
}

// Escape between a knob's two keys keeps the − key it took; the + key stays.
TEST(ManualKeys, EscapeAfterAKnobsFirstKeyKeepsThatKey) {
    AppRig rig;
    rig.app().map_mode = true;
    rig.app().map_target = Action::turn(0, false);  // knob A: − on A, + on S
    // F13 is taken as the − key, after which the mapping waits for the + key. Escape arrives
    // during that wait.
    type_keys(rig, "F13 Escape");
    EXPECT_EQ(rig.status(), "Mapping cancelled");
    EXPECT_FALSE(rig.app().map_target);
    // F13 has replaced A for the − direction, S still turns the knob up, and A is bound to
    // nothing.
    EXPECT_EQ(rig.app().keymap.lookup(KeyCombo::key("F13")), Action::turn(0, false));
    EXPECT_EQ(rig.app().keymap.lookup(KeyCombo::key("S")), Action::turn(0, true));
    EXPECT_FALSE(rig.app().keymap.lookup(KeyCombo::key("A")));
    // Reads the stored key map back, which proves that the half-finished mapping was saved and not
    // just held in memory.
    EXPECT_EQ(Keymap::load(), rig.app().keymap) << "as the next start reads it";
}

// Each name the screen shows for a machine, a synthesis model or a filter has
// its own row in the section on machines.
TEST(ManualKeys, MachinesSectionHasARowForEveryNameTheScreenShows) {
    // The model names come from the program's own table, so a new model needs a row in the manual
    // before this test passes. The names added below are a list kept by hand.
    std::vector<std::string_view> names(SYNTH_MODEL_NAMES.begin(), SYNTH_MODEL_NAMES.end());
    names.insert(names.end(), {"ONESHOT", "REPITCH", "STRETCH", "GRID", "SLICE", "WERP", "MIDI", "TRESKA",
                               "MULTI-MODE", "LOWPASS 4", "EQ", "LEGACY"});
    const HelpSection& machines = HELP_SECTIONS[13];
    // The section is fetched by position. If the manual's order changes, this stops the test
    // before it searches the wrong section.
    ASSERT_EQ(machines.title, "Machines");
    for (const std::string_view name : names) {
        // A name counts as covered by a table row or by a heading of its own. The bar after the
        // name, and the exact match for headings, keep a longer name that starts the same from
        // counting.
        bool found = false;
        for (const std::string_view line : machines.lines)
            found = found || line.starts_with("|" + std::string(name) + "|") || line == "## " + std::string(name);
        EXPECT_TRUE(found) << name;
    }
}

}  // namespace manual_keys
}  // namespace quill
