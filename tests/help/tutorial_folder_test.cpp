// The tutorial set compiled into the program, the tutorial folder written from
// it, opening the help with the desktop's opener, and --help-html.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <regex>
#include <set>
#include <string>
#include <thread>

#include <sys/stat.h>

#include "help/help_folder.hpp"
#include "help/help_page.hpp"
#include "help/key_check.hpp"
#include "help/tutorial_files.hpp"
#include "series/series_project.hpp"
#include "support/run_program.hpp"
#include "support/temp_dir.hpp"

namespace quill {
namespace {

namespace fs = std::filesystem;
using test_support::read_whole_file;

// Copies the bytes into a string of their own, so the regular-expression iterators in the tests
// below have a named string to point into while they run.
std::string file_text(const TutorialFile& f) { return std::string(f.bytes); }

// Searches in list order for an exact match, so the path must use forward slashes and include its
// folder, as "tut01/episode.js" does. Gives null for a path the set does not carry. The pointer is
// used after the call, so tutorial_files() must refer to storage that outlives the loop.
const TutorialFile* find_file(std::string_view path) {
    for (const TutorialFile& f : tutorial_files())
        if (f.path == path) return &f;
    return nullptr;
}

TEST(TutorialSet, IsTheCommittedFolderInItsOrder) {
    const auto files = tutorial_files();
    // The least the set may hold is 20 files: four at the front, then an episode.js and an
    // index.html for each of eight tutorials. This is an ASSERT because the next lines index the
    // list without a further check.
    ASSERT_GE(files.size(), 4u + 8u * 2u);
    EXPECT_EQ(files[0].path, "index.html");
    EXPECT_EQ(files[1].path, "shared/deck-base.js");
    EXPECT_EQ(files[2].path, "shared/deck.css");
    EXPECT_EQ(files[3].path, "shared/deck.js");
    // Per tutorial: its pictures, then episode.js, then index.html.
    std::size_t i = 4;
    for (int n = 1; n <= 8; ++n) {
        // A fixed "tut0" in front of the number holds for one digit only; a tenth tutorial would
        // come out as tut010.
        const std::string dir = "tut0" + std::to_string(n) + "/";
        while (i < files.size() && files[i].path.starts_with(dir + "assets/")) ++i;
        // After the pictures, i stands on episode.js and i + 1 on index.html. Both must exist
        // before they are indexed, so a list that ends early stops the test here.
        ASSERT_LT(i + 1, files.size());
        EXPECT_EQ(files[i].path, dir + "episode.js");
        EXPECT_EQ(files[i + 1].path, dir + "index.html");
        i += 2;
    }
    // Nothing may follow the last tutorial. A picture out of its place would also leave i short of
    // the end.
    EXPECT_EQ(i, files.size());

    // Byte for byte the folder of the sources, with no file missing or extra.
    std::set<std::string> on_disk;
    // Paths are taken relative to the source folder and with forward slashes, the form the carried
    // paths have; otherwise the two sets could not be compared.
    for (const auto& e : fs::recursive_directory_iterator(QUILL_TUTORIAL_SOURCE))
        if (e.is_regular_file()) on_disk.insert(fs::relative(e.path(), QUILL_TUTORIAL_SOURCE).generic_string());
    std::set<std::string> carried;
    for (const TutorialFile& f : files) {
        carried.insert(std::string(f.path));
        EXPECT_EQ(read_whole_file(fs::path(QUILL_TUTORIAL_SOURCE) / f.path), file_text(f)) << f.path;
    }
    // The loop above starts from the carried files and so cannot notice one that exists only on
    // disk. Comparing the sets finds a difference on either side.
    EXPECT_EQ(carried, on_disk);

    // regex_match must cover the whole text, so the stamp is exactly 16 lower-case hexadecimal
    // digits, with no line break after them.
    EXPECT_TRUE(std::regex_match(std::string(TUTORIAL_STAMP), std::regex("[0-9a-f]{16}")));
}

TEST(TutorialSet, PagesAreTitledAndLoadTheirFilesInOrder) {
    const std::string index = file_text(*find_file("index.html"));
    EXPECT_NE(index.find("<title>Quillbeat · Beginner tutorials</title>"), std::string::npos);
    for (int n = 1; n <= 8; ++n) {
        const std::string dir = "tut0" + std::to_string(n);
        EXPECT_NE(index.find("href=\"" + dir + "/index.html\""), std::string::npos) << dir;
        const TutorialFile* page = find_file(dir + "/index.html");
        ASSERT_NE(page, nullptr);
        const std::string html = file_text(*page);
        // The titles are counted from 0 and the tutorials from 1, so tutorial 1 takes
        // TUTORIAL_TITLES[0].
        EXPECT_NE(html.find("<title>Tutorial " + std::to_string(n) + " · " + std::string(TUTORIAL_TITLES[n - 1]) +
                            "</title>"),
                  std::string::npos)
            << dir;
        const std::size_t css = html.find("href=\"../shared/deck.css\"");
        const std::size_t base = html.find("src=\"../shared/deck-base.js\"");
        const std::size_t episode = html.find("src=\"episode.js\"");
        const std::size_t deck = html.find("src=\"../shared/deck.js\"");
        EXPECT_NE(css, std::string::npos);
        // npos is the largest size_t, so a missing file would look like one that comes last. base
        // and deck are tested for it; a missing episode.js fails by itself, since npos cannot be
        // less than deck. The place of the style sheet among the scripts is left open.
        EXPECT_TRUE(base != std::string::npos && base < episode && episode < deck && deck != std::string::npos)
            << dir;
    }
}

// Every picture an episode names is in its assets, with a text for those who
// cannot see it, and every picture there is named and is a WebP file; the
// episode's texts give the default PC keys.
TEST(TutorialSet, EpisodesNameTheirPicturesAndTheRightKeys) {
    // The raw strings need the delimiter "re" because the patterns contain a closing bracket
    // followed by a quote, which would end a plain raw string.
    const std::regex picture(R"re("picture":\s*"([^"]+)")re");
    // The alt text must come directly after the picture and must not be empty; with another key
    // between the two, the picture counts as undescribed.
    const std::regex described(R"re("picture":\s*"[^"]+",\s*"alt":\s*"[^"]+")re");
    // Takes a whole double-quoted string, stepping over escaped characters: "a\"b" is one match,
    // not two. Group 1 is the body with its escapes still in place.
    const std::regex text(R"re("((?:[^"\\]|\\.)*)")re");
    std::size_t checked = 0;
    for (int n = 1; n <= 8; ++n) {
        const std::string dir = "tut0" + std::to_string(n) + "/";
        const std::string js = file_text(*find_file(dir + "episode.js"));
        std::set<std::string> named;
        for (std::sregex_iterator m(js.begin(), js.end(), picture), end; m != end; ++m)
            named.insert(dir + "assets/" + (*m)[1].str());
        EXPECT_FALSE(named.empty()) << dir;
        // Each described picture is also matched by the plain pattern, so equal counts mean that
        // none lacks its text. Five pictures with four texts would give 4 against 5.
        EXPECT_EQ(std::distance(std::sregex_iterator(js.begin(), js.end(), described), std::sregex_iterator()),
                  std::distance(std::sregex_iterator(js.begin(), js.end(), picture), std::sregex_iterator()))
            << dir << ": a picture without its alt text";
        std::set<std::string> present;
        for (const TutorialFile& f : tutorial_files()) {
            if (!f.path.starts_with(dir + "assets/")) continue;
            present.insert(std::string(f.path));
            // A WebP file is a RIFF container: "RIFF", four bytes of size, then "WEBP" at offset
            // 8. The size is tested first, because substr throws when its start lies beyond the
            // end.
            EXPECT_TRUE(f.bytes.size() > 12 && f.bytes.starts_with("RIFF") && f.bytes.substr(8, 4) == "WEBP")
                << f.path;
        }
        EXPECT_EQ(named, present) << dir;
        for (std::sregex_iterator m(js.begin(), js.end(), text), end; m != end; ++m)
            checked += check_pc_keys(dir, (*m)[1].str());
    }
    // Guards against a test that passes because it looked at nothing, for instance when the string
    // pattern stops matching the episodes.
    EXPECT_GT(checked, 50u);
}

// A data folder of the test's own (APPDATA) and a PATH whose first folder holds
// a fake xdg-open that writes its arguments down.
class HelpFolder : public test_support::TempDirTest {
protected:
    // The base class comes first because the paths below are built on dir_. The old values are
    // saved before the variables are set, or TearDown would put back the test's own values.
    void SetUp() override {
        TempDirTest::SetUp();
        save("APPDATA", old_appdata_);
        save("PATH", old_path_);
        ::setenv("APPDATA", (dir_ / "appdata").c_str(), 1);
        bin_ = dir_ / "bin";
        fs::create_directories(bin_);
        // Each call adds one line with the number of arguments, a colon and the first argument, so
        // a path split at a space would show as a count above 1. The stream is a temporary and
        // closes at the end of the statement, so the script is complete before it is run.
        std::ofstream(bin_ / "xdg-open") << "#!/bin/sh\necho \"$#:$1\" >> \"" << (dir_ / "opened.txt").string()
                                         << "\"\n";
        // A file written by a stream is not executable; without this the script could not be
        // started as a program.
        fs::permissions(bin_ / "xdg-open", fs::perms::owner_all);
        ::setenv("PATH", (bin_.string() + ":" + old_path_.value_or("/usr/bin:/bin")).c_str(), 1);
        folder_ = dir_ / "appdata" / "Quillbeat" / "tutorial";
    }
    void TearDown() override {
        restore("APPDATA", old_appdata_);
        restore("PATH", old_path_);
        TempDirTest::TearDown();
    }
    // Copies the value, since the pointer from getenv may not survive a later setenv. A variable
    // that is not set leaves the optional empty, which tells restore to unset it rather than make
    // it an empty text.
    static void save(const char* name, std::optional<std::string>& into) {
        if (const char* v = std::getenv(name)) into = v;
    }
    static void restore(const char* name, const std::optional<std::string>& value) {
        if (value) ::setenv(name, value->c_str(), 1);
        else ::unsetenv(name);
    }
    // The lines the fake opener wrote, waiting up to 10 s for `lines` of them.
    std::string opened(std::size_t lines) {
        std::string text;
        // Polls because the opener may still be running when open_help_page returns: 1000 rounds
        // of 10 ms. When the time is up, the text so far is returned, so a missing line fails the
        // caller's comparison instead of hanging the test.
        for (int i = 0; i < 1000; ++i) {
            text = read_whole_file(dir_ / "opened.txt");
            if (static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n')) >= lines) break;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return text;
    }

    std::optional<std::string> old_appdata_, old_path_;
    fs::path bin_, folder_;
};

TEST_F(HelpFolder, FirstOpenWritesEverythingLaterOnesOnlyTheOpener) {
    ASSERT_TRUE(open_help_page()) << "first";
    for (const TutorialFile& f : tutorial_files()) EXPECT_EQ(read_whole_file(folder_ / f.path), file_text(f));
    EXPECT_EQ(read_whole_file(folder_ / ".stamp"), TUTORIAL_STAMP);
    EXPECT_EQ(read_whole_file(folder_ / "help.html"), build_help_page());
    EXPECT_EQ(read_whole_file(folder_ / "help-open.html"),
              "<!doctype html><meta charset=\"utf-8\"><title>Quillbeat Help</title><meta http-equiv=\"refresh\" "
              "content=\"0; url=help.html\"><script>location.replace('help.html')</script>");
    // The opener gets exactly one argument, the path of the small redirecting page and not that of
    // help.html.
    EXPECT_EQ(opened(1), "1:" + (folder_ / "help-open.html").string() + "\n");

    // With the stamp in place nothing but the opener is written: a changed
    // tutorial file stays as it is.
    std::ofstream(folder_ / "tut01/episode.js") << "changed";
    // Removed so that finding it again below proves the second call wrote it.
    fs::remove(folder_ / "help-open.html");
    const auto long_ago = fs::file_time_type::clock::now() - std::chrono::hours(24);
    // A write time a day back makes a rewrite of help.html visible even on a file system with
    // coarse time stamps.
    fs::last_write_time(folder_ / "help.html", long_ago);
    ASSERT_TRUE(open_help_page(std::size_t{4}));
    EXPECT_EQ(read_whole_file(folder_ / "tut01/episode.js"), "changed");
    EXPECT_EQ(fs::last_write_time(folder_ / "help.html"), long_ago);
    // The argument counts sections from 0 and the page's anchors count from 1, so 4 leads to #s5.
    EXPECT_NE(read_whole_file(folder_ / "help-open.html").find("url=help.html#s5"), std::string::npos);
    // Called only to wait until the second opener has written its line; the text is not compared.
    opened(2);

    // A stamp with a line break after it still matches.
    std::ofstream(folder_ / ".stamp") << TUTORIAL_STAMP << "\n";
    ASSERT_TRUE(prepare_help_folder());
    EXPECT_EQ(read_whole_file(folder_ / "tut01/episode.js"), "changed");

    // Without index.html the folder is written again, the changed file too.
    fs::remove(folder_ / "index.html");
    // The stamp still matches here, so it is the missing index.html alone that brings the rebuild.
    ASSERT_TRUE(prepare_help_folder());
    EXPECT_EQ(read_whole_file(folder_ / "index.html"), file_text(*find_file("index.html")));
    EXPECT_EQ(read_whole_file(folder_ / "tut01/episode.js"), file_text(*find_file("tut01/episode.js")));
    EXPECT_EQ(read_whole_file(folder_ / ".stamp"), TUTORIAL_STAMP);
}

TEST_F(HelpFolder, FailuresNameWhatCouldNotBeWrittenAndTheNextCallRebuilds) {
    // A file where the tutorial folder should be.
    fs::create_directories(folder_.parent_path());
    std::ofstream(folder_) << "in the way";
    Result<fs::path> r = prepare_help_folder();
    ASSERT_FALSE(r);
    // Only the start of the message is fixed; what follows the colon is left open, here and in the
    // checks below.
    EXPECT_TRUE(r.error().starts_with("Cannot make " + folder_.string() + ": ")) << r.error();
    fs::remove(folder_);

    // A folder where a tutorial file should be: the files before it stay.
    fs::create_directories(folder_ / "shared/deck.css");
    r = prepare_help_folder();
    ASSERT_FALSE(r);
    EXPECT_TRUE(r.error().starts_with("Cannot write " + (folder_ / "shared/deck.css").string() + ": ")) << r.error();
    // Files are written in the order of the set, where deck-base.js comes just before deck.css.
    // The stamp comes after them, so a folder left half written has none and the next call does
    // not take it for complete.
    EXPECT_TRUE(fs::exists(folder_ / "shared/deck-base.js"));
    EXPECT_FALSE(fs::exists(folder_ / ".stamp"));
    fs::remove(folder_ / "shared/deck.css");

    // A folder where the stamp should be.
    fs::create_directories(folder_ / ".stamp");
    r = prepare_help_folder();
    ASSERT_FALSE(r);
    EXPECT_TRUE(r.error().starts_with("Cannot write the stamp: ")) << r.error();
    // help.html is already in place when the stamp fails, which fixes the order: the page first,
    // the stamp last.
    EXPECT_EQ(read_whole_file(folder_ / "help.html"), build_help_page());
    fs::remove(folder_ / ".stamp");

    ASSERT_TRUE(prepare_help_folder());
    EXPECT_EQ(read_whole_file(folder_ / ".stamp"), TUTORIAL_STAMP);
}

// PATH is cut down to the test's own folder before the fake is removed; with the old folders still
// in it, a real xdg-open could be found and started.
TEST_F(HelpFolder, NoOpenerOnThePathIsReported) {
    ::setenv("PATH", bin_.c_str(), 1);
    fs::remove(bin_ / "xdg-open");
    const auto st = open_help_page();
    ASSERT_FALSE(st);
    EXPECT_EQ(st.error(), "Cannot open " + (folder_ / "help-open.html").string() + " (error 2)");
    // The page is written before the opener is looked for, so it is there to open by hand even
    // after the error.
    EXPECT_TRUE(fs::exists(folder_ / "help-open.html"));
}

using HelpHtmlOption = test_support::TempDirTest;

TEST_F(HelpHtmlOption, WritesThePageOrExitsWithTheError) {
    const auto out = dir_ / "out.html";
    // Old content shows that the option replaces an existing file; anything left of it would break
    // the starts_with or ends_with check below.
    std::ofstream(out) << "old";
    auto r = test_support::run_program(QUILLBEAT_PROGRAM, {"--help-html", out.string()}, dir_ / "appdata", dir_,
                                       dir_ / "err.txt");
    EXPECT_EQ(r.exit_code, 0) << r.err;
    // The program's data folder is its own, so only the page's frame is compared.
    const std::string page = read_whole_file(out);
    EXPECT_TRUE(page.starts_with("<!doctype html>\n<html lang=\"en\"><head><meta charset=\"utf-8\"><title>Quillbeat "
                                 "Help · version 0.2.11</title><style>"));
    EXPECT_TRUE(page.ends_with("</main>\n</body></html>\n"));
    EXPECT_NE(page.find("<h1 id=\"s37\">37. Change the PC keys</h1>"), std::string::npos);

    // The parent folder does not exist, so the program has to report the failure on its error
    // output and in its exit code, without making the folder.
    r = test_support::run_program(QUILLBEAT_PROGRAM, {"--help-html", "/nonexistent/dir/x.html"}, dir_ / "appdata",
                                  dir_, dir_ / "err.txt");
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_TRUE(r.err.starts_with("Cannot write /nonexistent/dir/x.html: ")) << r.err;
}

}  // namespace
}  // namespace quill
