/*
 * Keeps a map of texts by key in one JSON file and saves it without losing a file that could not
 * be read. Loading tries a strict parse first, then salvages what it can and records the reason in
 * unread_. That reason sets aside_pending_, which makes the next write() move the old file away
 * before a new one takes its place. Between load and write, callers work on values_ in memory
 * alone.
 */
#include "session/storage_file.hpp"

#include <utility>

#include "json/reader.hpp"
#include "json/writer.hpp"
#include "model/folders.hpp"
#include "util/atomic_file.hpp"
#include "util/out_of_memory.hpp"
#include "util/rename_no_replace.hpp"
#include "util/text_file.hpp"
#include "util/utf8.hpp"

namespace quill {

std::filesystem::path storage_path() { return settings_dir() / "storage.json"; }

namespace {

constexpr std::string_view BYTE_ORDER_MARK = "\xEF\xBB\xBF";

// The bytes without a leading byte-order mark, bytes that are not UTF-8, and
// control characters other than tab, line feed and carriage return, none of
// which the writer leaves in the file.
std::string cleaned(std::string_view bytes) {
    if (bytes.starts_with(BYTE_ORDER_MARK)) bytes.remove_prefix(BYTE_ORDER_MARK.size());
    std::string out;
    out.reserve(bytes.size());
    for (std::size_t pos = 0; pos < bytes.size();) {
        // A length of 0 means no character starts here; one byte is dropped and the search resumes
        // at the next, so a broken sequence costs no valid text after it.
        const std::size_t len = utf8_sequence_length(bytes, pos);
        if (len == 0) {
            ++pos;
            continue;
        }
        const auto c = static_cast<unsigned char>(bytes[pos]);
        if (len > 1 || c >= 0x20 || c == '\t' || c == '\n' || c == '\r') out.append(bytes.substr(pos, len));
        pos += len;
    }
    return out;
}

// The object's keys and their texts; nothing when the text is no object, or
// when a value is no text unless `skip_others`, which leaves such keys out.
std::optional<StorageFile::Values> object_of_texts(std::string_view text, bool skip_others) {
    // Pairs gather in a local map, so a failure halfway gives nothing rather than a part of the
    // object.
    StorageFile::Values values;
    json::Reader r(text);
    if (!r.begin_object("a map")) return std::nullopt;
    bool first = true;
    std::string key;
    while (r.next_key(first, key)) {
        if (!r.read_colon()) return std::nullopt;
        // Without skip_others a number or a nested object reaches read_string below and fails the
        // parse.
        if (skip_others && r.peek_token() != '"') {
            if (!r.skip_value()) return std::nullopt;
            continue;
        }
        std::string value;
        if (!r.read_string(value)) return std::nullopt;
        values.insert_or_assign(key, std::move(value));  // a repeated key: the last one
    }
    if (!r.end_object() || !r.finish()) return std::nullopt;
    return values;
}

// One line of the written form, `  "key": "text",`: its pair, whatever stands
// before the key's opening quote or after the text's closing one.
void read_line(std::string_view line, StorageFile::Values& values) {
    // Starting at the first quote passes over indentation or stray bytes. The reader is not asked
    // to finish, so the comma after the text does no harm.
    const std::size_t quote = line.find('"');
    if (quote == std::string_view::npos) return;
    json::Reader r(line.substr(quote));
    std::string key, value;
    if (r.read_string(key) && r.read_colon() && r.read_string(value))
        values.insert_or_assign(std::move(key), std::move(value));
}

}  // namespace

StorageFile StorageFile::load(std::filesystem::path path) {
    StorageFile storage(std::move(path));
    // Values read before memory ran out are dropped, so a partial map is not taken for the file's
    // content.
    if (ran_out_of_memory([&] { storage.read_file(); })) {
        storage.values_.clear();
        storage.unread_ = OUT_OF_MEMORY;
    }
    // Any reason in unread_ counts, even when recovery found values: the file on disk may hold
    // more than was salvaged.
    storage.aside_pending_ = storage.unread_.has_value();
    return storage;
}

void StorageFile::read_file() {
    const Result<std::string> bytes = read_binary_file(path_, MAX_PROJECT_FILE_BYTES);
    if (!bytes) {
        std::error_code ec;
        // No file at the path is an ordinary empty start and leaves unread_ unset. symlink_status
        // does not follow links, so a link whose target is gone still counts as a file that could
        // not be read.
        if (std::filesystem::exists(std::filesystem::symlink_status(path_, ec))) unread_ = bytes.error();
        return;
    }
    if (valid_utf8(*bytes)) {
        if (std::optional<Values> values = parse(*bytes)) {
            values_ = std::move(*values);
            return;
        }
    }
    values_ = recover(*bytes);
    unread_ = std::string(STORAGE_DAMAGED);
}

StorageFile::Values StorageFile::recover(std::string_view bytes) {
    const std::string text = cleaned(bytes);
    // First the whole object, leaving out keys whose values are no texts. If its structure is
    // broken, the line pass starts again from an empty map.
    if (std::optional<Values> values = object_of_texts(text, true)) return std::move(*values);
    Values values;
    std::string_view rest = text;
    while (!rest.empty()) {
        // append_json puts every pair on a line of its own, so one damaged line loses its own pair
        // and the others survive. Without a final line feed, end is npos and the rest is the last
        // line.
        const std::size_t end = rest.find('\n');
        read_line(rest.substr(0, end), values);
        rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
    }
    return values;
}

// The view points into the stored text, so it must not be used after that key is set, taken or
// removed.
std::optional<std::string_view> StorageFile::get(std::string_view key) const {
    const auto it = values_.find(key);
    if (it == values_.end()) return std::nullopt;
    return std::string_view(it->second);
}

void StorageFile::set(std::string_view key, std::string_view text) {
    const auto it = values_.find(key);
    if (it != values_.end())
        it->second.assign(text);
    else
        values_.emplace(std::string(key), std::string(text));
}

std::string StorageFile::take(std::string_view key, std::string text) {
    const auto it = values_.find(key);
    // Old and new text change places without a copy of either; a key not yet present gives an
    // empty text back.
    if (it != values_.end()) return std::exchange(it->second, std::move(text));
    values_.emplace(std::string(key), std::move(text));
    return {};
}

StorageFile StorageFile::copy_without(std::string_view key) const {
    StorageFile copy(path_);
    // The copy writes to the same path, so it too must move an unread file away first. unread_ and
    // set_aside_ stay behind.
    copy.aside_pending_ = aside_pending_;
    for (const auto& [k, text] : values_)
        if (k != key) copy.values_.emplace_hint(copy.values_.end(), k, text);
    return copy;
}

void StorageFile::remove(std::string_view key) {
    const auto it = values_.find(key);
    if (it != values_.end()) values_.erase(it);
}

// The object by hand, in the pretty form of json::Writer: a text of tens of
// megabytes is escaped straight into `out`.
void StorageFile::append_json(std::string& out) const {
    // An empty map gives {} on one line; otherwise the line feed before the closing brace follows
    // the last pair, which has no comma.
    out += '{';
    bool first = true;
    for (const auto& [key, text] : values_) {
        out += first ? "\n  " : ",\n  ";
        first = false;
        json::append_quoted(out, key);
        out += ": ";
        json::append_quoted(out, text);
    }
    out += first ? "}" : "\n}";
}

std::string StorageFile::to_json() const {
    std::string out;
    append_json(out);
    return out;
}

std::optional<StorageFile::Values> StorageFile::parse(std::string_view text) { return object_of_texts(text, false); }

Status StorageFile::set_aside_if_pending() {
    if (!aside_pending_) return {};
    // Kept for the user, never written over.
    std::error_code ec;
    // The file may have gone since loading; then there is nothing to keep and the flag is simply
    // cleared below.
    if (std::filesystem::exists(std::filesystem::symlink_status(path_, ec))) {
        Result<std::filesystem::path> aside = set_file_aside(path_);
        // Returns with the flag still set, so write() stops before touching the file and the next
        // call tries again.
        if (!aside) return Error{aside.error()};
        set_aside_ = std::move(*aside);
    }
    aside_pending_ = false;
    return {};
}

// For when the file was moved by other means, such as a write made through a copy: it clears the
// flag here, so this object does not move the newly written file away.
void StorageFile::aside_made(std::optional<std::filesystem::path> where) {
    if (!aside_pending_) return;
    aside_pending_ = false;
    if (where) set_aside_ = std::move(where);
}

Status StorageFile::write() {
    // The order matters: the folder must exist, and the unread file must be out of the way, before
    // the new text is written to the same path.
    if (Status st = create_folders(path_.parent_path()); !st) return st;
    if (Status st = set_aside_if_pending(); !st) return st;
    file_text_.clear();
    append_json(file_text_);
    return write_file_atomic(path_, file_text_);
}

}  // namespace quill
