/*
 * Copies a folder tree by reading each file whole into memory and handing the bytes to
 * write_file_atomic. copy_folder walks one level and copy_entry calls it again for a subfolder, so
 * the two recurse together. An error at any depth comes back as a Status and stops the walk.
 */
#include "factory/library/copy_folder.hpp"

#include <cstdint>
#include <optional>
#include <system_error>

#include "util/atomic_file.hpp"
#include "util/text_file.hpp"

namespace quill {

namespace fs = std::filesystem;

namespace {

// A missing destination fails only its own query, which gives false, so the file is copied.
bool same_size(const fs::path& a, const fs::path& b) {
    std::error_code ea, eb;
    const std::uintmax_t size_a = fs::file_size(a, ea);
    const std::uintmax_t size_b = fs::file_size(b, eb);
    if (ea && eb) return true;  // neither can be examined: leave it alone
    return !ea && !eb && size_a == size_b;
}

Status copy_file_over(const fs::path& from, const fs::path& to) {
    Result<std::string> bytes = read_binary_file(from);
    if (!bytes) return Error{bytes.error()};
    return write_file_atomic(to, *bytes);
}

Status copy_entry(const fs::directory_entry& entry, const fs::path& target, bool skip_same) {
    const fs::path destination = target / entry.path().filename();
    std::error_code ec;
    // copy_last is not handed down: a file of that name inside a subfolder is copied in listing
    // order.
    if (entry.is_directory(ec)) return copy_folder(entry.path(), destination, skip_same);
    if (skip_same && same_size(entry.path(), destination)) return {};
    return copy_file_over(entry.path(), destination);
}

}  // namespace

Status copy_folder(const fs::path& source, const fs::path& target, bool skip_same, std::string_view copy_last) {
    if (Status made = create_folders(target); !made) return made;
    std::error_code ec;
    fs::directory_iterator it(source, ec);
    std::optional<fs::directory_entry> last;
    for (; !ec && it != fs::directory_iterator(); it.increment(ec)) {
        if (!copy_last.empty() && it->path().filename() == copy_last) {
            last = *it;
            continue;
        }
        if (Status copied = copy_entry(*it, target, skip_same); !copied) return copied;
    }
    // A failed open or increment also ends the loop, so it must be told apart from a finished
    // listing before the held-back entry is copied.
    if (ec) return Error{os_error_text(ec)};
    if (last) return copy_entry(*last, target, skip_same);
    return {};
}

}  // namespace quill
