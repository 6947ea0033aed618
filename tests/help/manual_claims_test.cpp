// The manual's key claims, played on the App with the PC keys it names: each
// case finds its line on the help page, presses what the line tells, and
// expects the status message that the line quotes.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <regex>
#include <string>
#include <string_view>
#include <vector>

#include "help/help_page.hpp"
#include "support/app_rig.hpp"
#include "ui/panel/panel_pieces.hpp"
#include "ui/shell/status_bar.hpp"
#include "ui/shell/toolbar.hpp"
#include "wav/wav_writer.hpp"

namespace quill {
namespace manual_claims {

using test_support::AppRig;
using test_support::RigEngine;
using test_support::RigOptions;

// The one line of section `title` that contains `part`.
std::string manual_line(std::string_view title, std::string_view part) {
    std::vector<std::string_view> found;
    for (const HelpSection& s : HELP_SECTIONS) {
        if (s.title != title) continue;
        for (const std::string_view line : s.lines)
            if (line.find(part) != std::string_view::npos) found.push_back(line);
    }
    EXPECT_EQ(found.size(), 1u) << title << ": " << part;
    return found.empty() ? std::string() : std::string(found.front());
}

// The texts between double quotes in a line, in order.
std::vector<std::string> quotes(const std::string& line) {
    std::vector<std::string> out;
    static const std::regex quoted("\"([^\"]*)\"");
    for (std::sregex_iterator m(line.begin(), line.end(), quoted), end; m != end; ++m) out.push_back((*m)[1].str());
    return out;
}

enum class Start { Empty, Demo, Song, NoAudio };

RigOptions start_options(Start start) {
    RigOptions o;
    switch (start) {
    case Start::Empty: o.cli.empty = true; break;
    case Start::Demo: o.cli.stage = 1; break;
    case Start::Song: o.cli.stage = 8; break;
    case Start::NoAudio:
        o.cli.empty = true;
        o.engine = RigEngine::None;
        break;
    }
    // A sample of the user's own, in a folder of the +RIVUR that lists first.
    o.prepare = [](const std::filesystem::path& data_folder) {
        const std::vector<float> tone(4800, 0.25f);
        ASSERT_TRUE(write_wav(data_folder / "drive" / "0-mine" / "tone.wav", tone, std::nullopt, 48000).ok());
    };
    return o;
}

// Plays a script of PC keys as the manual names them: "F1" taps a key, "+Tab"
// and "-Tab" press and release it; "+Shift"/"-Shift" hold the modifier;
// "wait:S" lets S seconds pass; "play" has the engine playing; "take:S" hands
// in a finished recording of S seconds.
void play_keys(AppRig& rig, std::string_view script) {
    while (!script.empty()) {
        const std::size_t comma = script.find(',');
        const std::string token(script.substr(0, comma));
        script = comma == std::string_view::npos ? std::string_view{} : script.substr(comma + 1);
        if (token == "+Shift" || token == "-Shift") {
            rig.hold_modifiers({.shift = token[0] == '+'});
        } else if (token.starts_with("wait:")) {
            rig.frame(std::stod(token.substr(5)));
            continue;
        } else if (token == "play") {
            rig.shared().playing.store(1);
        } else if (token.starts_with("take:")) {
            const auto frames = static_cast<std::uint64_t>(std::stod(token.substr(5)) * 48000);
            auto take = std::make_unique<RecordBuffer>();
            take->left.assign(frames, 0.25f);
            take->right.assign(frames, -0.25f);
            take->written = take->length = frames;
            take->rate = 48000;
            ASSERT_TRUE(rig.push_recording(std::move(take)));
        } else if (token[0] == '+') {
            rig.pc_down(token.substr(1));
        } else if (token[0] == '-') {
            rig.pc_up(token.substr(1));
        } else {
            rig.pc_down(token);
            rig.pc_up(token);
        }
        rig.frame();
    }
    // What a key started beside the interface (a sample decoded) is taken over.
    EXPECT_TRUE(rig.settle_files());
}

struct Claim {
    std::string_view section;
    std::string_view line;  // a part of the manual's line
    std::size_t quote;      // which of its quoted texts the keys show
    Start start;
    std::string_view keys;
};

// clang-format off
constexpr Claim CLAIMS[] = {
    {"Grid recording (make patterns)", "2. Press REC [F1]", 0, Start::Empty, "F1"},
    {"Grid recording (make patterns)", "5. Press REC [F1] again", 0, Start::Empty, "F1,F1"},
    {"Grid recording (make patterns)", "|FUNC [Tab] + trig key on an empty step|", 0, Start::Empty, "F1,+Tab,1,-Tab"},
    {"Grid recording (make patterns)", "|trig key on a lock trig|", 0, Start::Empty, "F1,+Tab,1,-Tab,1"},
    {"Grid recording (make patterns)", "|PAGE [P]|released alone", 0, Start::Empty, "+Tab,P,-Tab,P,Backspace,P"},
    {"Grid recording (make patterns)", "still places a trig", 0, Start::Empty, "+Tab,P,-Tab,R,Backspace,F1,T"},
    {"Patterns", "1. Press PTN [O].", 0, Start::Empty, "O"},
    {"Patterns", "2. LEFT [Left] or RIGHT [Right]", 0, Start::Empty, "O,Right"},
    {"Patterns", "Stopped, the pattern changes at once", 0, Start::Empty, "O,2"},
    {"Patterns", "Stopped, the pattern changes at once", 1, Start::Empty, "play,O,2"},
    {"Patterns", "|FUNC [Tab] + PTN [O]|", 0, Start::Empty, "+Tab,O,-Tab"},
    {"Patterns", "|FUNC [Tab] + YES [Enter]|", 0, Start::Empty, "+Tab,Enter,-Tab"},
    {"Patterns", "|FUNC [Tab] + NO [Backspace]|", 0, Start::Empty, "+Tab,Backspace,-Tab"},
    {"Patterns", "1. Press PTN [O], hold", 0, Start::Empty, "O,+1,F1,-1"},
    {"Patterns", "2. Hold the trig key of the target", 0, Start::Empty, "O,+1,F1,-1,+2,Escape,-2"},
    {"Chains", "2. Hold the trig key of the first", 0, Start::Empty, "O,+1,3,2"},
    {"Chains", "3. Release the keys", 0, Start::Empty, "O,+1,3,2,-1"},
    {"Chains", "4. YES [Enter] puts the chain", 0, Start::Empty, "O,+Tab,Enter,-Tab,Backspace"},
    {"SONG mode", "1. Press SONG [F11].", 0, Start::Song, "F11"},
    {"SONG mode", "2. Press the trig key of the song", 0, Start::Song, "F11,1"},
    {"SONG mode", "|YES [Enter] on a row|", 0, Start::Song, "F11,1,play,+Tab,F11,-Tab,Down,Down,Enter"},
    {"SONG mode", "|FUNC [Tab] + REC [F1]|", 0, Start::Song, "F11,1,+Tab,F11,-Tab,Down,Down,+Tab,F1,-Tab"},
    {"SONG mode", "|CREATE ROWS FROM CHAIN|", 0, Start::Empty, "F11,1,+Tab,F11,-Tab,Down,Enter,1,2,3,4,Enter"},
    {"SONG mode", "On the TEMPO screen of a row", 0, Start::Song, "F11,1,+Tab,F11,-Tab,F2,+Tab,X,-Tab"},
    {"SONG mode", "On the TEMPO screen of a row", 1, Start::Song, "F11,1,+Tab,F11,-Tab,F2,+Tab,X,-Tab,+Tab,X,-Tab"},
    {"SONG mode", "|SONG [F11] + LEFT [Left]|", 0, Start::Song, "F11,1,+F11,Left,-F11"},
    {"SONG mode", "|SONG [F11] + LEFT [Left]|", 1, Start::Song, "F11,1,+F11,Left,Left,-F11"},
    {"SONG mode", "Stopped, SONG [F11] + UP [Up]", 0, Start::Song, "F11,1,+F11,Down,-F11"},
    {"Parameter pages", "FILL and COND belong to single trigs", 0, Start::Empty, "F6,F5,N"},
    {"Parameter pages", "|A DEL|", 0, Start::Empty, "F7,+Tab,S,-Tab"},
    {"Parameter pages", "A turn of SAMP or DEST", 0, Start::Demo, "F6,K,Enter"},
    {"Parameter pages", "A turn of SAMP or DEST", 1, Start::Empty, "F10,K,Enter"},
    {"Parameter pages", "A turn of SAMP or DEST", 2, Start::Demo, "F6,K,F5"},
    {"Mixer: compressor, levels, master overdrive", "The audio input of the PC opens", 0, Start::Empty,
     "+Tab,F10,-Tab,Down,Down,Down,Down,F"},
    {"Samples", "The sample goes into the first free slot", 0, Start::Empty,
     "1,+Tab,F3,-Tab,Enter,Down,Enter,Enter,Right,Down,Enter"},
    {"Sampling", "> Without an audio device", 0, Start::NoAudio, "F3,Enter"},
    {"Sampling", "4. The TRIM screen shows the take", 0, Start::Empty, "take:2"},
    {"Sampling", "|FUNC [Tab] + NO [Backspace]|throws", 0, Start::Empty, "take:2,+Tab,Backspace,-Tab"},
    {"Sampling", "3. SAMPLING [F3] + NO [Backspace]", 0, Start::Empty, "F3,+F3,Enter,Backspace,-F3"},
    {"Sampling", "6. SAMPLE SAVED asks for a track", 0, Start::Empty, "take:2,Enter,Enter,3"},
    {"Copy, paste and clear", "1. Hold the keys and press REC [F1]", 0, Start::Empty, "F1,1,+1,F1,-1"},
    {"Copy, paste and clear", "1. Hold the keys and press REC [F1]", 1, Start::Empty, "+P,F1,-P"},
    {"Copy, paste and clear", "1. Hold the keys and press REC [F1]", 2, Start::Empty, "+Tab,F1,-Tab"},
    {"Copy, paste and clear", "A paste or a clear ends", 1, Start::Empty, "F1,1,+P,F1,Escape,Escape,-P"},
    {"Copy, paste and clear", "A page pastes only while", 0, Start::Empty, "+F6,F1,-F6,+F7,Escape,-F7"},
    {"Copy, paste and clear", "With nothing copied", 0, Start::Empty, "+P,Escape,-P"},
    {"Parameter locks", "In GRID RECORDING hold the trig key and press PLAY", 0, Start::Empty, "F1,1,+1,S,Space,-1"},
};
// clang-format on

TEST(ManualClaims, KeysGiveTheMessagesTheManualQuotes) {
    for (const Claim& c : CLAIMS) {
        const std::string line = manual_line(c.section, c.line);
        const std::vector<std::string> said = quotes(line);
        ASSERT_LT(c.quote, said.size()) << line;
        SCOPED_TRACE(testing::Message() << c.section << ": " << line << "\n  keys: " << c.keys);
        AppRig rig(start_options(c.start));
        play_keys(rig, c.keys);
        EXPECT_EQ(rig.status(), said[c.quote]);
    }
}

// What the lines say the keys do where no message tells it.
TEST(ManualClaims, KeysDoWhatTheLinesSay) {
    {
        // A short tap removes a trig; a longer hold, or a knob turned, keeps it.
        manual_line("Grid recording (make patterns)", "shorter than 0.35 seconds");
        AppRig rig(start_options(Start::Empty));
        play_keys(rig, "F1,1,2,3,1,+2,wait:0.5,-2,+3,S,-3");
        const auto& steps = rig.app().project.tracks[0].steps;
        EXPECT_FALSE(steps[0].on);
        EXPECT_TRUE(steps[1].on);
        EXPECT_TRUE(steps[2].on);
    }
    {
        // TRK + a trig key selects the track.
        manual_line("Tracks", "2. Press the trig key of the track");
        AppRig rig(start_options(Start::Empty));
        play_keys(rig, "+Shift,3,-Shift");
        EXPECT_EQ(rig.app().track, 2u);
    }
    {
        // On SEND FX the LEVEL knob sets the shown effect's VOL; knob H sets nothing.
        manual_line("Send FX: delay, reverb, chorus", "The LEVEL knob [Shift+Minus/Shift+Plus] sets VOL");
        AppRig rig(start_options(Start::Empty));
        const std::vector<std::int16_t> before = rig.app().project.fx;
        play_keys(rig, "+Tab,F9,-Tab,Down,+Shift,Plus,Plus,-Shift,Comma,M");
        std::vector<std::int16_t> expected = before;
        expected[17] = static_cast<std::int16_t>(before[17] + 2);  // the reverb's VOL
        EXPECT_EQ(rig.app().project.fx, expected);
    }
}

// While Map keys is on, what the status bar and the keys under the controls
// show, as the section on changing the PC keys quotes it.
TEST(ManualClaims, MapKeysShowsWhatTheLinesQuote) {
    const std::vector<std::string> learned = quotes(manual_line("Change the PC keys", "Each key learned"));
    const std::vector<std::string> cleared = quotes(manual_line("Change the PC keys", "|Delete|"));
    ASSERT_EQ(learned.size(), 2u);
    ASSERT_EQ(cleared.size(), 1u);
    AppRig rig(start_options(Start::Empty));
    App& app = rig.app();
    const auto first_line = [&] {
        const auto first = shell::status_lines(app, app.now()).first;
        return first ? first->text : std::string();
    };
    const auto second_line = [&] { return shell::status_lines(app, app.now()).second.value_or(""); };
    const Action play = Action::press({PanelKind::Play, 0});
    shell::toolbar_map_keys(app);
    EXPECT_EQ(first_line(), learned[0]);
    // A click on PLAY chooses it; Space is learned and shows under it at once.
    app.map_target = play;
    play_keys(rig, "Space");
    EXPECT_EQ(first_line(), learned[0]);
    EXPECT_EQ(panel::first_key_display_text(app.keymap, play), "Space");
    // Knob A: its first key shows on the second line until the second key comes.
    app.map_target = Action::turn(0, false);
    play_keys(rig, "A");
    EXPECT_NE(second_line().find(learned[1]), std::string::npos) << second_line();
    play_keys(rig, "S");
    EXPECT_EQ(first_line(), learned[0]);
    // Escape keeps the control's keys; Delete leaves the dash under it.
    app.map_target = play;
    play_keys(rig, "Escape");
    EXPECT_EQ(first_line(), learned[0]);
    EXPECT_EQ(panel::first_key_display_text(app.keymap, play), "Space");
    app.map_target = play;
    play_keys(rig, "Delete");
    EXPECT_EQ(first_line(), learned[0]);
    EXPECT_EQ(panel::first_key_display_text(app.keymap, play), cleared[0]);
}

}  // namespace manual_claims
}  // namespace quill
