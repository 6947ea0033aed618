// Name entry: the editing keys, the random name, and YES and NO for a
// recorded take and for the samples browser's targets.
#include "model/folders.hpp"
#include "params/counts.hpp"
#include "samples_ui/samples_fixture.hpp"
#include "support/file_size_limit.hpp"

namespace quill::samples_test {
namespace {

// The Func steps are keys sent with the FUNC flag set; FuncPress and FuncRelease stand for FUNC
// itself going down and up, which is what opens and enters a pick from the character grid.
enum class Step { Up, Down, Left, Right, FuncUp, FuncDown, FuncLeft, FuncRight, FuncYes, FuncNo, FuncPress, FuncRelease };

struct EditCase {
    const char* name;
    std::u32string text;
    // Index into text; a value equal to its length is the fresh place behind the last character.
    std::uint64_t cursor;
    std::vector<Step> steps;
    std::u32string result;
    std::uint64_t result_cursor;
};

void apply(App& app, Step s) {
    switch (s) {
    case Step::Up: app.naming_key(PanelKind::Up, false); return;
    case Step::Down: app.naming_key(PanelKind::Down, false); return;
    case Step::Left: app.naming_key(PanelKind::Left, false); return;
    case Step::Right: app.naming_key(PanelKind::Right, false); return;
    case Step::FuncUp: app.naming_key(PanelKind::Up, true); return;
    case Step::FuncDown: app.naming_key(PanelKind::Down, true); return;
    case Step::FuncLeft: app.naming_key(PanelKind::Left, true); return;
    case Step::FuncRight: app.naming_key(PanelKind::Right, true); return;
    case Step::FuncYes: app.naming_key(PanelKind::Yes, true); return;
    case Step::FuncNo: app.naming_key(PanelKind::No, true); return;
    // FUNC itself does not go through naming_key: pressing it puts the grid on the character under
    // the cursor, and releasing it writes the picked character, if one was picked, into the
    // buffer.
    case Step::FuncPress: naming_char_cell(app.name_buffer); return;
    case Step::FuncRelease: naming_enter_picked(app.name_buffer); return;
    }
}

using Naming = SamplesTest;

TEST_F(Naming, EditingKeys) {
    using S = Step;
    const std::u32string fifteen = U"ABCDEFGHIJKLMNO";
    // The characters form a ring with the space next to A: UP from the space gives A, DOWN from it
    // gives =. The grid shows the same order in rows of 15, so A to O is the first row and the
    // space is the last cell of the last row. That is why LEFT from A gives O, and RIGHT from the
    // space gives ~, the first cell of that row. UP and DOWN change the character without moving
    // the cursor, and a text holds at most 15 characters.
    const std::vector<EditCase> cases{
        {"UP on an empty text writes A; RIGHT; UP appends A", U"", 0, {S::Up, S::Right, S::Up}, U"AA", 1},
        {"DOWN on a fresh place gives =", U"", 0, {S::Down}, U"=", 0},
        {"UP on Z gives Å, UP on a space gives A", U"Z ", 0, {S::Up, S::Right, S::Up}, U"ÅA", 1},
        {"DOWN on A wraps to the space", U"A", 0, {S::Down}, U" ", 0},
        {"a character outside the set steps as the space", U"a", 0, {S::Up}, U"A", 0},
        {"RIGHT stops behind the last character", U"AB", 0, {S::Right, S::Right, S::Right}, U"AB", 2},
        {"LEFT stops at 0", U"AB", 1, {S::Left, S::Left}, U"AB", 0},
        {"15 characters: the cursor stops at 14", fifteen, 13, {S::Right, S::Right}, fifteen, 14},
        {"15 characters: UP changes the 15th", fifteen, 14, {S::Up}, U"ABCDEFGHIJKLMNP", 14},
        {"15 characters: FUNC + YES inserts nothing", fifteen, 3, {S::FuncYes}, fifteen, 3},
        {"FUNC + YES inserts a space at the cursor", U"AB", 1, {S::FuncYes}, U"A B", 1},
        {"FUNC + YES at the end appends a space", U"AB", 2, {S::FuncYes}, U"AB ", 2},
        {"FUNC + NO removes the character under the cursor", U"ABC", 1, {S::FuncNo}, U"AC", 1},
        {"FUNC + NO at the end removes nothing", U"ABC", 3, {S::FuncNo}, U"ABC", 3},
        {"FUNC + NO on the last character pulls the cursor in", U"ABC", 2, {S::FuncNo}, U"AB", 2},
        {"FUNC pressed and released changes nothing", U"ABC", 1, {S::FuncPress, S::FuncRelease}, U"ABC", 1},
        {"FUNC + RIGHT three times from A writes D", U"xAy", 1,
         {S::FuncPress, S::FuncRight, S::FuncRight, S::FuncRight, S::FuncRelease}, U"xDy", 1},
        {"FUNC + LEFT from A wraps to O", U"A", 0, {S::FuncPress, S::FuncLeft, S::FuncRelease}, U"O", 0},
        {"FUNC + UP from A wraps to the last row", U"A", 0, {S::FuncPress, S::FuncUp, S::FuncRelease}, U"~", 0},
        {"FUNC + DOWN from the space wraps to the first row", U"AB", 2,
         {S::FuncPress, S::FuncDown, S::FuncRelease}, U"ABO", 2},
        {"a picked character is appended at the end", U"A", 1, {S::FuncPress, S::FuncRight, S::FuncRelease},
         U"A~", 1},
        {"FUNC on a character outside the set starts at the space", U"é", 0,
         {S::FuncPress, S::FuncLeft, S::FuncRelease}, U"=", 0},
        {"the picked character is entered once", U"AB", 0,
         {S::FuncPress, S::FuncRight, S::FuncRelease, S::Right, S::FuncRelease}, U"BB", 1},
    };
    NameBuffer& b = app().name_buffer;
    for (const EditCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The cases share the app's one buffer, so it is reset first; a grid position or pick left
        // by one case would otherwise reach the next.
        b = NameBuffer{};
        b.chars.assign(c.text.begin(), c.text.end());
        b.cursor = c.cursor;
        for (const Step s : c.steps) apply(app(), s);
        EXPECT_EQ(std::u32string(b.chars.begin(), b.chars.end()), c.result);
        EXPECT_EQ(b.cursor, c.result_cursor);
        // No case may end with a pick still pending, or a later release of FUNC would write it
        // again.
        EXPECT_FALSE(b.grid_picked);
    }
}

TEST_F(Naming, TheGridCellOfEachCharacter) {
    // Finding each character at its own index also proves that the set has no duplicates, since a
    // repeated character could match only one of its places.
    for (std::size_t i = 0; i < NAME_CHARS.size(); ++i) EXPECT_EQ(name_char_index(NAME_CHARS[i]), i);
    for (const char32_t c : {U'a', U'é', U'\0', U'ÿ', U'€', U'/'}) EXPECT_EQ(name_char_index(c), NAME_SPACE_INDEX);
    NameBuffer& b = app().name_buffer;
    // Ñ has index 34, and with 15 columns 34 = 2 * 15 + 4, so row 2 and column 4. Moving the grid
    // to the character also drops an earlier pick.
    b.chars = {U'Ñ'};
    b.grid_picked = true;
    naming_char_cell(b);
    EXPECT_EQ(b.grid_row, 2u);
    EXPECT_EQ(b.grid_col, 4u);
    EXPECT_FALSE(b.grid_picked);
}

TEST_F(Naming, SettingsMakesARandomNameFromTheWallClock) {
    NameBuffer& b = app().name_buffer;
    const auto typed = [&] { return std::u32string(b.chars.begin(), b.chars.end()); };
    // The old text, cursor and grid position are set to values that show what the key touches:
    // text and cursor are replaced, the grid stays where it was.
    b.chars = {U'X', U'Y'};
    b.cursor = 2;
    b.grid_row = 2;
    b.grid_col = 7;
    rig_.clock().set_wall_ns(1'700'000'000'123'456'789);
    app().naming_key(PanelKind::Settings, false);
    EXPECT_EQ(typed(), U"BAFINO");
    EXPECT_EQ(b.cursor, 0u);
    EXPECT_EQ(b.grid_row, 2u);
    EXPECT_EQ(b.grid_col, 7u);

    // A clock before the epoch must still give a well-formed name, and the key works the same with
    // FUNC held.
    rig_.clock().set_wall_ns(-5);
    app().naming_key(PanelKind::Settings, true);
    EXPECT_EQ(typed(), U"BOLA");

    const std::u32string consonants = U"BDFGKLMNPRSTVZ";
    const std::u32string vowels = U"AEIOU";
    std::set<std::size_t> lengths;
    // The sweep tries 26 fixed times, so its result is the same on each run. Consonants stand at
    // even places and vowels at odd ones, which makes the lengths even; the set below demands that
    // 4, 6 and 8 each turn up.
    for (std::int64_t ns = 1; ns < 200'000'000'000; ns += 7'777'777'777) {
        const std::u32string name = random_name(static_cast<std::uint64_t>(ns));
        lengths.insert(name.size());
        for (std::size_t i = 0; i < name.size(); ++i)
            EXPECT_NE((i % 2 == 0 ? consonants : vowels).find(name[i]), std::u32string::npos) << ns;
    }
    EXPECT_EQ(lengths, (std::set<std::size_t>{4, 6, 8}));
}

// A take of `frames` frames at `rate`, marked from frame 10 to the end.
void give_take(App& app, std::size_t frames, std::int32_t rate, bool stereo) {
    SamplerView view;
    // Both channels are filled whatever `stereo` says, so a mono take differs only by its flag.
    view.take = std::make_shared<const SampleData>(
        SampleData{std::vector<float>(frames, 0.5f), std::vector<float>(frames, -0.5f), "RECORDING"});
    view.start = 10;
    // The end is exclusive: 2410 frames marked from 10 leave 2400 to save. `frames` has to be
    // above 10 for the marked range to hold anything.
    view.end = frames;
    view.sample_rate = rate;
    view.stereo = stereo;
    app.sampler_view = std::move(view);
}

std::uint16_t wav_channels(const fs::path& file) {
    const std::string bytes = test_support::read_whole_file(file);
    // Byte 22 is the low byte of the channel count in a plain WAV header, enough for counts below
    // 256. A file too short to have it gives 0, which no test expects. The cast to unsigned char
    // keeps a high byte from turning negative.
    return bytes.size() < 24 ? 0 : static_cast<std::uint16_t>(static_cast<unsigned char>(bytes[22]));
}

TEST_F(Naming, ATakeSavedAsBoomFillsTheFirstFreeSlotAndShowsAssign) {
    // Slot 1 is taken by its reference alone, even with no sample data, so the first free slot is
    // 2.
    app().set_pool_sample(1, SampleRef{"one", "/one.wav"}, nullptr);
    browser().dest_bank = 4;  // the browser's bank does not apply
    give_take(app(), 2410, 24000, true);
    open_naming(app(), name_target::SampleName{}, "REC001");
    type_name(U"BOOM");
    app().naming_key(PanelKind::Yes, false);
    const fs::path file = recorded_dir() / "BOOM.wav";
    EXPECT_EQ(status(), "Saved " + file.native());
    EXPECT_EQ(app().screen, Screen::Assign);
    EXPECT_EQ(wav_channels(file), 2u);
    EXPECT_EQ(slot_path(2), file.native());
    // Slots count from 1 and these arrays from 0, so slot 2 is at index 1.
    EXPECT_EQ(app().project.samples[1]->name, "BOOM");
    ASSERT_TRUE(app().sample_buffers[1]);
    EXPECT_EQ(app().sample_buffers[1]->name, "BOOM");
    EXPECT_EQ(app().sample_buffers[1]->left.size(), 4800u);  // 2400 frames at 24000 Hz, brought to 48000
    EXPECT_EQ(app().saved_sample_slot, std::optional<std::uint64_t>(2));
    EXPECT_FALSE(app().sampler_view);
    EXPECT_TRUE(app().dirty);

    // A mono take writes one channel.
    give_take(app(), 100, 48000, false);
    open_naming(app(), name_target::SampleName{}, "MONO");
    app().naming_key(PanelKind::Yes, false);
    EXPECT_EQ(wav_channels(recorded_dir() / "MONO.wav"), 1u);
    EXPECT_EQ(slot_path(3), (recorded_dir() / "MONO.wav").native());
}

TEST_F(Naming, ATakeThatCannotBeSavedKeepsTheNamingScreenAndTheTake) {
    // Without a take YES does nothing at all, not even for an empty name.
    open_naming(app(), name_target::SampleName{}, "   ");
    // Cleared so that the check below can tell "no message" from one left by an earlier step.
    rig_.app().set_status_message("");
    app().naming_key(PanelKind::Yes, false);
    EXPECT_EQ(status(), "");
    EXPECT_EQ(app().screen, Screen::Naming);

    // The name is still the three spaces from above; now that there is a take, YES gets as far as
    // checking it, and spaces alone count as empty.
    give_take(app(), 48000, 48000, true);
    app().naming_key(PanelKind::Yes, false);
    EXPECT_EQ(status(), "The name is empty");
    EXPECT_EQ(app().screen, Screen::Naming);

    write_test_wav(recorded_dir() / "KICK.wav");
    type_name(U"KICK");
    app().naming_key(PanelKind::Yes, false);
    EXPECT_EQ(status(), "KICK exists already in the +Rivur folder: change the name");
    EXPECT_EQ(app().screen, Screen::Naming);
    EXPECT_TRUE(app().sampler_view);

    type_name(U"FULL");
    {
        // The marked 47990 frames cannot fit in 4096 bytes, so the write fails part way. The block
        // ends the limit's life before the checks that follow.
        test_support::FileSizeLimit limit(4096);
        ASSERT_TRUE(limit.ok());
        app().naming_key(PanelKind::Yes, false);
    }
    EXPECT_TRUE(status().starts_with("Save failed: ")) << status();
    EXPECT_EQ(app().screen, Screen::Naming);
    EXPECT_TRUE(app().sampler_view);
    EXPECT_TRUE(app().project.samples.empty());
    std::vector<std::string> files;
    // Only the earlier KICK.wav may remain: a failed save must leave no partial FULL.wav or
    // temporary file behind.
    for (const auto& e : fs::directory_iterator(recorded_dir())) files.push_back(e.path().filename().native());
    EXPECT_EQ(files, std::vector<std::string>{"KICK.wav"});

    // NO goes back to TRIM with the take and the buffer.
    app().naming_key(PanelKind::No, false);
    EXPECT_EQ(app().screen, Screen::Trim);
    EXPECT_TRUE(app().sampler_view);
    EXPECT_EQ(naming_text(app().name_buffer), "FULL");
}

TEST_F(Naming, ATakeWithEverySlotFullIsStillWritten) {
    // References without buffers are enough to fill the slots.
    for (std::uint64_t s = 1; s <= MAX_SAMPLE_SLOT; ++s) app().project.set_sample(s, SampleRef{"x", "x"});
    give_take(app(), 100, 48000, false);
    open_naming(app(), name_target::SampleName{}, "LAST");
    app().naming_key(PanelKind::Yes, false);
    const fs::path file = recorded_dir() / "LAST.wav";
    EXPECT_EQ(status(), "Saved " + file.native() + ", but the 1016 sample slots are full");
    EXPECT_TRUE(fs::exists(file));
    // With no slot to assign, the screen returns to Sampling instead of Assign, and the take is
    // let go because its file is written.
    EXPECT_EQ(app().screen, Screen::Sampling);
    EXPECT_FALSE(app().sampler_view);
}

TEST_F(Naming, EmptyNamesAndNoForTheBrowsersTargets) {
    write_test_wav(drive() / "Keep" / "kick.wav");
    open_drive({"Keep"});
    const std::string kick = path_of("kick");
    // Both targets must refuse a blank name, tabs included, and keep the target so that the user
    // can go on typing. NO then puts the target back to SampleName.
    for (const NameTarget& target : {NameTarget(name_target::RenameFile{kick}), NameTarget(name_target::NewFolder{})}) {
        open_naming(app(), target, " \t ");
        app().naming_key(PanelKind::Yes, false);
        EXPECT_EQ(status(), "The name is empty");
        EXPECT_EQ(app().screen, Screen::Naming);
        EXPECT_EQ(app().name_target, target);

        app().naming_key(PanelKind::No, false);
        EXPECT_EQ(app().screen, Screen::Samples);
        EXPECT_EQ(app().name_target, NameTarget(name_target::SampleName{}));
    }
    // Neither the refused YES nor NO may have renamed the file or added a folder.
    EXPECT_TRUE(fs::exists(kick));
    EXPECT_EQ(row_texts(), std::vector<std::string>{"kick"});
}

TEST_F(Naming, OpeningTakesTheFirst15CharactersWithTheCursorAndGridAtZero) {
    // Leftovers of an earlier entry: opening resets the grid, unlike the Settings key, which keeps
    // it.
    app().name_buffer.grid_row = 3;
    app().name_buffer.grid_picked = true;
    open_naming(app(), name_target::NewFolder{}, "ABCDEFGHIJKLMNOPQRS");
    EXPECT_EQ(naming_text(app().name_buffer), "ABCDEFGHIJKLMNO");
    EXPECT_EQ(app().name_buffer.cursor, 0u);
    EXPECT_EQ(app().name_buffer.grid_row, 0u);
    EXPECT_FALSE(app().name_buffer.grid_picked);
    EXPECT_EQ(app().screen, Screen::Naming);
}

}  // namespace
}  // namespace quill::samples_test
