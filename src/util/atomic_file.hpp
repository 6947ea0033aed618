// Replacing a file's content without ever losing the previous content.
#pragma once

#include "util/result.hpp"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>
#include <system_error>

namespace quill {

// A file written whole, in any number of pieces, that takes its name only when
// it is complete.
//
// The content goes to a temporary file in the target's folder. Where the file
// system allows it the temporary file has no name at all, so that nothing is
// left behind when the process dies while writing; it gets a hidden name only
// just before the final rename. Elsewhere it is named ".{name}.tmp{pid}-{n}",
// and such files left by a process of ours that no longer runs are removed
// when the same target is written again.
//
// Only a regular file is replaced: an existing target that is something else
// (a folder, a FIFO, a device) or that the user could not write in place (a
// file nobody may write counts as such also for the superuser) is refused
// before anything is written, with "{path}: not a regular file", "{path}:
// Permission denied" or, for a folder, "Is a directory". When the target is a symbolic link
// the file it points to is replaced and the link stays. The folder must exist.
// A replaced file keeps its permission bits; a new one gets the usual ones.
//
// Other failures return the system's error text (for example "No such file or
// directory"); the old file is then left as it was and no temporary file stays.
// Thread: any (blocking I/O; never the audio thread)
class AtomicFileWriter {
public:
    // Starts a file that will replace `path` (commit).
    static Result<AtomicFileWriter> replacing(const std::filesystem::path& path);
    // Starts a file that will get a new name in `folder` (commit_new).
    static Result<AtomicFileWriter> in_folder(const std::filesystem::path& folder);

    AtomicFileWriter(AtomicFileWriter&& other) noexcept;
    AtomicFileWriter& operator=(AtomicFileWriter&& other) noexcept;
    AtomicFileWriter(const AtomicFileWriter&) = delete;
    AtomicFileWriter& operator=(const AtomicFileWriter&) = delete;
    // A file never committed is discarded.
    ~AtomicFileWriter();

    // Appends bytes.
    Status write(std::span<const std::byte> bytes);
    // Overwrites bytes already written, from `offset` on.
    Status write_at(std::uint64_t offset, std::span<const std::byte> bytes);

    // Flushes the file to disk (once: a later commit only renames).
    Status flush();
    // Flushes the file to disk and renames it over the target.
    Status commit();
    // Flushes the file to disk (once) and gives it the name `path`, in the
    // folder it was started in, only when nothing exists there yet: an error
    // whose code is EEXIST then, and the file can be given another name.
    std::error_code commit_new(const std::filesystem::path& path);

private:
    AtomicFileWriter() = default;
    // The file for `target` (which names the temporary files), in `folder`.
    static Result<AtomicFileWriter> start(const std::filesystem::path& folder, const std::filesystem::path& target);
    void discard() noexcept;

    int fd_ = -1;
    std::filesystem::path target_;     // the file replaced (links resolved), or folder/"new"
    std::filesystem::path folder_;     // where the temporary file lies
    std::filesystem::path temporary_;  // its name; empty while it has none
    std::uint64_t size_ = 0;
    bool flushed_ = false;
};

// Writes `bytes` as the whole new content of `path`, by the rules of
// AtomicFileWriter::replacing and commit.
// Thread: any (blocking I/O; never the audio thread)
Status write_file_atomic(const std::filesystem::path& path, std::span<const std::byte> bytes);
Status write_file_atomic(const std::filesystem::path& path, std::string_view text);

// "Cannot write {path}: {reason}", the error of a write of `path` that failed
// with `reason`; a reason that already begins with "{path}: " names it once.
Error cannot_write(const std::filesystem::path& path, const std::string& reason);

namespace detail {
// Whether temporary files are created without a name where the file system
// allows it (the default); false makes them named, for the tests of that way.
void set_unnamed_temporaries(bool on) noexcept;
// The hidden name of the temporary file `n` of process `pid` for `target`.
std::string temporary_name(const std::filesystem::path& target, long pid, unsigned n);
}  // namespace detail

}  // namespace quill
