/*
 * Brings the installed library up to date from the folder beside the program, using a different
 * test for each part: the stamp's content for the sounds, the file size for the page, and a size
 * per file for the tutorial. install_library_from runs the three in that order and stops at the
 * first error, so a failure in the sounds leaves the other two untouched. install_sample_library
 * finds the folder and turns a failure into a message.
 */
#include "factory/refs/install_library.hpp"

#include <cstdio>
#include <system_error>

#include "factory/refs/copy_folder.hpp"
#include "factory/refs/factory_refs.hpp"
#include "model/folders.hpp"
#include "util/atomic_file.hpp"
#include "util/text_file.hpp"

namespace quill {

namespace fs = std::filesystem;

namespace {

Status install_factory(const fs::path& source, const fs::path& target) {
    const Result<std::string> stamp = read_binary_file(source / LIBRARY_STAMP_FILE);
    if (!stamp) return {};  // no stamp: never installed
    // An installed stamp that cannot be read counts as different, which leads to a full new copy.
    if (const Result<std::string> installed = read_binary_file(target / LIBRARY_STAMP_FILE); installed && *installed == *stamp)
        return {};
    std::error_code ec;
    // symlink_status looks at a link itself, so even a dangling one is found here. remove_all then
    // deletes the link and not the folder it points to.
    if (fs::exists(fs::symlink_status(target, ec))) {
        fs::remove_all(target, ec);
        if (ec) return Error{os_error_text(ec)};
    }
    return copy_folder(source, target, false, LIBRARY_STAMP_FILE);
}

Status install_samples_page(const fs::path& source, const fs::path& target) {
    std::error_code ec;
    const fs::file_status st = fs::status(source, ec);
    if (!fs::exists(st) || fs::is_directory(st) || target.empty()) return {};
    const std::uintmax_t size = fs::file_size(source, ec);
    if (ec) return Error{os_error_text(ec)};
    const std::uintmax_t installed = fs::file_size(target, ec);
    // A failed size query on the target is not an error: it usually means that no page is
    // installed yet, so the copy goes ahead.
    if (!ec && installed == size) return {};
    Result<std::string> bytes = read_binary_file(source);
    if (!bytes) return Error{bytes.error()};
    if (Status made = create_folders(target.parent_path()); !made) return made;
    return write_file_atomic(target, *bytes);
}

Status install_tutorial(const fs::path& source, const fs::path& target) {
    std::error_code ec;
    if (!fs::is_directory(source, ec)) return {};
    return copy_folder(source, target, true);
}

}  // namespace

LibraryTargets LibraryTargets::current() {
    return LibraryTargets{factory_dir(), samples_page_path(), settings_dir() / "tutorial"};
}

Status install_library_from(const fs::path& program_dir, const LibraryTargets& targets) {
    const fs::path lib = program_dir / "library";
    std::error_code ec;
    if (!fs::is_directory(lib, ec)) return {};
    if (Status st = install_factory(lib / FACTORY_FOLDER, targets.factory); !st) return st;
    if (Status st = install_samples_page(lib / LIBRARY_PAGE_FILE, targets.samples_page); !st) return st;
    return install_tutorial(lib / "tutorial", targets.tutorial);
}

void install_sample_library() {
    std::error_code ec;
    // This link names the real executable, so the library is found beside it even when the program
    // is started through a symlink or from another working directory.
    const fs::path program = fs::read_symlink("/proc/self/exe", ec);
    if (ec || !program.has_parent_path()) return;
    if (Status st = install_library_from(program.parent_path(), LibraryTargets::current()); !st)
        std::fprintf(stderr, "could not install the sample library: %s\n", st.error().c_str());
}

}  // namespace quill
