#include "factory/refs/copy_folder.hpp"

#include <atomic>
#include <cstdint>
#include <optional>
#include <string>
#include <system_error>

#include <fcntl.h>
#include <unistd.h>

#include "util/text_file.hpp"

namespace quill {

namespace fs = std::filesystem;

namespace {

bool same_size(const fs::path& a, const fs::path& b) {
    std::error_code ea, eb;
    const std::uintmax_t size_a = fs::file_size(a, ea);
    const std::uintmax_t size_b = fs::file_size(b, eb);
    if (ea && eb) return true;  // neither can be examined: leave it alone
    return !ea && !eb && size_a == size_b;
}

// Copies into a temporary file beside the destination and renames it over the
// destination, so a failed copy leaves the old file as it was. Files are not
// synced one by one: a library holds hundreds of them, and a copy that a crash
// left short has another size (copied again next time) or lacks the stamp that
// copy_folder writes after flushing the file system.
Status copy_file_over(const fs::path& from, const fs::path& to) {
    static std::atomic<unsigned> counter{0};
    const fs::path tmp = to.parent_path() / ("." + to.filename().string() + ".part" +
                                             std::to_string(static_cast<long>(::getpid())) + "-" +
                                             std::to_string(counter.fetch_add(1)));
    std::error_code ec;
    fs::copy_file(from, tmp, fs::copy_options::overwrite_existing, ec);
    if (!ec) fs::rename(tmp, to, ec);
    if (ec) {
        std::error_code ignored;
        fs::remove(tmp, ignored);
        return Error{os_error_text(ec)};
    }
    return {};
}

// Writes every copied file of the target's file system to disk.
Status flush_file_system(const fs::path& folder) {
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return Error{os_error_text(errno)};
    const bool synced = ::syncfs(fd) == 0;
    const int err = errno;
    ::close(fd);
    if (!synced) return Error{os_error_text(err)};
    return {};
}

Status copy_entry(const fs::directory_entry& entry, const fs::path& target, bool skip_same) {
    const fs::path destination = target / entry.path().filename();
    std::error_code ec;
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
    if (ec) return Error{os_error_text(ec)};
    if (!last) return {};
    if (Status flushed = flush_file_system(target); !flushed) return flushed;
    if (Status copied = copy_entry(*last, target, skip_same); !copied) return copied;
    return flush_file_system(target);
}

}  // namespace quill
