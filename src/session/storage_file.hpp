// The program's key-value storage: texts by key, kept between runs in one
// file of the data folder, "storage.json", a JSON object from key to text:
//
//   {
//     "mouse_focus": "true",
//     "session": "(project:(...),path:None,track:0,page:Trig)",
//     "tooltips": "true"
//   }
//
// The file is read once, at start; a missing file gives an empty storage. A
// file that does not read whole (a stray or invalid byte, a byte-order mark, a
// value that is not a text, a FIFO or device in its place, more than
// MAX_PROJECT_FILE_BYTES) gives what can be read of it: every key whose line
// still reads, a key with a wrong value costing only that key. Such a file is
// never written over: the first write() moves it aside to
// "storage.json.unreadable" (".unreadable-2", ...) first. Changes stay in
// memory until write(), which replaces the whole file through a temporary
// file, so a failed write leaves the old file whole.
// Thread: UI
#pragma once

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "util/result.hpp"

namespace quill {

// Why a storage file that read only in part did not read whole.
inline constexpr std::string_view STORAGE_DAMAGED = "damaged";

// The storage file in the data folder (model/folders.hpp).
std::filesystem::path storage_path();

class StorageFile {
public:
    // An empty storage that write() puts at `path`.
    explicit StorageFile(std::filesystem::path path) : path_(std::move(path)) {}

    // The storage kept at `path`: empty when the file is missing, what could
    // be read of it when it does not read whole.
    static StorageFile load(std::filesystem::path path);

    const std::filesystem::path& path() const noexcept { return path_; }

    // Why the file found at load did not read whole ("damaged", "not a regular
    // file", the system's error...); nothing when it read or was missing.
    const std::optional<std::string>& unread() const noexcept { return unread_; }
    // Where write() moved that file, once it has.
    const std::optional<std::filesystem::path>& set_aside() const noexcept { return set_aside_; }

    // The text stored under `key`, if any.
    std::optional<std::string_view> get(std::string_view key) const;
    // Stores a copy of `text`; a key set again keeps its memory, so a large
    // text stored at every save is not allocated anew.
    void set(std::string_view key, std::string_view text);
    // Stores `text` itself, without copying it; returns the text it replaces
    // (empty when none), so that its memory can be used again or freed elsewhere.
    std::string take(std::string_view key, std::string text);
    void remove(std::string_view key);

    // Writes every key to the file, creating its folder when missing; a file
    // that did not read is moved aside first (when that fails, nothing is
    // written). On failure the file on disk stays as it was and the system's
    // error text is returned; the keys stay in memory.
    Status write();

    // Whether the file that did not read is still to be moved aside before
    // the next write.
    bool aside_pending() const noexcept { return aside_pending_; }
    // Moves the file that did not read aside now, when that is still to be
    // done and the file is still there; the system's error text when it could
    // not be moved (it is then still to be done).
    Status set_aside_if_pending();
    // Takes over the move made by a copy of this storage (copy_without): the
    // file is no longer to be moved; `where` is where it went (nothing when
    // it was gone already).
    void aside_made(std::optional<std::filesystem::path> where);

    // A storage for the same file with every key but `key`, for a write made
    // elsewhere (the large session text is not copied). It carries the move
    // aside still to be made: the copy's write moves the file, and
    // aside_made() tells this storage so.
    StorageFile copy_without(std::string_view key) const;

    // The file's text for the keys held now.
    std::string to_json() const;
    using Values = std::map<std::string, std::string, std::less<>>;
    // Reads a file's text; nothing when it is not an object of texts.
    static std::optional<Values> parse(std::string_view json);
    // What can be read of a damaged file: its bytes without a byte-order mark,
    // bytes that are not UTF-8 and control characters other than white space;
    // then the keys of the object whose values are texts, or, when the object
    // does not read, the "key": "text" pair of each line that holds one.
    static Values recover(std::string_view bytes);

private:
    void append_json(std::string& out) const;
    void read_file();

    std::filesystem::path path_;
    std::optional<std::string> unread_;
    std::optional<std::filesystem::path> set_aside_;
    bool aside_pending_ = false;
    std::map<std::string, std::string, std::less<>> values_;
    std::string file_text_;  // the last text written, kept for its memory
};

}  // namespace quill
