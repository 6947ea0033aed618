/*
 * Builds the complete library in a staging folder, then moves it into place by renaming folders.
 * Each sample is synthesised, written and measured in table order, and the stamp is computed from
 * the files just written. The first error ends the run and is returned with the path it concerns.
 * The listing page is made from the collected report after the swap, so it describes the library
 * now in place.
 */
#include "factory_library/library_writer.hpp"

#include <optional>
#include <span>
#include <system_error>

#include <fmt/format.h>

#include "factory_library/library_samples.hpp"
#include "factory_library/library_stamp.hpp"
#include "factory_library/samples_page.hpp"
#include "util/atomic_file.hpp"
#include "wav/wav_writer.hpp"

namespace quill {

namespace fs = std::filesystem;

namespace {

Error fs_error(const fs::path& path, const std::error_code& ec) {
    return Error{fmt::format("{}: {}", path.string(), ec.message())};
}

Status remove_folder(const fs::path& folder) {
    std::error_code ec;
    // A folder that does not exist is not an error for remove_all, so callers need not check
    // first.
    fs::remove_all(folder, ec);
    if (ec) return fs_error(folder, ec);
    return {};
}

Result<WrittenSample> write_sample(const fs::path& factory_dir, const LibrarySample& sample) {
    const LibrarySound sound = make_library_sample(sample);
    const fs::path file = library_sample_file(factory_dir, sample.path);
    // Stays empty for a mono sound; otherwise it views the buffer of `sound`, which lives until
    // the function returns.
    std::optional<std::span<const float>> right;
    if (sound.stereo()) right = std::span<const float>(sound.right);
    if (auto written = write_wav(file, sound.left, right, static_cast<std::int32_t>(LIBRARY_RATE)); !written)
        return Error{fmt::format("{}: {}", file.string(), written.error())};
    std::error_code ec;
    const std::uintmax_t bytes = fs::file_size(file, ec);
    if (ec) return fs_error(file, ec);
    return WrittenSample{sample.path, sound.frames(), sound.stereo(), bytes};
}

// Puts the finished folder `staged` in the place of `target`.
Status swap_in(const fs::path& staged, const fs::path& target, const fs::path& old) {
    // A folder left under this name by an interrupted run would block the rename of the target
    // below.
    if (auto removed = remove_folder(old); !removed) return removed;
    std::error_code ec;
    // symlink_status looks at the entry itself, so a link counts as present even if what it points
    // to is gone.
    const bool had_target = fs::exists(fs::symlink_status(target, ec));
    if (had_target) {
        fs::rename(target, old, ec);
        if (ec) return fs_error(target, ec);
    }
    fs::rename(staged, target, ec);
    if (ec) {
        // The previous library is moved back under its name. A separate error code keeps the cause
        // of the failed rename for the message.
        std::error_code back;
        if (had_target) fs::rename(old, target, back);
        return fs_error(target, ec);
    }
    return remove_folder(old);
}

std::vector<SamplesPageRow> page_rows(const std::vector<WrittenSample>& written) {
    std::vector<SamplesPageRow> rows;
    // One index serves three lists, so `written` must hold the samples in table order without
    // gaps. The writing loop ensures this by stopping at the first failure.
    for (std::size_t i = 0; i < written.size(); ++i) {
        rows.push_back({DEMO_KIT[i].name, written[i].path, LIBRARY_SAMPLES[i].description,
                        double(written[i].frames) / double(LIBRARY_RATE), written[i].stereo});
    }
    return rows;
}

}  // namespace

Result<LibraryReport> write_sample_library(const fs::path& out) {
    // All three folders are siblings under `out`, so the swap can rename them instead of copying
    // files.
    const fs::path target = out / FACTORY_FOLDER;
    const fs::path staged = out / fmt::format("{}.new", FACTORY_FOLDER);
    const fs::path old = out / fmt::format("{}.old", FACTORY_FOLDER);

    std::error_code ec;
    fs::create_directories(out, ec);
    if (ec) return fs_error(out, ec);
    // Files left in the staging folder by a failed run would otherwise be carried into the new
    // library.
    if (auto removed = remove_folder(staged); !removed) return Error{removed.error()};

    LibraryReport report;
    for (const LibrarySample& sample : LIBRARY_SAMPLES) {
        auto written = write_sample(staged, sample);
        if (!written) return Error{written.error()};
        report.samples.push_back(*written);
    }

    // Must follow the loop, since it reads every sample file back from the staging folder. The
    // stamp file itself is not part of the hash.
    auto stamp = library_stamp(staged);
    if (!stamp) return Error{stamp.error()};
    report.stamp = *stamp;
    const fs::path stamp_file = staged / LIBRARY_STAMP_FILE;
    if (auto saved = write_file_atomic(stamp_file, report.stamp); !saved)
        return Error{fmt::format("{}: {}", stamp_file.string(), saved.error())};

    if (auto swapped = swap_in(staged, target, old); !swapped) return Error{swapped.error()};

    const fs::path page = out / LIBRARY_PAGE_FILE;
    const std::vector<SamplesPageRow> rows = page_rows(report.samples);
    if (auto saved = write_file_atomic(page, samples_page_html(rows, report.stamp)); !saved)
        return Error{fmt::format("{}: {}", page.string(), saved.error())};
    return report;
}

}  // namespace quill
