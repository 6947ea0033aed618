// Project, preset, kit and settings files in a temporary data folder.
#include <gtest/gtest.h>

#include <atomic>
#include <csignal>
#include <filesystem>

#include <sys/resource.h>

#include "model/data_folder_fixture.hpp"
#include "model/folders.hpp"
#include "model/library_files.hpp"
#include "model/library_slots.hpp"
#include "model/project_files.hpp"
#include "model/project_slots.hpp"
#include "model/settings.hpp"
#include "util/text_file.hpp"
#include "support/worst_case_project.hpp"

namespace quill {
namespace {

namespace fs = std::filesystem;

// Saves and loads projects, presets, kits and settings in a temporary data folder and checks
// values, file texts and error messages. Tests write either through the save functions or, for odd
// and damaged input, as raw text with `touch`, and then read back through the model. The slot
// summaries are remembered between calls, so two tests change files behind that memory and check
// that it follows. Failing writes are forced by a file size limit, which has to be lifted again
// before anything else is written.
class Files : public testing::DataFolderTest {};

// Runs `write` with the file size limited to 4 KiB, so that a large write fails
// half way (a limit that binds root as well).
template <typename F>
Status with_small_file_limit(F&& write) {
    rlimit saved{};
    ::getrlimit(RLIMIT_FSIZE, &saved);
    // Only the soft limit is lowered. The hard limit stays, so the process may raise the soft one
    // again afterwards.
    rlimit small = saved;
    small.rlim_cur = 4096;
    // Going past the limit raises SIGXFSZ, which ends the process by default. Ignored, it lets the
    // write fail with an error instead, so this has to come before the limit is set.
    auto* old_handler = std::signal(SIGXFSZ, SIG_IGN);
    ::setrlimit(RLIMIT_FSIZE, &small);
    Status st = write();
    ::setrlimit(RLIMIT_FSIZE, &saved);
    // The old handler returns only once the limit is lifted, so no write meets the limit with the
    // signal active.
    std::signal(SIGXFSZ, old_handler);
    return st;
}

TEST_F(Files, ProjectSlotsSaveLoadDeleteAndSummaries) {
    Project p = Project::demo(true);
    p.name = "MY \"SONG\"";
    p.protected_ = true;
    EXPECT_FALSE(exists_entry(projects_dir()));  // only writers create folders
    ASSERT_TRUE(save_project_file(project_slot_path(4), p));
    const Result<Project> back = load_project_slot(4);
    ASSERT_TRUE(back) << back.error();
    EXPECT_TRUE(*back == p);
    // The saved file is the pretty text byte for byte, with the quotes in the name escaped.
    EXPECT_EQ(read_file(project_slot_path(4)), p.to_json_pretty());

    // Loading normalises: a project holding only the required keys gets the
    // full lists.
    touch(project_slot_path(5), R"({"version":3,"bpm":1e30,"swing":50,"length":16,"master":100,"tracks":[],"samples":[]})");
    const Result<Project> small = load_project_slot(5);
    ASSERT_TRUE(small) << small.error();
    // The empty track list and the absent pattern list are both filled up to their full counts.
    EXPECT_EQ(small->tracks.size(), TRACK_COUNT);
    EXPECT_EQ(small->patterns.size(), PATTERN_COUNT);

    // A summary needs only a name and a protection flag, so this file is listed although loading
    // it fails for lack of a version.
    touch(project_slot_path(0), R"({"name":"ONLY A NAME"})");
    // An empty name is shown as UNTITLED, and a protection value that is not a boolean counts as
    // false.
    touch(project_slot_path(1), R"({"name":"","protected":1})");
    touch(project_slot_path(2), R"([1,2])");
    // The closing brace is missing. Text that does not parse gives no summary, whereas the valid
    // array in slot 2 gives an UNTITLED one.
    touch(project_slot_path(3), R"({"name":"broken")");
    touch(project_slot_path(6), "{\"name\":\"\xff\"}");
    const auto summaries = project_slot_summaries();
    ASSERT_EQ(summaries.size(), PROJECT_SLOT_COUNT);
    EXPECT_EQ(summaries[0], (ProjectSlotSummary{"ONLY A NAME", false}));
    EXPECT_EQ(summaries[1], (ProjectSlotSummary{"UNTITLED", false}));
    EXPECT_EQ(summaries[2], (ProjectSlotSummary{"UNTITLED", false}));
    EXPECT_EQ(summaries[3], std::nullopt);
    EXPECT_EQ(summaries[4], (ProjectSlotSummary{"MY \"SONG\"", true}));
    EXPECT_EQ(summaries[6], std::nullopt);
    // A slot without a file gives the same empty result as a file that cannot be read.
    EXPECT_EQ(summaries[7], std::nullopt);

    // Column 22 is the closing brace, where the object ends without the required key.
    EXPECT_EQ(load_project_slot(0).error(), "missing field `version` at line 1 column 22");
    EXPECT_EQ(load_project_slot(6).error(), "stream did not contain valid UTF-8");
    EXPECT_EQ(load_project_slot(9).error(), "No such file or directory (os error 2)");

    ASSERT_TRUE(delete_project_slot(4));
    EXPECT_FALSE(exists_entry(project_slot_path(4)));
    EXPECT_EQ(delete_project_slot(4).error(), "No such file or directory (os error 2)");

    // With QUILL_PROJECTS_DIR the slots follow that folder.
    set_env("QUILL_PROJECTS_DIR", (root_ / "elsewhere").string());
    // File names count from 1, so slot 127 is stored as 128.
    ASSERT_TRUE(save_project_file(project_slot_path(127), Project::create()));
    EXPECT_TRUE(exists_entry(root_ / "elsewhere" / "128.quillbeat.json"));
}

// The summaries remembered from the last reading or writing of a file are
// those a full reading of the file gives, also after the file changed in any
// way: rewritten, damaged in place at the same size, cut short, replaced.
TEST_F(Files, RememberedSummariesFollowEveryChangeOfTheFiles) {
    // The whole file read as UTF-8 text, then parsed.
    const auto full_reading = [](std::size_t slot) -> std::optional<ProjectSlotSummary> {
        const Result<std::string> text = read_text_file(project_slot_path(slot));
        return text ? project_summary_of_text(*text) : std::nullopt;
    };
    // Compares the remembered summaries with a full reading for the first eight slots, the ones
    // this test changes. `when` names the stage in a failure.
    const auto check_all = [&](const char* when) {
        SCOPED_TRACE(when);
        const auto summaries = project_slot_summaries();
        for (std::size_t s = 0; s < 8; ++s) EXPECT_EQ(summaries[s], full_reading(s)) << "slot " << s;
    };
    Project demo = Project::demo(true);
    Project light = test_support::worst_case_project(1);
    light.name = "\"FULL\" \u00e9";
    light.protected_ = true;
    Project unnamed = Project::create();
    unnamed.name.clear();
    ASSERT_TRUE(save_project_file(project_slot_path(0), demo));
    ASSERT_TRUE(save_project_file(project_slot_path(1), light));
    ASSERT_TRUE(save_project_file(project_slot_path(2), unnamed));
    touch(project_slot_path(3), R"({"name":"A","name":"B","protected":true,"protected":3})");
    // Read in pieces: a byte that is not UTF-8 deep inside a skipped string,
    // and a character cut off by the end of the file.
    std::string large = light.to_json_pretty();
    // The text has to be larger than 4 MiB for the damage below to lie deep in a file that is read
    // in pieces.
    ASSERT_GT(large.size(), std::size_t{4} << 20);
    // Looks for a string value in the second half: the match is three characters long, so adding 3
    // gives the first character inside the quotes. The loop passes over empty strings, where that
    // character is already the closing quote.
    std::size_t inside = large.find(": \"", large.size() / 2) + 3;
    while (large[inside] == '"') inside = large.find(": \"", inside) + 3;
    // 0xC3 opens a two-byte character, and what follows does not complete it. The JSON structure
    // stays whole, so only a UTF-8 check of the skipped string can reject the file.
    large[inside] = '\xC3';
    touch(project_slot_path(5), large);
    // The JSON is complete before these two bytes, the start of a three-byte character, so the
    // check must run to the very end of the file.
    touch(project_slot_path(6), light.to_json_pretty() + "\xE2\x82");
    touch(project_slot_path(7), "[\"" + std::string(std::size_t{1} << 20, 'x') + "\"]");
    check_all("written");
    // Fixed expectations next to check_all, which alone would pass if both ways of reading were
    // wrong alike.
    EXPECT_EQ(project_slot_summaries()[5], std::nullopt);
    EXPECT_EQ(project_slot_summaries()[6], std::nullopt);
    EXPECT_EQ(project_slot_summaries()[7], (ProjectSlotSummary{"UNTITLED", false}));
    EXPECT_EQ(project_slot_summaries()[1], (ProjectSlotSummary{light.name, true}));
    // Nothing changed since the last call, so this compares the answers given from memory.
    check_all("read again");

    // Damaged in place, keeping the size: a name changed, a brace lost.
    std::string text = read_file(project_slot_path(0));
    // The search text is nine characters long, so `at` is the first character of the last name in
    // the file.
    const std::size_t at = text.rfind("\"name\": \"") + 9;
    // Picks a letter that differs from the present one, so the text changes while its size does
    // not.
    text[at + 1] = text[at + 1] == 'X' ? 'Y' : 'X';
    touch(project_slot_path(0), text);
    text = read_file(project_slot_path(2));
    // The last brace becomes a space, and the next line does the same to the last one then left.
    // The size stays equal, so size alone cannot reveal the change.
    text.back() = text.back() == '}' ? ' ' : text.back();
    text[text.rfind('}')] = ' ';
    touch(project_slot_path(2), text);
    // Cut short, and replaced by another file.
    fs::resize_file(project_slot_path(1), fs::file_size(project_slot_path(1)) / 2);
    touch(project_slot_path(4), R"({"name":"NEW"})");
    // Renaming puts a different file under the path of slot 3 and leaves slot 4 empty.
    fs::rename(project_slot_path(4), project_slot_path(3));
    check_all("changed");
    EXPECT_EQ(project_slot_summaries()[1], std::nullopt);
    EXPECT_EQ(project_slot_summaries()[3], (ProjectSlotSummary{"NEW", false}));

    ASSERT_TRUE(delete_project_slot(0));
    check_all("deleted");
}

// Without reading a file, the summaries known tell which regular files are
// still to be read; reading them leaves none, and a reading told to stop
// reads nothing.
TEST_F(Files, SummariesNotKnownYetAreListedUntilRead) {
    // Starts with nothing remembered, so the steps below alone decide which slots are known.
    detail::forget_project_slot_summaries();
    ASSERT_TRUE(save_project_file(project_slot_path(0), Project::demo(true)));  // remembered as written
    touch(project_slot_path(2), R"({"name":"TWO","protected":true})");
    touch(project_slot_path(4), "not JSON");
    fs::create_directories(project_slot_path(5));  // no regular file: an empty slot
    KnownSlotSummaries known = known_project_slot_summaries();
    // Slot 0 is known from its writing, the folder in slot 5 counts as empty, and slots without a
    // file are not listed.
    EXPECT_EQ(known.unread, (std::vector<std::size_t>{2, 4}));
    // The 8 is the length of the text "not JSON" in slot 4.
    EXPECT_EQ(known.unread_bytes, fs::file_size(project_slot_path(2)) + 8);
    EXPECT_EQ(known.summaries[0], summary_of_project(Project::demo(true)));
    // An unread slot looks like an empty one here; only the `unread` list tells them apart.
    EXPECT_EQ(known.summaries[2], std::nullopt);

    std::atomic<bool> stopping{true};
    learn_project_slot_summaries(project_slot_paths(), stopping);
    EXPECT_EQ(known_project_slot_summaries().unread.size(), 2u);

    stopping = false;
    SummaryProgress progress;
    learn_project_slot_summaries(project_slot_paths(), stopping, &progress);
    // The progress counts every slot path, including those without a file.
    EXPECT_EQ(progress.files_done.load(), PROJECT_SLOT_COUNT);
    known = known_project_slot_summaries();
    // Slot 4 is no longer listed either: that its text gives no summary is now known too.
    EXPECT_TRUE(known.unread.empty());
    EXPECT_EQ(known.summaries, project_slot_summaries());
    EXPECT_EQ(known.summaries[2], (ProjectSlotSummary{"TWO", true}));

    touch(project_slot_path(2), R"({"name":"TWO AGAIN"})");
    EXPECT_EQ(known_project_slot_summaries().unread, (std::vector<std::size_t>{2}));
}

TEST_F(Files, FailedWritesKeepTheOldFile) {
    const fs::path file = project_slot_path(0);
    ASSERT_TRUE(save_project_file(file, Project::create()));
    const std::string old = read_file(file);
    // The demo project needs more than 4096 bytes, so the save breaks off part of the way.
    const Status st = with_small_file_limit([&] { return save_project_file(file, Project::demo(true)); });
    EXPECT_EQ(st.error(), "File too large");
    EXPECT_EQ(read_file(file), old);
    // One entry in the folder means the failed save left no partial file beside the old one.
    EXPECT_EQ(std::distance(fs::directory_iterator(projects_dir()), fs::directory_iterator()), 1);

    // A folder that cannot be created: nothing is written.
    touch(root_ / "blocked", "x");
    // `blocked` is a regular file, so no folder can be created below it.
    EXPECT_EQ(save_preset(root_ / "blocked" / "presets", 0, Preset{}).error(), "Not a directory (os error 20)");
    EXPECT_EQ(read_file(root_ / "blocked"), "x");

    ASSERT_TRUE(Settings{}.save());
    Settings changed;
    // The long port name pushes the settings text past the limit of 4096 bytes.
    changed.midi_in = std::string(8000, 'x');
    EXPECT_FALSE(with_small_file_limit([&] { return changed.save(); }));
    EXPECT_EQ(Settings::load(), Settings{});
}

TEST_F(Files, PresetAndKitBanks) {
    Preset p = Preset::from_track(Project::create(), 0, "BASS");
    ASSERT_TRUE(save_preset(presets_dir(), 256, p));
    // Presets have 256 slots to a bank, so 256 is the first of bank B and 2047 = 7 * 256 + 255 the
    // last of bank H.
    EXPECT_TRUE(exists_entry(presets_dir() / "B001.json"));
    EXPECT_TRUE(*load_preset(presets_dir(), 256) == p);
    // No tags, slices or protection: exactly five keys, sample null.
    const std::string compact = p.to_json_compact();
    EXPECT_TRUE(compact.starts_with(R"({"name":"BASS","version":3,"machine":"Oneshot","values":[60,)")) << compact;
    EXPECT_TRUE(compact.ends_with(R"(],"sample":null})"));
    p.tags = {"LOW"};
    p.protected_ = true;
    EXPECT_TRUE(p.to_json_compact().ends_with(R"("sample":null,"tags":["LOW"],"protected":true})"));

    ASSERT_TRUE(save_preset(presets_dir(), 2047, p));
    EXPECT_EQ(list_library_slots(presets_dir(), PRESET_SLOTS_PER_BANK), (std::vector<std::size_t>{256, 2047}));
    const auto labels = preset_bank_labels(std::string("ANYWHERE"), 0, 8);
    ASSERT_EQ(labels.size(), 9u);
    // The given text comes first, so bank B stands at index 2. Its 255 is the number of free
    // slots: one of 256 is taken, as in bank H.
    EXPECT_EQ(labels[0], "ANYWHERE");
    EXPECT_EQ(labels[2], "BANK B (255)");
    EXPECT_EQ(labels[8], "BANK H (255)");
    ASSERT_TRUE(delete_preset(presets_dir(), 2047));
    EXPECT_EQ(delete_preset(presets_dir(), 2047).error(), "No such file or directory (os error 2)");
    EXPECT_EQ(load_preset(presets_dir(), 3).error(), "No such file or directory (os error 2)");
    touch(presets_dir() / "A004.json", R"({"name":"OLD","machine":"Grid"})");
    // Column 31 is the closing brace. The text has no version either, but the error names
    // `values`.
    EXPECT_EQ(load_preset(presets_dir(), 3).error(), "missing field `values` at line 1 column 31");

    Kit kit = Kit::from_project(Project::demo(true), "DEMO");
    ASSERT_TRUE(save_kit(kits_dir(), 1023, kit));
    // Kits have 128 slots to a bank: 1023 = 7 * 128 + 127, the last of bank H.
    EXPECT_TRUE(exists_entry(kits_dir() / "H128.json"));
    const Result<Kit> back = load_kit(kits_dir(), 1023);
    ASSERT_TRUE(back) << back.error();
    EXPECT_TRUE(*back == kit);
    const std::string text = read_file(kits_dir() / "H128.json");
    // A kit without protection or slices leaves these keys out of its text.
    EXPECT_EQ(text.find("\"protected\""), std::string::npos);
    EXPECT_EQ(text.find("\"slices\""), std::string::npos);
    ASSERT_TRUE(delete_kit(kits_dir(), 1023));
    EXPECT_TRUE(list_library_slots(kits_dir(), KIT_SLOTS_PER_BANK).empty());
}

TEST_F(Files, SettingsLoadSave) {
    EXPECT_EQ(Settings::load(), Settings::defaults());  // no file
    const Settings def;
    EXPECT_EQ(def.routing_masks(), 0xFFFFF1FFFFFull);
    EXPECT_EQ(def.track_ch[15], 16);

    struct Case {
        const char* text;
        Settings expected;
    };
    Settings led0;
    led0.led = 0;
    // A list is read by position: 1, 2 and 3 go to the first three fields, and the rest keep their
    // defaults.
    Settings three;
    three.main_trk = 1;
    three.main_oth = 2;
    three.fx_trk = 3;
    Settings unknown;
    unknown.led = 7;  // taken as read, not clamped
    // One bad value discards the whole text: with led at -1, the valid backlight of false is lost
    // as well. Unknown keys are skipped, but a repeated known key, a wrong type or a list of 15
    // channels gives the defaults.
    const Case cases[] = {
        {"{}", def},
        {R"({"led":0})", led0},
        {R"({"zz":[1,{"x":null}],"led":7,"other":"x"})", unknown},
        {"[1,2,3]", three},
        {R"({"midi_in":"a","midi_in":"b"})", def},
        {R"({"led":256,"backlight":false})", def},
        {R"({"backlight":false,"led":-1})", def},
        {R"({"backlight":1})", def},
        {R"({"backlight":false,"track_ch":[1,2,3,4,5,6,7,8,9,10,11,12,13,14,15]})", def},
        {R"({"midi_in":null})", def},
        {"not json", def},
    };
    for (const Case& c : cases) {
        touch(settings_path(), c.text);
        EXPECT_EQ(Settings::load(), c.expected) << c.text;
    }

    Settings s;
    // Quotes, a backslash and a non-ASCII letter have to survive escaping and reading back.
    s.midi_in = "Port \"1\" \\ A";
    s.usb_dev_out = "Speakers \xC3\xA9";
    s.track_ch[3] = 0;
    s.clock_send = true;
    fs::remove_all(settings_dir());
    ASSERT_TRUE(s.save());  // creates the data folder
    EXPECT_EQ(settings_path(), root_ / "Quillbeat" / "settings.json");
    EXPECT_EQ(Settings::load(), s);
    // Of the send options only clock_send was switched on, which gives the lowest bit.
    EXPECT_EQ(s.midi_send_flags(), 1u);
}

}  // namespace
}  // namespace quill
