#include "model/project_files.hpp"

#include <cassert>
#include <cerrno>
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

namespace quill {

namespace fs = std::filesystem;

namespace {
constexpr std::string_view UNTITLED = "UNTITLED";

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

}  // namespace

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
    return file->commit();
}

Status delete_project_slot(std::size_t slot) { return remove_file(project_slot_path(slot)); }

std::optional<ProjectSlotSummary> project_summary_of_text(std::string_view text) {
    json::Reader r(text);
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

void read_project_slot_summaries(std::vector<std::optional<ProjectSlotSummary>>& out, std::size_t first,
                                 std::size_t end) {
    assert(end <= out.size() && "the summaries hold every slot asked for");
    for (std::size_t slot = first; slot < end; ++slot) {
        out[slot].reset();
        (void)ran_out_of_memory([&] {
            const Result<std::string> text = read_text_file(project_slot_path(slot));
            out[slot] = text ? project_summary_of_text(*text) : std::nullopt;
        });
    }
}

std::vector<std::optional<ProjectSlotSummary>> project_slot_summaries() {
    std::vector<std::optional<ProjectSlotSummary>> out(PROJECT_SLOT_COUNT);
    read_project_slot_summaries(out, 0, PROJECT_SLOT_COUNT);
    return out;
}

}  // namespace quill
