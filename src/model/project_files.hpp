// Project files: loading and saving a project file, deleting a slot file, and
// the slot list's summaries.
//
// Errors are texts: the file system's ("No such file or directory (os error
// 2)"), "stream did not contain valid UTF-8", or the JSON reader's message with
// " at line {line} column {column}". Callers put their own words in front.
// Thread: UI, unless said otherwise
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "model/project.hpp"
#include "util/result.hpp"

namespace quill {

// The name a project without one is shown and saved under.
inline constexpr std::string_view UNTITLED = "UNTITLED";

// What the slot list shows of a used slot.
struct ProjectSlotSummary {
    std::string name;        // the project's name, or "UNTITLED"
    bool protected_ = false;

    bool operator==(const ProjectSlotSummary&) const = default;
};

// Reads, parses and normalises a project file.
Result<Project> load_project_file(const std::filesystem::path& path);
Result<Project> load_project_slot(std::size_t slot);

// Writes the project unchanged as pretty JSON, creating the parent folder with
// its parents first. The file is replaced whole or not at all.
Status save_project_file(const std::filesystem::path& path, const Project& project);
// The same into a folder that must exist already. The text goes to the file
// as it is made, never whole in memory.
Status replace_project_file(const std::filesystem::path& path, const Project& project);

// Removes the slot's file; a missing file is a failure.
Status delete_project_slot(std::size_t slot);

// PROJECT_SLOT_COUNT entries, entry i for slot i: nothing for a slot whose file
// cannot be read or is not JSON; otherwise its "name" (when a non-empty string,
// else "UNTITLED") and its "protected" flag (when a boolean, else false). The
// file need not be a loadable project. A file is read anew unless it is
// still, unchanged, the one read or written (save_project_file) last.
std::vector<std::optional<ProjectSlotSummary>> project_slot_summaries();

// What is known of the slots' summaries without reading a file: entry i for
// slot i as project_slot_summaries gives it, except for the regular files
// whose content was neither read nor written yet (or changed since): their
// entries are empty and their slots listed in `unread`, with their sizes'
// sum. Looks only at the files' identities.
struct KnownSlotSummaries {
    std::vector<std::optional<ProjectSlotSummary>> summaries;
    std::vector<std::size_t> unread;
    std::uint64_t unread_bytes = 0;
};
KnownSlotSummaries known_project_slot_summaries();

// How far a learn_project_slot_summaries has come, for another thread.
struct SummaryProgress {
    std::atomic<std::uint64_t> files_done{0};  // slots done, counted on
};

// The paths of the slot files, slot 0 first (project_slot_path of each).
std::vector<std::filesystem::path> project_slot_paths();

// Reads those of the slot files at `paths` (project_slot_paths, taken on the
// interface thread: the environment is not read here) whose summaries are
// not known, one after another, so that known_project_slot_summaries has
// them afterwards (unless a file changes meanwhile). Once `stopping` is set
// it stops within a piece of a file, leaving the rest unknown.
// Thread: any (blocking I/O; never the audio thread)
void learn_project_slot_summaries(const std::vector<std::filesystem::path>& paths, const std::atomic<bool>& stopping,
                                  SummaryProgress* progress = nullptr);

// Fills the entries of slots first .. end - 1 of `out` (which must hold them).
void read_project_slot_summaries(std::vector<std::optional<ProjectSlotSummary>>& out, std::size_t first,
                                 std::size_t end);

// The summary of the file at `path`, as project_slot_summaries gives a
// slot's (read unless remembered).
// Thread: any (blocking I/O; never the audio thread)
std::optional<ProjectSlotSummary> project_file_summary(const std::filesystem::path& path);

// The summary a file holding `project` gives (what its "name" and
// "protected" keys hold).
std::optional<ProjectSlotSummary> summary_of_project(const Project& project);

// The summary of one project text, or nothing when it is not JSON.
std::optional<ProjectSlotSummary> project_summary_of_text(std::string_view text);

namespace detail {
// Forgets every summary remembered, so that the next call reads each file
// (for the benchmarks of a first reading).
void forget_project_slot_summaries();
}  // namespace detail

}  // namespace quill
