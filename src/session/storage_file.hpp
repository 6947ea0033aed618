// The program's key-value storage: texts by key, kept between runs in one
// file of the data folder, "storage.json", a JSON object from key to text:
//
//   {
//     "mouse_focus": "true",
//     "session": "(project:(...),path:None,track:0,page:Trig)",
//     "tooltips": "true"
//   }
//
// The file is read once, at start; a missing or unreadable file (truncated,
// not JSON, a value that is not a text) gives an empty storage, without a
// message. Changes stay in memory until write(), which replaces the whole
// file through a temporary file, so a failed write leaves the old file whole.
// Thread: UI
#pragma once

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "util/result.hpp"

namespace quill {

// The storage file in the data folder (model/folders.hpp).
std::filesystem::path storage_path();

class StorageFile {
public:
    // An empty storage that write() puts at `path`.
    explicit StorageFile(std::filesystem::path path) : path_(std::move(path)) {}

    // The storage kept at `path`; empty when the file is missing or unreadable.
    static StorageFile load(std::filesystem::path path);

    const std::filesystem::path& path() const noexcept { return path_; }

    // The text stored under `key`, if any.
    std::optional<std::string_view> get(std::string_view key) const;
    // Stores a copy of `text`; a key set again keeps its memory, so a large
    // text stored at every save is not allocated anew.
    void set(std::string_view key, std::string_view text);
    // Stores `text` itself, without copying it; returns the text it replaces
    // (empty when none), so that its memory can be used again or freed elsewhere.
    std::string take(std::string_view key, std::string text);
    void remove(std::string_view key);

    // Writes every key to the file, creating its folder when missing. On
    // failure the file on disk stays as it was and the system's error text is
    // returned; the keys stay in memory.
    Status write();

    // A storage for the same file with every key but `key`, for a write made
    // elsewhere (the large session text is not copied).
    StorageFile copy_without(std::string_view key) const;

    // The file's text for the keys held now.
    std::string to_json() const;
    // Reads a file's text; nothing when it is not an object of texts.
    static std::optional<std::map<std::string, std::string, std::less<>>> parse(std::string_view json);

private:
    void append_json(std::string& out) const;

    std::filesystem::path path_;
    std::map<std::string, std::string, std::less<>> values_;
    std::string file_text_;  // the last text written, kept for its memory
};

}  // namespace quill
