// Every file the program reads at start-up or lists must be a regular file (a
// link to one is followed): a FIFO in its place would wait for a writer for
// good, a link to a device such as /dev/zero would be read until memory runs
// out. Both are refused at once.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>

#include <sys/stat.h>

#include "model/folders.hpp"
#include "model/library_files.hpp"
#include "model/library_slots.hpp"
#include "model/project_files.hpp"
#include "model/project_slots.hpp"
#include "model/settings.hpp"
#include "session/storage_file.hpp"
#include "support/app_rig.hpp"
#include "ui/keymap_model/keymap.hpp"

namespace quill {
namespace {

namespace fs = std::filesystem;
using test_support::AppRig;
using test_support::RigOptions;

struct StartFile {
    const char* name;
    std::function<fs::path()> path;
    // After the start: what reading the file again gives (its error, or what
    // the reader falls back to).
    std::function<std::string()> read_again;
    std::string expected;
};

std::string settings_read() { return Settings::load() == Settings{} ? "defaults" : "read"; }
std::string keymap_read() { return Keymap::load().entries == Keymap::defaults().entries ? "defaults" : "read"; }

TEST(AppStartup, FilesThatAreNoRegularFilesAreRefused) {
    const StartFile files[] = {
        {"storage.json", storage_path, [] { return StorageFile::load(storage_path()).unread().value_or(""); },
         "not a regular file"},
        {"keymap.json", [] { return settings_dir() / "keymap.json"; }, keymap_read, "defaults"},
        {"settings.json", settings_path, settings_read, "defaults"},
        {"a project slot", [] { return project_slot_path(0); },
         [] {
             const bool listed = project_slot_summaries()[0].has_value();
             return load_project_slot(0).error() + (listed ? ", listed" : ", free");
         },
         "not a regular file, free"},
        {"a preset", [] { return preset_slot_path(presets_dir(), 0); },
         [] { return load_preset(presets_dir(), 0).error(); }, "not a regular file"},
        {"a kit", [] { return kit_slot_path(kits_dir(), 0); }, [] { return load_kit(kits_dir(), 0).error(); },
         "not a regular file"},
    };
    for (const bool fifo : {true, false}) {
        for (const StartFile& f : files) {
            SCOPED_TRACE(std::string(f.name) + (fifo ? " as a FIFO" : " as a link to /dev/zero"));
            RigOptions o;
            o.storage_file = true;
            o.prepare = [&](const fs::path&) {
                const fs::path p = f.path();
                fs::create_directories(p.parent_path());
                fs::remove(p);  // the settings the rig writes
                if (fifo) ASSERT_EQ(::mkfifo(p.c_str(), 0600), 0);
                else fs::create_symlink("/dev/zero", p);
            };
            AppRig rig(o);
            EXPECT_EQ(f.read_again(), f.expected);
            const bool storage = f.path() == storage_path();
            if (storage) {
                EXPECT_EQ(rig.status(),
                          "storage.json could not be read (not a regular file): it is kept as storage.json.unreadable");
            }
            rig.close();
            if (storage) {
                // Moved aside as it was; the session went into a new file.
                const fs::path aside = storage_path().string() + ".unreadable";
                EXPECT_TRUE(fifo ? fs::is_fifo(fs::symlink_status(aside)) : fs::is_symlink(fs::symlink_status(aside)));
                EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(storage_path())));
                EXPECT_TRUE(StorageFile::load(storage_path()).get("session"));
            }
        }
    }
}

}  // namespace
}  // namespace quill
