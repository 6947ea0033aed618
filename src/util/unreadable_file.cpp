#include "util/unreadable_file.hpp"

#include "util/out_of_memory.hpp"
#include "util/rename_no_replace.hpp"
#include "util/text_file.hpp"

namespace quill {

namespace {
constexpr std::string_view DAMAGED = "damaged";
}  // namespace

std::optional<std::string> why_file_does_not_read(const std::filesystem::path& path, std::uint64_t max_bytes,
                                                  const TextReads& reads) {
    // Only a file can hold what the user would miss; a folder or a device in
    // its place is refused by the write itself.
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec)) return std::nullopt;
    std::optional<std::string> why;
    if (ran_out_of_memory([&] {
            const Result<std::string> text = read_text_file(path, max_bytes);
            if (!text) why = text.error();
            else if (!reads(*text)) why = std::string(DAMAGED);
        }))
        why = OUT_OF_MEMORY;
    return why;
}

Status set_aside_if_unreadable(const std::filesystem::path& path, std::uint64_t max_bytes, const TextReads& reads) {
    if (!why_file_does_not_read(path, max_bytes, reads)) return {};
    const Result<std::filesystem::path> aside = set_file_aside(path);
    if (!aside) return Error{aside.error()};
    return {};
}

}  // namespace quill
