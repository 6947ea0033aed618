// Installing the library beside the program into the data folders: stamps,
// sizes, failures and an interrupted install completed at the next start.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "factory/refs/install_library.hpp"
#include "model/data_folder_fixture.hpp"

namespace quill {
namespace {

namespace fs = std::filesystem;

// Gives each test a program folder below root_ and the real install targets. No library exists
// until the test calls make_library, so the case without one needs no extra setup.
class InstallLibrary : public testing::DataFolderTest {
protected:
    void SetUp() override {
        // Must come first: the lines below build on root_, and the targets are expected to lie
        // inside this test's own data folder.
        DataFolderTest::SetUp();
        prog_ = root_ / "prog";
        lib_ = prog_ / "library";
        fs::create_directories(prog_);
        targets_ = LibraryTargets::current();
    }

    // A library of version `stamp`: FACTORY with two samples, the page, a tutorial.
    void make_library(const std::string& stamp) {
        // The stamp is also written into the sample contents, so a test can tell which version was
        // copied. The page and tutorial texts do not depend on it, so they keep their size from
        // one version to the next.
        touch(lib_ / "FACTORY" / ".stamp", stamp);
        touch(lib_ / "FACTORY" / "drums" / "kick.wav", "KICK " + stamp);
        touch(lib_ / "FACTORY" / "lead.wav", "LEAD " + stamp);
        touch(lib_ / "factory-samples.html", "<p>page</p>");
        touch(lib_ / "tutorial" / "index.html", "<p>tutorial</p>");
        touch(lib_ / "tutorial" / "img" / "a.png", "png");
    }

    // One call stands for one program start; calling it again in a test plays the next start.
    Status install() { return install_library_from(prog_, targets_); }

    fs::path prog_, lib_;
    LibraryTargets targets_;
};

TEST_F(InstallLibrary, TargetsAreTheDataFolders) {
    const fs::path data = root_ / "Quillbeat";
    EXPECT_EQ(targets_.factory, data / "drive" / "FACTORY");
    EXPECT_EQ(targets_.samples_page, data / "drive" / "factory-samples.html");
    EXPECT_EQ(targets_.tutorial, data / "tutorial");
}

TEST_F(InstallLibrary, NoLibraryMeansNothingToDo) {
    EXPECT_TRUE(install().ok());
    // A regular file in the library's place counts as no library. Both calls succeed, and not even
    // the data folder is created.
    touch(lib_, "a file, not a folder");
    EXPECT_TRUE(install().ok());
    EXPECT_FALSE(exists_entry(root_ / "Quillbeat"));
}

TEST_F(InstallLibrary, FirstStartCopiesEverything) {
    make_library("v1");
    ASSERT_TRUE(install().ok());
    EXPECT_EQ(read_file(targets_.factory / ".stamp"), "v1");
    EXPECT_EQ(read_file(targets_.factory / "drums" / "kick.wav"), "KICK v1");
    EXPECT_EQ(read_file(targets_.factory / "lead.wav"), "LEAD v1");
    EXPECT_EQ(read_file(targets_.samples_page), "<p>page</p>");
    EXPECT_EQ(read_file(targets_.tutorial / "index.html"), "<p>tutorial</p>");
    EXPECT_EQ(read_file(targets_.tutorial / "img" / "a.png"), "png");
}

// Only the stamp decides about FACTORY. A deleted sample, an added one and a changed source file
// all go unnoticed while both stamps read "v1".
TEST_F(InstallLibrary, EqualStampsLeaveTheInstalledLibraryAlone) {
    make_library("v1");
    ASSERT_TRUE(install().ok());
    fs::remove(targets_.factory / "lead.wav");
    touch(targets_.factory / "mine.wav", "user");
    // New content under an old stamp never reaches an installed library, so a changed library
    // needs a new stamp.
    touch(lib_ / "FACTORY" / "drums" / "kick.wav", "changed, same stamp");

    ASSERT_TRUE(install().ok());
    EXPECT_FALSE(exists_entry(targets_.factory / "lead.wav"));
    EXPECT_EQ(read_file(targets_.factory / "mine.wav"), "user");
    EXPECT_EQ(read_file(targets_.factory / "drums" / "kick.wav"), "KICK v1");
}

TEST_F(InstallLibrary, AnotherOrNoInstalledStampReplacesTheFolder) {
    // The change runs between two installs; stamp is what the installed folder must hold after the
    // second.
    struct Case {
        const char* what;
        // A plain function pointer is enough because the lambdas capture nothing; they get both
        // FACTORY locations through their arguments.
        void (*change)(const fs::path& lib, const fs::path& installed);
        const char* stamp;
    };
    const Case cases[] = {
        {"new version", [](const fs::path& lib, const fs::path&) { touch(lib / "FACTORY" / ".stamp", "v2"); }, "v2"},
        {"installed stamp gone", [](const fs::path&, const fs::path& inst) { fs::remove(inst / ".stamp"); }, "v1"},
        {"installed stamp is a folder",
         [](const fs::path&, const fs::path& inst) {
             fs::remove(inst / ".stamp");
             // A folder named .stamp cannot be read as a stamp, so it has to count as a missing
             // one and must not block the replacement.
             fs::create_directory(inst / ".stamp");
         },
         "v1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case starts from an empty data folder. The make_library call after it also puts the
        // source stamp back to "v1", which the first case changed to "v2".
        fs::remove_all(root_ / "Quillbeat");
        make_library("v1");
        ASSERT_TRUE(install().ok());
        // Two marks for the second install: the deleted sample must return and the added file must
        // vanish. Merging the new files into the old folder would satisfy only the first.
        fs::remove(targets_.factory / "lead.wav");
        touch(targets_.factory / "mine.wav", "user");

        c.change(lib_, targets_.factory);
        ASSERT_TRUE(install().ok());
        EXPECT_EQ(read_file(targets_.factory / ".stamp"), c.stamp);
        EXPECT_TRUE(exists_entry(targets_.factory / "lead.wav"));
        EXPECT_FALSE(exists_entry(targets_.factory / "mine.wav"));  // the folder is replaced whole
    }
}

// A missing source stamp is not an error: install still returns ok and skips only FACTORY.
TEST_F(InstallLibrary, FactoryWithoutStampIsNeverInstalled) {
    make_library("v1");
    fs::remove(lib_ / "FACTORY" / ".stamp");
    ASSERT_TRUE(install().ok());
    EXPECT_FALSE(exists_entry(targets_.factory));
    // The other parts still are.
    EXPECT_TRUE(exists_entry(targets_.samples_page));
    EXPECT_TRUE(exists_entry(targets_.tutorial / "index.html"));
}

// The page and the tutorial have no stamp; a file is copied when it is missing or its size
// differs. "<p>page</p>" and "<p>PAGE</p>" are both 11 bytes, so the edited page stays, while
// "<p>new page</p>" has 15 and replaces it.
TEST_F(InstallLibrary, PageAndTutorialFilesAreComparedBySize) {
    make_library("v1");
    ASSERT_TRUE(install().ok());
    touch(targets_.samples_page, "<p>PAGE</p>");              // same size, other content
    touch(targets_.tutorial / "index.html", "<p>TUTORIAL</p>");  // the user's change, same size
    touch(targets_.tutorial / "notes.txt", "mine");
    fs::remove(targets_.tutorial / "img" / "a.png");
    ASSERT_TRUE(install().ok());
    EXPECT_EQ(read_file(targets_.samples_page), "<p>PAGE</p>");
    EXPECT_EQ(read_file(targets_.tutorial / "index.html"), "<p>TUTORIAL</p>");
    EXPECT_EQ(read_file(targets_.tutorial / "notes.txt"), "mine");  // never deleted
    EXPECT_EQ(read_file(targets_.tutorial / "img" / "a.png"), "png");

    // Another size is another version: copied over.
    touch(lib_ / "factory-samples.html", "<p>new page</p>");
    // The size now differs from the installed file, so the user's edit from above is overwritten.
    touch(lib_ / "tutorial" / "index.html", "<p>new tutorial</p>");
    ASSERT_TRUE(install().ok());
    EXPECT_EQ(read_file(targets_.samples_page), "<p>new page</p>");
    EXPECT_EQ(read_file(targets_.tutorial / "index.html"), "<p>new tutorial</p>");
}

// A regular file where the +Rivur folder must be: also fails as root.
TEST_F(InstallLibrary, UnwritableRivurFailsBeforeTheLaterSteps) {
    make_library("v1");
    // FACTORY and the page both belong below drive, which cannot be a folder while this file
    // exists. The tutorial lies outside it and could still be written, so its absence shows that
    // the install stopped at the first error.
    touch(root_ / "Quillbeat" / "drive", "blocker");
    const Status st = install();
    ASSERT_FALSE(st.ok());
    EXPECT_FALSE(st.error().empty());
    EXPECT_FALSE(exists_entry(targets_.tutorial));  // the first failure ends the installation
}

// A source entry that cannot be read (a dangling link, unreadable even for root)
// stops the copy half-way: no stamp is installed, so the next start copies again.
TEST_F(InstallLibrary, InterruptedInstallIsCompletedAtTheNextStart) {
    make_library("v1");
    ASSERT_TRUE(install().ok());

    // Rewrites the library in place with a new stamp, so the next install has to replace the v1
    // folder.
    make_library("v2");
    for (int i = 0; i < 8; ++i) touch(lib_ / "FACTORY" / ("s" + std::to_string(i) + ".wav"), "s");
    // Several of them, so that the stamp is rarely listed before all of them.
    for (int i = 0; i < 8; ++i)
        fs::create_symlink(lib_ / "nowhere.wav", lib_ / "FACTORY" / ("broken" + std::to_string(i) + ".wav"));
    // Removed so that its absence after the failed install proves that the tutorial step was not
    // reached.
    fs::remove_all(targets_.tutorial);
    const Status failed = install();
    ASSERT_FALSE(failed.ok());
    // The v1 stamp must be gone as well. If it or the v2 stamp stayed beside a half-copied folder,
    // a later start could take that folder for a complete one.
    EXPECT_FALSE(exists_entry(targets_.factory / ".stamp"));
    EXPECT_FALSE(exists_entry(targets_.tutorial)) << "later steps are not done";

    // With the dangling links gone the copy can finish. The missing installed stamp is what makes
    // this start copy the folder again.
    for (int i = 0; i < 8; ++i) fs::remove(lib_ / "FACTORY" / ("broken" + std::to_string(i) + ".wav"));
    ASSERT_TRUE(install().ok());
    EXPECT_EQ(read_file(targets_.factory / ".stamp"), "v2");
    EXPECT_EQ(read_file(targets_.factory / "drums" / "kick.wav"), "KICK v2");
    for (int i = 0; i < 8; ++i) EXPECT_TRUE(exists_entry(targets_.factory / ("s" + std::to_string(i) + ".wav")));
}

}  // namespace
}  // namespace quill
