// The storage file: texts by key in one JSON object, read once, written whole
// through a temporary file.
#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <string>

#include <sys/resource.h>

#include "session/storage_file.hpp"
#include "support/file_size_limit.hpp"
#include "support/temp_dir.hpp"

namespace quill {
namespace {

namespace fs = std::filesystem;

// Exercises StorageFile on real files in a temporary folder: keys set in memory and written out,
// files loaded back whole or damaged, and writes that fail. The fixture only names the path and
// plants raw bytes there; the tests then go through load, get, write and set_aside and compare the
// bytes left on disk. The path lies in a "data" subfolder that the fixture does not make in
// advance, so a test that starts with write() also covers creating it.
class StorageFileTest : public test_support::TempDirTest {
protected:
    fs::path file() const { return dir_ / "data" / "storage.json"; }
    // Makes the folder first, because an ofstream does not create missing directories. Binary mode
    // keeps planted bytes exact, and the unnamed stream closes at the end of the statement, so the
    // text is on disk before the next load.
    void put(const std::string& text) const {
        fs::create_directories(file().parent_path());
        std::ofstream(file(), std::ios::binary) << text;
    }
};

TEST_F(StorageFileTest, WritesEveryKeyAndReadsThemBack) {
    StorageFile storage(file());
    EXPECT_FALSE(storage.get("session"));
    storage.set("session", "(project:(name:\"A \\\"B\\\"\"),path:None,track:0,page:Trig)");
    storage.set("tooltips", "true");
    storage.set("mouse_focus", "false");
    storage.set("tooltips", "false");  // replaces
    storage.set("gone", "x");
    storage.remove("gone");
    ASSERT_TRUE(storage.write()) << "the data folder is created when missing";

    // The keys come out sorted by name, not in the order they were set. The session value is
    // escaped twice: its own \" becomes \\\" in the file, since JSON escapes the backslash and the
    // quote separately. No newline follows the closing brace.
    EXPECT_EQ(test_support::read_whole_file(file()),
              "{\n"
              "  \"mouse_focus\": \"false\",\n"
              "  \"session\": \"(project:(name:\\\"A \\\\\\\"B\\\\\\\"\\\"),path:None,track:0,page:Trig)\",\n"
              "  \"tooltips\": \"false\"\n"
              "}");
    const StorageFile loaded = StorageFile::load(file());
    EXPECT_EQ(loaded.get("session"), storage.get("session"));
    EXPECT_EQ(loaded.get("tooltips"), std::optional<std::string_view>("false"));
    EXPECT_EQ(loaded.get("mouse_focus"), std::optional<std::string_view>("false"));
    EXPECT_FALSE(loaded.get("gone"));
}

TEST_F(StorageFileTest, MissingOrUnreadableFilesGiveAnEmptyStorage) {
    EXPECT_FALSE(StorageFile::load(file()).get("session")) << "missing";
    EXPECT_FALSE(StorageFile::load(file()).unread()) << "missing";
    // None of these gives a usable key: a string cut off before its closing quote is dropped, not
    // returned in part, and a value of another type is not turned into text. All count as damaged,
    // unlike the missing file above.
    for (const char* text : {"", "{\"session\": \"(pro", "not json", "[\"session\", \"x\"]",
                             "{\"session\": 5}", "{\"tooltips\": true}",
                             "{\"session\": \"\\uD800\"}", "\xEF\xBB\xBF{}"}) {
        put(text);
        const StorageFile storage = StorageFile::load(file());
        EXPECT_FALSE(storage.get("session")) << text;
        EXPECT_FALSE(storage.get("tooltips")) << text;
        // The path is kept even when nothing could be read, so a later write() still has its
        // target.
        EXPECT_EQ(storage.path(), file());
        EXPECT_EQ(storage.unread(), std::optional<std::string>("damaged")) << text;
    }
    put("{\"session\": \"x\"} trailing");
    EXPECT_EQ(StorageFile::load(file()).get("session"), std::optional<std::string_view>("x")) << "read up to the damage";
    put("{\"a\": \"1\", \"a\": \"2\"}");
    EXPECT_EQ(StorageFile::load(file()).get("a"), std::optional<std::string_view>("2")) << "the last of a repeated key";
}

// One damaged byte costs at most the key it stands in: the rest is read, and
// the damaged file is moved aside, whole, before the first write over it.
TEST_F(StorageFileTest, ADamagedFileGivesWhatCanBeReadAndIsKeptAside) {
    // The text holds a backslash followed by u00e9, not the letter é. In the file that backslash
    // is doubled, so the reader must give back the six characters unchanged and not decode them as
    // a JSON escape.
    const std::string session = "(project:(name:\"\\u00e9 X\"),path:None,track:3,page:Fx)";
    StorageFile good(file());
    good.set("session", session);
    good.set("tooltips", "false");
    good.set("window", "10 20 900 800");
    ASSERT_TRUE(good.write());
    const std::string whole = test_support::read_whole_file(file());
    // Uses EXPECT because ASSERT cannot return from a lambda that yields a value.
    const auto at = [&](std::string_view text) {
        const std::size_t pos = whole.find(text);
        EXPECT_NE(pos, std::string::npos) << text;
        return pos;
    };
    // Bytes are added and none replaced, so the undamaged session is still all there. That is why
    // the loop can expect the exact original text even when the stray byte falls inside it.
    const auto inserted = [&](std::size_t pos, std::string_view bytes) {
        return whole.substr(0, pos) + std::string(bytes) + whole.substr(pos);
    };
    // In the last case the value is cut from its opening quote to the newline before the brace,
    // leaving "window": 5. This works because "window" sorts last, so its value is the one that
    // ends there.
    struct Case {
        const char* name;
        std::string bytes;
        bool window;  // the "window" key survives
    } cases[] = {
        {"a stray byte between two keys", inserted(at("\n  \"tooltips\""), "x"), true},
        {"a stray control byte in the session", inserted(at("track:3"), "\x01"), true},
        {"a byte-order mark", "\xEF\xBB\xBF" + whole, true},
        {"a byte that is not UTF-8 in the session", inserted(at("X\\\")"), "\xFF"), true},
        {"a byte that is not UTF-8 between keys", inserted(at("\n  \"window\""), "\xC3"), true},
        {"a number for a text", whole.substr(0, at("\"10 20")) + "5" + whole.substr(at("\n}")), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Clears the file set aside by the previous case; otherwise the name without a number
        // would be taken and the expected path below would not match.
        fs::remove_all(file().parent_path());
        put(c.bytes);
        StorageFile storage = StorageFile::load(file());
        EXPECT_EQ(storage.unread(), std::optional<std::string>("damaged"));
        EXPECT_EQ(storage.get("session"), std::optional<std::string_view>(session));
        EXPECT_EQ(storage.get("tooltips"), std::optional<std::string_view>("false"));
        EXPECT_EQ(storage.get("window").has_value(), c.window);

        ASSERT_TRUE(storage.write());
        const fs::path aside = file().string() + ".unreadable";
        EXPECT_EQ(storage.set_aside(), std::optional<fs::path>(aside));
        EXPECT_EQ(test_support::read_whole_file(aside), c.bytes) << "kept as it was";
        const StorageFile again = StorageFile::load(file());
        EXPECT_FALSE(again.unread()) << "the new file reads whole";
        EXPECT_EQ(again.get("session"), std::optional<std::string_view>(session));
        // A second write from the same object finds the good file in place. It must not move that
        // one aside, or the copy of the damaged bytes would be lost.
        ASSERT_TRUE(storage.write());
        EXPECT_EQ(test_support::read_whole_file(aside), c.bytes) << "moved once, never written over";
    }
    // A name already taken is never written over.
    put("{\"session\": 5}");
    StorageFile storage = StorageFile::load(file());
    ASSERT_TRUE(storage.write());
    // The loop clears the folder only at the start of a pass, so the last case's ".unreadable"
    // file is still here and the next name gets "-2".
    EXPECT_EQ(storage.set_aside(), std::optional<fs::path>(file().string() + ".unreadable-2"));
    EXPECT_EQ(test_support::read_whole_file(file().string() + ".unreadable-2"), "{\"session\": 5}");
    // A file that reads whole is written over as before.
    StorageFile readable = StorageFile::load(file());
    EXPECT_FALSE(readable.unread());
    ASSERT_TRUE(readable.write());
    EXPECT_FALSE(fs::exists(file().string() + ".unreadable-3"));
}

TEST_F(StorageFileTest, AFailedWriteLeavesTheOldFileWhole) {
    StorageFile old(file());
    old.set("session", "old");
    ASSERT_TRUE(old.write());
    const std::string before = test_support::read_whole_file(file());

    // The write fails half way (a file size limit binds root as well).
    StorageFile storage = StorageFile::load(file());
    // 65536 characters against a limit of 4096 bytes, so the write cannot finish.
    storage.set("session", std::string(64 * 1024, 'n'));
    Status st;
    {
        // The inner block ends the limit's lifetime before the checks and the later file writes,
        // while the status is declared outside so that it outlives the block.
        test_support::FileSizeLimit limit(4096);
        ASSERT_TRUE(limit.ok());
        st = storage.write();
    }
    EXPECT_FALSE(st);
    EXPECT_EQ(test_support::read_whole_file(file()), before);
    EXPECT_EQ(storage.get("session")->size(), 64u * 1024) << "the keys stay in memory";

    // A data folder that cannot be made: a file stands in its place.
    StorageFile elsewhere(dir_ / "plain" / "storage.json");
    put("x");
    std::ofstream(dir_ / "plain") << "a file";
    // "plain" is an ordinary file, so no folder of that name can be made to hold storage.json.
    EXPECT_FALSE(elsewhere.write());
}

}  // namespace
}  // namespace quill
