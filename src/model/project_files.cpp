#include "model/project_files.hpp"

#include <cassert>
#include <atomic>
#include <cerrno>
#include <map>
#include <mutex>
#include <optional>
#include <span>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "json/reader.hpp"
#include "json/writer.hpp"
#include "model/json_read.hpp"
#include "model/project_schema.hpp"
#include "model/record_write.hpp"
#include "model/project_slots.hpp"
#include "util/atomic_file.hpp"
#include "util/out_of_memory.hpp"
#include "util/text_file.hpp"
#include "util/utf8.hpp"

namespace quill {

namespace fs = std::filesystem;

namespace {

// Regular files from this size on are read as they are parsed.
constexpr off_t STREAM_FROM = off_t{1} << 20;

// An open file, read in pieces.
class FileSource final : public json::TextSource {
public:
    explicit FileSource(int fd) : fd_(fd) {}
    std::size_t read(char* out, std::size_t max) override {
        for (;;) {
            const ssize_t n = ::read(fd_, out, max);
            if (n >= 0) return static_cast<std::size_t>(n);
            if (errno != EINTR) {
                failed_ = true;
                return 0;
            }
        }
    }
    bool failed() const noexcept { return failed_; }

private:
    int fd_;
    bool failed_ = false;
};

// A large project file read and parsed in one pass, never held whole: the
// project when the file reads without fault, else nothing (the caller reads
// it again whole for the error and its position).
std::optional<Project> load_streamed(const fs::path& path) {
    // Small files, pipes and special files are read whole; they are not
    // opened here, as a pipe cannot be read twice.
    struct stat st {};
    const auto streamed = [&] { return S_ISREG(st.st_mode) && st.st_size >= STREAM_FROM; };
    if (::stat(path.c_str(), &st) != 0 || !streamed()) return std::nullopt;
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return std::nullopt;
    if (::fstat(fd, &st) != 0 || !streamed()) {
        ::close(fd);
        return std::nullopt;
    }
    FileSource source(fd);
    std::optional<Project> project(Schema<Project>::blank());
    json::Reader r(source);
    const bool ok = read_value(r, *project) && r.finish() && r.ok();
    ::close(fd);
    if (!ok || source.failed()) return std::nullopt;
    return project;
}

// What tells one content of a file from another without reading it: a file
// written anew, renamed over, or changed in place differs in one of these
// (the change time moves with every write and cannot be set back).
struct FileIdentity {
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = 0;
    std::int64_t modified_ns = 0;
    std::int64_t changed_ns = 0;

    bool operator==(const FileIdentity&) const = default;
};

std::int64_t nanoseconds(const timespec& t) { return std::int64_t{t.tv_sec} * 1'000'000'000 + t.tv_nsec; }

// The identity of a regular file at `path` (links followed); nothing for
// anything else, which is then read every time.
std::optional<FileIdentity> regular_file_identity(const fs::path& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return std::nullopt;
    return FileIdentity{st.st_dev, st.st_ino, st.st_size, nanoseconds(st.st_mtim), nanoseconds(st.st_ctim)};
}

// The summaries of the slot files as last read or written, by path: a file
// whose identity has not changed since is not read again (a worst-case
// project file is hundreds of megabytes, and its "name" comes last).
class SummaryCache {
public:
    std::optional<std::optional<ProjectSlotSummary>> find(const fs::path& path, const FileIdentity& id) const {
        std::lock_guard lock(mutex_);
        const auto it = entries_.find(path.native());
        if (it == entries_.end() || !(it->second.first == id)) return std::nullopt;
        return it->second.second;
    }
    void put(const fs::path& path, const FileIdentity& id, std::optional<ProjectSlotSummary> summary) {
        std::lock_guard lock(mutex_);
        entries_.insert_or_assign(path.native(), std::pair{id, std::move(summary)});
    }
    void clear() {
        std::lock_guard lock(mutex_);
        entries_.clear();
    }

private:
    mutable std::mutex mutex_;
    std::map<std::string, std::pair<FileIdentity, std::optional<ProjectSlotSummary>>, std::less<>> entries_;
};

SummaryCache& summary_cache() {
    static SummaryCache cache;
    return cache;
}

std::optional<ProjectSlotSummary> summary_from(json::Reader& r);

// A project file read piece by piece for its summary: stops (and reads as
// ended) once `stopping` is set, or when the file grows past the largest
// project file read.
class SummarySource final : public json::TextSource {
public:
    SummarySource(int fd, const std::atomic<bool>* stopping) : fd_(fd), stopping_(stopping) {}
    std::size_t read(char* out, std::size_t max) override {
        if (stopping_ && stopping_->load(std::memory_order_relaxed)) {
            stopped_ = true;
            return 0;
        }
        for (;;) {
            const ssize_t n = ::read(fd_, out, max);
            if (n < 0 && errno == EINTR) continue;
            if (n < 0 || (total_ += static_cast<std::uint64_t>(n)) > MAX_PROJECT_FILE_BYTES) {
                failed_ = true;
                return 0;
            }
            return static_cast<std::size_t>(n);
        }
    }
    bool stopped() const noexcept { return stopped_; }
    bool failed() const noexcept { return failed_; }

private:
    int fd_;
    const std::atomic<bool>* stopping_;
    std::uint64_t total_ = 0;
    bool stopped_ = false;
    bool failed_ = false;
};

// What reading one slot file gave: its summary, or that the reading was
// stopped before the end.
struct FileSummary {
    std::optional<ProjectSlotSummary> summary;
    bool stopped = false;
};

// The summary of the file at `path`, read unless its content is the one read
// or written last. The text is read in pieces as it is parsed, never whole:
// what it gives is what the whole text gives (a file that is no regular file,
// too large, not UTF-8 or not JSON is an empty slot).
FileSummary summary_of_file(const fs::path& path, const std::atomic<bool>* stopping = nullptr) {
    const std::optional<FileIdentity> before = regular_file_identity(path);
    if (before)
        if (auto known = summary_cache().find(path, *before)) return {std::move(*known)};
    FileSummary read;
    const OpenedFile file = open_regular_file(path);
    if (file.fd >= 0) {
        if (file.size <= MAX_PROJECT_FILE_BYTES) {
            SummarySource source(file.fd, stopping);
            json::Reader r(source);
            read.summary = summary_from(r);
            read.stopped = source.stopped();
            if (source.failed() || read.stopped) read.summary.reset();
        }
        ::close(file.fd);
    }
    if (read.stopped) return read;
    // Kept only when the file did not change while it was read.
    if (before && regular_file_identity(path) == before) summary_cache().put(path, *before, read.summary);
    return read;
}

// A project just written to `path`: its summary is known without reading it.
void remember_written_summary(const fs::path& path, const Project& project) {
    if (!valid_utf8(project.name)) return;  // read back as the file has it
    if (const std::optional<FileIdentity> id = regular_file_identity(path))
        summary_cache().put(path, *id, summary_of_project(project));
}

}  // namespace

std::optional<ProjectSlotSummary> summary_of_project(const Project& project) {
    return ProjectSlotSummary{project.name.empty() ? std::string(UNTITLED) : project.name, project.protected_};
}

Result<Project> load_project_file(const fs::path& path) {
    return or_out_of_memory("", [&]() -> Result<Project> {
        if (std::optional<Project> streamed = load_streamed(path)) {
            streamed->normalize();
            return std::move(*streamed);
        }
        Result<FileText> text = read_file_text(path);
        if (!text) return Error{text.error()};
        Result<Project> project = Project::from_json(text->view());
        if (project) project->normalize();
        return project;
    });
}

Result<Project> load_project_slot(std::size_t slot) { return load_project_file(project_slot_path(slot)); }

Status save_project_file(const fs::path& path, const Project& project) {
    if (Status st = create_folders(path.parent_path()); !st) return st;
    return replace_project_file(path, project);
}

Status replace_project_file(const fs::path& path, const Project& project) {
    Result<AtomicFileWriter> file = AtomicFileWriter::replacing(path);
    if (!file) return Error{file.error()};
    // The pretty text goes to the file as it is made, never whole in memory;
    // after a failed write the rest is not made.
    struct ToFile final : json::TextSink {
        AtomicFileWriter& file;
        Status status;
        explicit ToFile(AtomicFileWriter& f) : file(f) {}
        void write(std::string_view piece) override {
            if (status) status = file.write(std::as_bytes(std::span(piece.data(), piece.size())));
        }
    } sink(*file);
    json::Writer w(json::Form::Pretty, sink);
    write_value(w, project);
    w.finish();
    if (!sink.status) return sink.status;
    Status committed = file->commit();
    if (committed) remember_written_summary(path, project);
    return committed;
}

Status delete_project_slot(std::size_t slot) { return remove_file(project_slot_path(slot)); }

namespace {

std::optional<ProjectSlotSummary> summary_from(json::Reader& r) {
    ProjectSlotSummary summary{std::string(UNTITLED), false};
    if (r.peek_token() != '{') {
        // Any other JSON value shows as an untitled, unprotected project.
        if (r.skip_value() && r.finish()) return summary;
        return std::nullopt;
    }
    if (!r.begin_object({})) return std::nullopt;
    bool first = true;
    std::string key;
    // A key given twice counts with its last value, as in a generic JSON value.
    while (r.next_key(first, key)) {
        if (!r.read_colon()) return std::nullopt;
        const int c = r.peek_token();
        if (key == "name" && c == '"') {
            std::string name;
            if (!r.read_string(name)) return std::nullopt;
            summary.name = name.empty() ? std::string(UNTITLED) : std::move(name);
        } else if (key == "protected" && (c == 't' || c == 'f')) {
            if (!r.read_bool(summary.protected_)) return std::nullopt;
        } else {
            if (key == "name") summary.name = UNTITLED;
            if (key == "protected") summary.protected_ = false;
            if (!r.skip_value()) return std::nullopt;
        }
    }
    if (!r.ok() || !r.end_object() || !r.finish()) return std::nullopt;
    return summary;
}

}  // namespace

std::optional<ProjectSlotSummary> project_summary_of_text(std::string_view text) {
    json::Reader r(text);
    return summary_from(r);
}

std::optional<ProjectSlotSummary> project_file_summary(const fs::path& path) {
    std::optional<ProjectSlotSummary> summary;
    (void)ran_out_of_memory([&] { summary = summary_of_file(path).summary; });
    return summary;
}

void read_project_slot_summaries(std::vector<std::optional<ProjectSlotSummary>>& out, std::size_t first,
                                 std::size_t end) {
    assert(end <= out.size() && "the summaries hold every slot asked for");
    for (std::size_t slot = first; slot < end; ++slot) out[slot] = project_file_summary(project_slot_path(slot));
}

KnownSlotSummaries known_project_slot_summaries() {
    KnownSlotSummaries known;
    known.summaries.resize(PROJECT_SLOT_COUNT);
    for (std::size_t slot = 0; slot < PROJECT_SLOT_COUNT; ++slot) {
        const fs::path path = project_slot_path(slot);
        // Anything but a regular file does not read: an empty slot.
        const std::optional<FileIdentity> id = regular_file_identity(path);
        if (!id) continue;
        if (std::optional<std::optional<ProjectSlotSummary>> remembered = summary_cache().find(path, *id)) {
            known.summaries[slot] = std::move(*remembered);
        } else {
            known.unread.push_back(slot);
            known.unread_bytes += static_cast<std::uint64_t>(id->size);
        }
    }
    return known;
}

std::vector<fs::path> project_slot_paths() {
    std::vector<fs::path> paths;
    paths.reserve(PROJECT_SLOT_COUNT);
    for (std::size_t slot = 0; slot < PROJECT_SLOT_COUNT; ++slot) paths.push_back(project_slot_path(slot));
    return paths;
}

void learn_project_slot_summaries(const std::vector<fs::path>& paths, const std::atomic<bool>& stopping,
                                  SummaryProgress* progress) {
    for (std::size_t slot = 0; slot < paths.size() && !stopping.load(); ++slot) {
        (void)ran_out_of_memory([&] { (void)summary_of_file(paths[slot], &stopping); });
        if (progress) progress->files_done.fetch_add(1);
    }
}

void detail::forget_project_slot_summaries() { summary_cache().clear(); }

std::vector<std::optional<ProjectSlotSummary>> project_slot_summaries() {
    std::vector<std::optional<ProjectSlotSummary>> out(PROJECT_SLOT_COUNT);
    read_project_slot_summaries(out, 0, PROJECT_SLOT_COUNT);
    return out;
}

}  // namespace quill
