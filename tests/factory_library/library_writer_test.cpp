// Writing the library: the same bytes every time, the build's copy current,
// a stamp that follows the files, a clean replacement and the listing page.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>

#include "factory_library/built_library.hpp"
#include "factory_library/library_samples.hpp"
#include "factory_library/library_stamp.hpp"
#include "factory_library/library_writer.hpp"
#include "factory_library/samples_page.hpp"
#include "support/temp_dir.hpp"

namespace quill {
namespace {

namespace fs = std::filesystem;
using test_support::read_whole_file;

// Every file below `dir`, by its path relative to `dir`, with its bytes.
std::map<fs::path, std::string> tree_of(const fs::path& dir) {
    // Relative paths make trees under different roots comparable, and two equal maps mean the same
    // file names with the same bytes. Folders are not recorded.
    std::map<fs::path, std::string> files;
    for (const auto& entry : fs::recursive_directory_iterator(dir))
        if (entry.is_regular_file()) files[fs::relative(entry.path(), dir)] = read_whole_file(entry.path());
    return files;
}

using LibraryWriter = test_support::TempDirTest;

TEST_F(LibraryWriter, TwoRunsAreByteIdenticalAndMatchTheBuiltLibrary) {
    const auto first = write_sample_library(dir_ / "a");
    ASSERT_TRUE(first) << first.error();
    const auto second = write_sample_library(dir_ / "b");
    ASSERT_TRUE(second) << second.error();
    EXPECT_EQ(first->stamp, second->stamp);

    const auto a = tree_of(dir_ / "a");
    EXPECT_EQ(a.size(), LIBRARY_SAMPLES.size() + 2);  // the samples, the stamp and the page
    // Compared inside EXPECT_TRUE, so a mismatch does not print the bytes of whole WAV files.
    EXPECT_TRUE(a == tree_of(dir_ / "b"));
    // The library the build put beside the program is the one the code makes now.
    EXPECT_TRUE(a == tree_of(test::built_library_dir()));
}

TEST_F(LibraryWriter, StampFollowsTheBytesOfEveryFile) {
    const auto report = write_sample_library(dir_);
    ASSERT_TRUE(report) << report.error();
    const fs::path factory = dir_ / FACTORY_FOLDER;
    EXPECT_EQ(read_whole_file(factory / LIBRARY_STAMP_FILE), report->stamp);
    // Worked out again from the folder, to show that the stored stamp, the reported one and the
    // files agree.
    const auto stamp = library_stamp(factory);
    ASSERT_TRUE(stamp) << stamp.error();
    EXPECT_EQ(*stamp, report->stamp);

    // One changed byte deep inside the last file gives another stamp; putting
    // it back gives the first one again.
    const fs::path file = library_sample_file(factory, LIBRARY_SAMPLES.back().path);
    // Pins the last entry of LIBRARY_SAMPLES and the mapping from library path to file: folders
    // stay and ".wav" is added. Appending a sample to the list means changing this line.
    EXPECT_EQ(file, factory / "fx" / "noise" / "noise-burst.wav");
    std::string bytes = read_whole_file(file);
    // Keeps size() - 500 from wrapping below zero and puts the changed byte at least 501 bytes
    // into the file.
    ASSERT_GT(bytes.size(), 1000u);
    const std::string original = bytes;
    // Flipping one bit always changes the byte and keeps the length, so the content alone has to
    // move the stamp.
    bytes[bytes.size() - 500] ^= 0x01;
    // The temporary stream closes at the end of the statement, so the bytes are written out before
    // library_stamp reads them.
    std::ofstream(file, std::ios::binary | std::ios::trunc) << bytes;
    const auto changed = library_stamp(factory);
    ASSERT_TRUE(changed);
    // The stamp file still holds the old text here, so a new value can only come from the sample
    // itself.
    EXPECT_NE(*changed, report->stamp);
    std::ofstream(file, std::ios::binary | std::ios::trunc) << original;
    EXPECT_EQ(*library_stamp(factory), report->stamp);

    fs::remove(file);
    const auto missing = library_stamp(factory);
    ASSERT_FALSE(missing);
    // rfind from position 0 tests for a prefix: the message must begin with the path of the file
    // that is gone.
    EXPECT_EQ(missing.error().rfind(file.string() + ": ", 0), 0u) << missing.error();
}

TEST_F(LibraryWriter, ReplacesAnOlderLibraryWhole) {
    const fs::path stale = dir_ / FACTORY_FOLDER / "drums" / "old-kick.wav";
    fs::create_directories(stale.parent_path());
    std::ofstream(stale) << "old";
    // Lies beside the factory folder and not in it, so it must survive: only that folder is
    // replaced.
    std::ofstream(dir_ / "keep.txt") << "not ours";

    const auto report = write_sample_library(dir_);
    ASSERT_TRUE(report) << report.error();
    EXPECT_FALSE(fs::exists(stale));
    EXPECT_FALSE(fs::exists(dir_ / "FACTORY.new"));
    EXPECT_FALSE(fs::exists(dir_ / "FACTORY.old"));
    EXPECT_TRUE(fs::exists(dir_ / "keep.txt"));
    // One more than the samples, for the stamp; the page lies outside this folder, so it is not
    // counted as it is in the two-run test.
    EXPECT_EQ(tree_of(dir_ / FACTORY_FOLDER).size(), LIBRARY_SAMPLES.size() + 1);
}

TEST_F(LibraryWriter, UnwritableFolderIsAnError) {
    // A plain file stands where a parent folder is needed. That fails for every user, whereas
    // permission bits would not stop root.
    std::ofstream(dir_ / "file") << "x";
    const auto report = write_sample_library(dir_ / "file" / "library");
    ASSERT_FALSE(report);
    EXPECT_NE(report.error().find((dir_ / "file").string()), std::string::npos) << report.error();
}

TEST(SamplesPage, ListsEverySampleWithItsReferenceAndNothingExternal) {
    const std::string page = read_whole_file(test::built_library_dir() / LIBRARY_PAGE_FILE);
    for (const LibrarySample& sample : LIBRARY_SAMPLES) {
        // The closing tag is part of the search, so a path that merely begins with this one does
        // not count as a match.
        EXPECT_NE(page.find("<code>factory:" + std::string(sample.path) + "</code>"), std::string::npos)
            << sample.path;
        EXPECT_NE(page.find(html_escape(sample.description)), std::string::npos) << sample.path;
    }
    std::size_t rows = 0;
    for (std::size_t at = page.find("<tr><td>"); at != std::string::npos; at = page.find("<tr><td>", at + 1)) ++rows;
    // The loop above shows that no sample is missing; the equal count shows that there are no
    // extra or doubled rows.
    EXPECT_EQ(rows, LIBRARY_SAMPLES.size());
    const std::string stamp = read_whole_file(test::built_factory_dir() / LIBRARY_STAMP_FILE);
    // The last character is left off because the stamp text ends its line, as "v1\n" does below.
    EXPECT_NE(page.find(stamp.substr(0, stamp.size() - 1)), std::string::npos);
    for (const char* outside : {"<script", "src=", "href=", "http:", "https:", "@import", "url("})
        EXPECT_EQ(page.find(outside), std::string::npos) << outside;

    // Rows come in path order; text is escaped.
    const SamplesPageRow rows_in[] = {{"B", "z/b", "<b> & \"c\"", 1.0, false}, {"A", "a/a", "it's", 0.5, true}};
    const std::string made = samples_page_html(rows_in, "v1\n");
    // The rows were passed in with z/b first, so this order can only come from sorting.
    EXPECT_LT(made.find("factory:a/a"), made.find("factory:z/b"));
    // Also shows that text is escaped just once: a second pass would turn "&lt;" into "&amp;lt;".
    EXPECT_NE(made.find("&lt;b&gt; &amp; &quot;c&quot;"), std::string::npos);
    EXPECT_NE(made.find("it&#39;s"), std::string::npos);
    EXPECT_NE(made.find("<td class=\"num\">0.50 s</td><td>stereo</td>"), std::string::npos);
}

}  // namespace
}  // namespace quill
