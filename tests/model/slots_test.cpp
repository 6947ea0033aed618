/*
 * Pins the mapping between slot numbers and file names for projects and for the preset and kit
 * libraries, in both directions, together with free-slot checks, folder listings and the ordering
 * of names that start with a number. Slots count from 0 while the numbers in file names count from
 * 1. Parsing accepts more spellings than formatting produces, such as a plus sign, so two files
 * can stand for one slot. Some functions parse the names they find and others look only for the
 * one formatted name, and the expected values differ accordingly.
 */
#include "model/folders.hpp"
#include "model/library_slots.hpp"
#include "model/name_order.hpp"
#include "model/project_slots.hpp"

#include "model/data_folder_fixture.hpp"

#include <algorithm>
#include <vector>

namespace quill {
namespace {

namespace fs = std::filesystem;

class ProjectSlots : public testing::DataFolderTest {};

TEST_F(ProjectSlots, PathsRoundTripThroughTheSlotOfAPath) {
    const fs::path projects = root_ / "Quillbeat" / "drive" / "projects";
    EXPECT_EQ(project_slot_path(0), projects / "001.quillbeat.json");
    EXPECT_EQ(project_slot_path(127), projects / "128.quillbeat.json");
    // Three digits are the minimum width, not a limit. Formatting does no range check either: 999
    // is past the last project slot, and parsing stops at 128.
    EXPECT_EQ(project_slot_file_name(999), "1000.quillbeat.json");
    for (std::size_t slot = 0; slot < PROJECT_SLOT_COUNT; ++slot) {
        EXPECT_EQ(project_slot_of_path(project_slot_path(slot)), slot);
    }
}

TEST_F(ProjectSlots, SlotOfPathReadsOnlySlotNamesInTheProjectsFolder) {
    const std::string dir = (root_ / "Quillbeat" / "drive" / "projects").string();
    struct Case {
        std::string path;
        std::optional<std::size_t> slot;
    };
    // The number is read by value, so the amount of padding does not matter and one leading plus
    // is accepted, but it has to lie between 1 and 128 and use up the whole stem.
    // 18446744073709551617 is 2^64 + 1: with unchecked 64-bit overflow it would wrap to 1 and pass
    // for slot 0.
    const Case cases[] = {
        {dir + "/001.quillbeat.json", 0},
        {dir + "/1.quillbeat.json", 0},
        {dir + "/0001.quillbeat.json", 0},
        {dir + "/+1.quillbeat.json", 0},
        {dir + "/128.quillbeat.json", 127},
        {dir + "//./042.quillbeat.json", 41},  // doubled separator and "." parts
        {dir + "/042.quillbeat.json/", 41},    // trailing separator
        {dir + "/000.quillbeat.json", std::nullopt},
        {dir + "/0.quillbeat.json", std::nullopt},
        {dir + "/129.quillbeat.json", std::nullopt},
        {dir + "/12a.quillbeat.json", std::nullopt},
        {dir + "/-1.quillbeat.json", std::nullopt},
        {dir + "/+.quillbeat.json", std::nullopt},
        {dir + "/++1.quillbeat.json", std::nullopt},
        {dir + "/ 1.quillbeat.json", std::nullopt},
        {dir + "/.quillbeat.json", std::nullopt},
        {dir + "/001.QUILLBEAT.JSON", std::nullopt},
        {dir + "/001.quillbeat.json.bak", std::nullopt},
        {dir + "/18446744073709551617.quillbeat.json", std::nullopt},  // beyond 64 bits
        {dir + "/sub/001.quillbeat.json", std::nullopt},
        {dir + "/../projects/001.quillbeat.json", std::nullopt},  // compared as written
        {root_.string() + "/001.quillbeat.json", std::nullopt},
        {root_.string() + "/QUILLBEAT/drive/projects/001.quillbeat.json", std::nullopt},  // case matters
        {"001.quillbeat.json", std::nullopt},
        {"/", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(project_slot_of_path(c.path), c.slot) << c.path;
}

TEST_F(ProjectSlots, ProjectsDirOverrideMovesPathsAndRecognition) {
    const fs::path old_path = project_slot_path(4);
    // The override replaces the whole projects folder, so slot 4 gets another path and its old
    // one, though well formed, no longer names a slot.
    set_env("QUILL_PROJECTS_DIR", (root_ / "mine").string() + "/");
    EXPECT_EQ(project_slot_path(4), root_ / "mine/" / "005.quillbeat.json");
    EXPECT_EQ(project_slot_of_path(root_ / "mine" / "005.quillbeat.json"), 4u);
    EXPECT_EQ(project_slot_of_path(old_path), std::nullopt);

    // Empty: the working folder; a bare slot name is a slot, "./name" is not the same path.
    set_env("QUILL_PROJECTS_DIR", "");
    EXPECT_EQ(project_slot_path(0), fs::path("001.quillbeat.json"));
    EXPECT_EQ(project_slot_of_path("001.quillbeat.json"), 0u);
    EXPECT_EQ(project_slot_of_path("./001.quillbeat.json"), std::nullopt);

    // With "." as the folder, the leading "./" matches the override itself, and a doubled
    // separator after it changes nothing.
    set_env("QUILL_PROJECTS_DIR", ".");
    EXPECT_EQ(project_slot_of_path("./001.quillbeat.json"), 0u);
    EXPECT_EQ(project_slot_of_path(".//001.quillbeat.json"), 0u);
}

TEST_F(ProjectSlots, SlotIsFreeOnlyWhenNothingExistsAtItsPath) {
    EXPECT_TRUE(project_slot_is_free(0));  // no projects folder at all
    touch(project_slot_path(0), "not json at all");
    EXPECT_FALSE(project_slot_is_free(0));  // an unreadable project still holds the slot
    // A dangling link holds the slot too, so the check has to look at the entry itself instead of
    // following it.
    fs::create_symlink(root_ / "nowhere", project_slot_path(1));
    EXPECT_FALSE(project_slot_is_free(1));
    fs::create_directory(project_slot_path(2));
    EXPECT_FALSE(project_slot_is_free(2));
    // "+4" parses to slot 3, but the check asks only for the path that project_slot_path builds,
    // so the slot still counts as free.
    touch(project_slot_path(3).parent_path() / "+4.quillbeat.json");  // another name for slot 3
    EXPECT_TRUE(project_slot_is_free(3));
    EXPECT_TRUE(project_slot_is_free(127));
}

TEST(LibrarySlots, LabelsAndFileNames) {
    struct Case {
        std::size_t slot;
        const char* preset;
        const char* kit;
    };
    // Presets have 256 slots to a bank and kits 128, over banks A to H. Preset slot 1023 is bank
    // 1023 / 256 = 3, so D, and number 1023 - 768 + 1 = 256. Past the last bank the letter stays H
    // while the number goes on repeating: preset slot 2048 is H001 again.
    const Case cases[] = {
        {0, "A001", "A001"},    {127, "A128", "A128"}, {128, "A129", "B001"}, {255, "A256", "B128"},
        {256, "B001", "C001"},  {1023, "D256", "H128"}, {1024, "E001", "H001"},  // kits past the end stay in H
        {2047, "H256", "H128"}, {2048, "H001", "H001"}, {2303, "H256", "H128"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(preset_slot_label(c.slot), c.preset) << c.slot;
        EXPECT_EQ(kit_slot_label(c.slot), c.kit) << c.slot;
    }
    EXPECT_EQ(preset_slot_path("/lib", 256), fs::path("/lib/B001.json"));
    EXPECT_EQ(kit_slot_path("/lib", 1023), fs::path("/lib/H128.json"));
}

TEST(LibrarySlots, SlotOfName) {
    struct Case {
        const char* name;
        std::optional<std::size_t> preset, kit;
    };
    // A name is a letter from A to H and exactly three characters that read as a number from 1 to
    // the bank size, which is why "A+01" passes and "A1" does not. H128 is 7 x 256 + 127 = 1919
    // for presets and 7 x 128 + 127 = 1023 for kits. The literal with \xff is split because the 0
    // and 1 after it would otherwise be taken as further hex digits.
    const Case cases[] = {
        {"A001.json", 0, 0},
        {"A+01.json", 0, 0},
        {"A256.json", 255, std::nullopt},
        {"A129.json", 128, std::nullopt},
        {"B001.json", 256, 128},
        {"H128.json", 1919, 1023},
        {"H256.json", 2047, std::nullopt},
        {"a01.json", std::nullopt, std::nullopt},
        {"a001.json", std::nullopt, std::nullopt},
        {"A1.json", std::nullopt, std::nullopt},
        {"A000.json", std::nullopt, std::nullopt},
        {"A+00.json", std::nullopt, std::nullopt},
        {"A257.json", std::nullopt, std::nullopt},
        {"I001.json", std::nullopt, std::nullopt},
        {"A-01.json", std::nullopt, std::nullopt},
        {"A++1.json", std::nullopt, std::nullopt},
        {"A 01.json", std::nullopt, std::nullopt},
        {"A001.JSON", std::nullopt, std::nullopt},
        {"A001.json.bak", std::nullopt, std::nullopt},
        {"A\xff" "01.json", std::nullopt, std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(library_slot_of_name(c.name, PRESET_SLOTS_PER_BANK), c.preset) << c.name;
        EXPECT_EQ(library_slot_of_name(c.name, KIT_SLOTS_PER_BANK), c.kit) << c.name;
    }
}

class LibraryListing : public testing::DataFolderTest {};

TEST_F(LibraryListing, UsedMeansTheSlotFileExists) {
    const fs::path dir = root_ / "lib";
    EXPECT_TRUE(list_library_slots(dir, PRESET_SLOTS_PER_BANK).empty());  // missing folder

    for (const char* name : {"B001.json", "A001.json", "A+01.json", "A129.json", "a01.json", "A1.json", "A000.json",
                             "A257.json", "I001.json", "A001.json.bak", "notes.txt"}) {
        touch(dir / name);
    }
    touch(dir / "H128.json", "\x01 not a record");  // unreadable content still uses the slot
    fs::create_directory(dir / "C002.json");        // the kind of entry is not looked at
    fs::create_symlink(root_ / "nowhere", dir / "D003.json");

    // A001 and A+01 both parse to slot 0, which is therefore listed twice: the result is in order
    // but keeps duplicates. C002 is 2 x 256 + 1 = 513, and the dangling D003 counts as 3 x 256 + 2
    // = 770.
    EXPECT_EQ(list_library_slots(dir, PRESET_SLOTS_PER_BANK),
              (std::vector<std::size_t>{0, 0, 128, 256, 513, 770, 1919}));
    // A kit bank ends at 128, so A129 drops out, and the 128 in this list comes from B001.
    EXPECT_EQ(list_library_slots(dir, KIT_SLOTS_PER_BANK),
              (std::vector<std::size_t>{0, 0, 128, 257, 386, 1023}));
}

TEST_F(LibraryListing, PresetBankLabelsCountFreeSlots) {
    const std::vector<std::string> empty = preset_bank_labels(std::nullopt, 0, LIBRARY_BANK_COUNT);
    EXPECT_EQ(empty, (std::vector<std::string>{"BANK A (256)", "BANK B (256)", "BANK C (256)", "BANK D (256)",
                                               "BANK E (256)", "BANK F (256)", "BANK G (256)", "BANK H (256)"}));

    touch(presets_dir() / "A001.json");
    touch(presets_dir() / "A+02.json");  // not the file name of A002
    touch(presets_dir() / "A256.json");
    touch(presets_dir() / "H256.json");
    // A link counts where it leads to something; a folder of a slot's name counts.
    fs::create_symlink(root_ / "nowhere", presets_dir() / "A003.json");
    fs::create_symlink(presets_dir() / "A001.json", presets_dir() / "A004.json");
    fs::create_directories(presets_dir() / "A005.json");
    // A001, A004, A005 and A256 are in use, so 256 - 4 = 252 slots are free. The dangling A003 is
    // not counted here, although list_library_slots reports such a link as used.
    EXPECT_EQ(preset_bank_labels(std::string("ANYWHERE"), 0, 2),
              (std::vector<std::string>{"ANYWHERE", "BANK A (252)", "BANK B (256)"}));
    // The bank range is half open: 7 to 8 is bank H alone, and 3 to 3 gives no bank, leaving just
    // the extra first label.
    EXPECT_EQ(preset_bank_labels(std::nullopt, 7, 8), (std::vector<std::string>{"BANK H (255)"}));
    EXPECT_EQ(preset_bank_labels(std::string("X"), 3, 3), (std::vector<std::string>{"X"}));
}

TEST(NameOrder, NumberedNamesFirstThenBytes) {
    // The plus is read as part of the number, so "+3-Clap" belongs between 2 and 10, whereas "-x"
    // has nothing before its dash and goes with the unnumbered names.
    std::vector<std::string> names = {"bass", "Bass",  "10-Hat", "2-Snare", "01-Kick", "+3-Clap",
                                      "2",    "02-a",  "-x",     "4294967296-Big", "4294967295-Max"};
    std::sort(names.begin(), names.end(), [](const auto& a, const auto& b) { return name_number_less(a, b); });
    // Equal numbers fall back to bytes ("02-a" < "2" < "2-Snare"); an empty or
    // overflowing prefix counts as the largest number, like 4294967295 itself.
    EXPECT_EQ(names, (std::vector<std::string>{"01-Kick", "02-a", "2", "2-Snare", "+3-Clap", "10-Hat", "-x",
                                               "4294967295-Max", "4294967296-Big", "Bass", "bass"}));
    // std::sort requires that no element is less than itself; a comparison returning true here
    // would make the sort above undefined.
    EXPECT_FALSE(name_number_less("Bass", "Bass"));
}

}  // namespace
}  // namespace quill
