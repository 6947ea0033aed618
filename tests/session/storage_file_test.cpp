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

class StorageFileTest : public test_support::TempDirTest {
protected:
    fs::path file() const { return dir_ / "data" / "storage.json"; }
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
    for (const char* text : {"", "{\"session\": \"(pro", "not json", "[\"session\", \"x\"]",
                             "{\"session\": 5}", "{\"session\": \"x\"} trailing", "{\"tooltips\": true}",
                             "{\"session\": \"\\uD800\"}", "\xEF\xBB\xBF{}"}) {
        put(text);
        const StorageFile storage = StorageFile::load(file());
        EXPECT_FALSE(storage.get("session")) << text;
        EXPECT_FALSE(storage.get("tooltips")) << text;
        EXPECT_EQ(storage.path(), file());
    }
    put("{\"a\": \"1\", \"a\": \"2\"}");
    EXPECT_EQ(StorageFile::load(file()).get("a"), std::optional<std::string_view>("2")) << "the last of a repeated key";
}

TEST_F(StorageFileTest, AFailedWriteLeavesTheOldFileWhole) {
    StorageFile old(file());
    old.set("session", "old");
    ASSERT_TRUE(old.write());
    const std::string before = test_support::read_whole_file(file());

    // The write fails half way (a file size limit binds root as well).
    StorageFile storage = StorageFile::load(file());
    storage.set("session", std::string(64 * 1024, 'n'));
    Status st;
    {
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
    EXPECT_FALSE(elsewhere.write());
}

}  // namespace
}  // namespace quill
