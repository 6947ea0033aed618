// Replacing a file's content without ever losing the previous content.
#pragma once

#include "util/result.hpp"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <span>
#include <string>
#include <string_view>

namespace quill {

// Writes `bytes` as the whole new content of `path`.
//
// The bytes go to a temporary file beside the target, which is flushed to disk,
// closed and then renamed over the target, so the target holds either its old
// content or the complete new one, never a mix. When `path` is a symbolic link
// the file it points to is replaced and the link stays. The folder must exist.
// A replaced file keeps its permission bits; a new one gets the usual ones.
//
// On failure the temporary file is removed, the old file is left as it was and
// the system's error text is returned (for example "No such file or directory").
// Thread: any (blocking I/O; never the audio thread)
Status write_file_atomic(const std::filesystem::path& path, std::span<const std::byte> bytes);
Status write_file_atomic(const std::filesystem::path& path, std::string_view text);

// The new content of a file, handed over piece by piece while it is made, so
// that a large file is never held in memory whole. After a failed write the
// rest is ignored and the failure is the result.
class AtomicFileWriter {
public:
    void write(std::span<const std::byte> bytes);
    void write(std::string_view text) { write(std::as_bytes(std::span(text.data(), text.size()))); }
    // Writes `bytes` again over content already written, from byte `offset`
    // on (a header whose sizes are known only at the end).
    void rewrite(std::uint64_t offset, std::span<const std::byte> bytes);
    // Ends the content with a failure of the producer's own: nothing is kept.
    void fail(std::string text) {
        if (status_) status_ = Error{std::move(text)};
    }

private:
    friend Status write_file_atomic_with(const std::filesystem::path&,
                                         const std::function<void(AtomicFileWriter&)>&);
    explicit AtomicFileWriter(int fd) : fd_(fd) {}
    int fd_;
    Status status_{};
    std::uint64_t written_ = 0, flushed_ = 0;  // bytes written, and handed to the disk
};

// write_file_atomic with the content that `produce` writes into the writer it
// is given.
// Thread: any (blocking I/O; never the audio thread)
Status write_file_atomic_with(const std::filesystem::path& path,
                              const std::function<void(AtomicFileWriter&)>& produce);

}  // namespace quill
