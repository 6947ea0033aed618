// The folder tree of the data folder and the +Rivur ("drive").
//
//   data folder            settings_dir()     settings.json, keymap.json, tutorial/
//   data folder/drive      drive_root()       the +Rivur
//   drive/recorded         recorded_dir()     REC001.wav ...
//   drive/projects         projects_dir()     001.quillbeat.json ... (or $QUILL_PROJECTS_DIR)
//   drive/presets          presets_dir()      A001.json ... H256.json
//   drive/kits             kits_dir()         A001.json ... H128.json
//   data folder/settings.json  settings_path()
//
// The data folder is $APPDATA/Quillbeat when APPDATA is set; otherwise the
// user's data home ($XDG_DATA_HOME, else $HOME/.local/share) joined with
// "Quillbeat"; only when none of these is known, the relative ./Quillbeat.
//
// These functions only compute paths: they never create a folder, and they read
// the environment anew on every call. Writers create the folders they need;
// readers treat a missing folder as empty.
// Thread: UI
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace quill {

// The factory library: the build writes it into the folder "library" beside
// the program, every start copies it into the data folder.
inline constexpr std::string_view FACTORY_FOLDER = "FACTORY";  // its samples; in the +Rivur's root
inline constexpr std::string_view LIBRARY_PAGE_FILE = "factory-samples.html";  // its listing, beside FACTORY
// In a folder the start copies (FACTORY, the help's tutorial): the bytes that
// name the version it holds.
inline constexpr std::string_view LIBRARY_STAMP_FILE = ".stamp";
// The +Rivur's folders of saved presets and kits.
inline constexpr std::string_view PRESETS_FOLDER = "presets";
inline constexpr std::string_view KITS_FOLDER = "kits";

// The folder that holds the data folder and the old "Trellow" folder beside it,
// or nothing when neither APPDATA nor a Linux data home is known.
std::optional<std::filesystem::path> data_home_dir();

std::filesystem::path settings_dir();
std::filesystem::path drive_root();
std::filesystem::path recorded_dir();
std::filesystem::path projects_dir();
std::filesystem::path presets_dir();
std::filesystem::path kits_dir();
std::filesystem::path settings_path();

// The first free name REC001 .. REC999 (no extension) for a recording saved in
// `folder` as name + ".wav"; anything under that name, a folder too, counts as
// taken, and a failed look-up counts as free. "REC" when all 999 are taken.
std::string next_recording_name(const std::filesystem::path& folder);

}  // namespace quill
