// The +Rivur listing: which entries show, their names, order and paths.
#include "samples_ui/samples_fixture.hpp"

namespace quill::samples_test {
namespace {

// A +Rivur with the cases of the listing rules in it.
class Listing : public SamplesTest {
protected:
    void SetUp() override {
        const fs::path d = drive();
        // The root and Zeta each hold a "kits", so the tests can tell whether hiding depends on
        // depth. 4294967296 is 2^32: a number cut to 32 bits would read as 0 and sort ahead of
        // 2-B.
        for (const char* f : {"FACTORY/Set/Sub", "FACTORY/Set/Deep", "kits", "presets", "2-B", "10-A", "Zeta/kits",
                              "+3-C", "beats.wav", "4294967296-X"})
            fs::create_directories(d / f);
        fs::create_directory_symlink(d / "Zeta", d / "linked");
        for (const char* f : {"Kick.WAV", "loop.Flac", "b.wav", "A.aiff", "c.mp3", "FACTORY/Top.wav",
                              "FACTORY/Set/Sub/One.wav", "FACTORY/Set/Sub/Two.ogg"})
            write_test_wav(d / f);
        // None of these may become a row: ".wav" has nothing before its ending, and "x.wav.bak"
        // and "kits.wav.txt" carry .wav only in the middle.
        for (const char* f : {"notes.txt", ".wav", "x.wav.bak", "noext", "kits.wav.txt"}) write_junk(d / f);
        write_junk(d / "caf\xE9.wav");  // Latin-1, not UTF-8
    }
};

TEST_F(Listing, RootListsFactoryFirstThenFoldersByNumberThenFilesByName) {
    open_drive();
    // Numbered folders sort by value (2, 3, 10), where a text sort would put 10 before 2; the
    // other names ignore case, so b follows A. The directory beats.wav keeps its ending, while
    // files drop theirs.
    EXPECT_EQ(row_texts(), (std::vector<std::string>{
                               "[FACTORY]", "[2-B]", "[+3-C]", "[10-A]", "[4294967296-X]", "[beats.wav]",
                               "[incoming]", "[linked]", "[Zeta]", "A", "b", "c", "caf\xEF\xBF\xBD", "Kick", "loop"}));
    EXPECT_TRUE(fs::is_directory(drive() / "incoming"));
    const auto& factory = std::get<sample_row::Folder>(browser().rows[0]);
    EXPECT_TRUE(factory.protected_);
    EXPECT_FALSE(std::get<sample_row::Folder>(browser().rows[1]).protected_);
    EXPECT_EQ(path_of("Kick"), (drive() / "Kick.WAV").native());
    // The name that is not UTF-8 shows U+FFFD; its path is the file's own bytes.
    EXPECT_EQ(path_of("caf\xEF\xBF\xBD"), (drive() / "caf\xE9.wav").native());
}

TEST_F(Listing, LibraryFolderNamesAreHiddenOnlyAtTheRoot) {
    open_drive({"Zeta"});
    EXPECT_EQ(row_texts(), (std::vector<std::string>{"[kits]"}));
    // The link lists Zeta's content too, and nothing goes through it further.
    open_drive({"linked"});
    EXPECT_EQ(row_texts(), (std::vector<std::string>{"[kits]"}));
}

TEST_F(Listing, InsideFactoryEveryRowIsProtectedAndFilesAreReferences) {
    open_drive({"FACTORY"});
    EXPECT_EQ(row_texts(), (std::vector<std::string>{"[Set]", "Top"}));
    EXPECT_TRUE(std::get<sample_row::Folder>(browser().rows[0]).protected_);
    // A factory path is relative to FACTORY and has no extension, unlike the full native path of a
    // file elsewhere.
    EXPECT_EQ(path_of("Top"), "factory:Top");

    open_drive({"FACTORY", "Set"});
    // std::get throws on a row of another type, so this also proves that Set lists folders only.
    for (const SampleRow& row : browser().rows) EXPECT_TRUE(std::get<sample_row::Folder>(row).protected_);
    open_drive({"FACTORY", "Set", "Sub"});
    EXPECT_EQ(row_texts(), (std::vector<std::string>{"One", "Two"}));
    EXPECT_EQ(path_of("One"), "factory:Set/Sub/One");
    EXPECT_EQ(path_of("Two"), "factory:Set/Sub/Two");
    // The reference finds the installed file.
    EXPECT_TRUE(app().sample_for_path("factory:Set/Sub/One"));
}

TEST_F(Listing, AFolderThatIsGoneListsNothingAndTheCursorIsPulledBack) {
    open_drive({"10-A"});
    browser().list_cursor = 7;
    browser().refresh();
    EXPECT_TRUE(browser().rows.empty());
    EXPECT_EQ(browser().list_cursor, 0u);

    open_drive();
    // The cursor lands on the last row, 14 of 15 here; the empty list above has no last row, so it
    // gives 0.
    browser().list_cursor = 500;
    browser().refresh();
    EXPECT_EQ(browser().list_cursor, browser().rows.size() - 1);

    open_drive({"no such folder"});
    EXPECT_TRUE(browser().rows.empty());
}

TEST(SampleSlotLabel, BanksOf127) {
    // Slot 0 is the extra A000. From 1 on, the bank is (slot - 1) / 127 and the number (slot - 1)
    // % 127 + 1: 128 gives 1 and 1, B001; 1016 gives 7 and 127, H127.
    const std::vector<std::pair<std::uint64_t, std::string>> cases{
        {0, "A000"}, {1, "A001"}, {127, "A127"}, {128, "B001"}, {255, "C001"}, {1016, "H127"}};
    for (const auto& [slot, label] : cases) EXPECT_EQ(sample_slot_label(slot), label) << slot;
}

}  // namespace
}  // namespace quill::samples_test
