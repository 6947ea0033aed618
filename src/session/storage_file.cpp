#include "session/storage_file.hpp"

#include <utility>

#include "json/reader.hpp"
#include "json/writer.hpp"
#include "model/folders.hpp"
#include "util/atomic_file.hpp"
#include "util/text_file.hpp"

namespace quill {

std::filesystem::path storage_path() { return settings_dir() / "storage.json"; }

StorageFile StorageFile::load(std::filesystem::path path) {
    StorageFile storage(std::move(path));
    const Result<std::string> text = read_text_file(storage.path_);
    if (!text) return storage;
    if (auto values = parse(*text)) storage.values_ = std::move(*values);
    return storage;
}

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
    if (it != values_.end()) return std::exchange(it->second, std::move(text));
    values_.emplace(std::string(key), std::move(text));
    return {};
}

StorageFile StorageFile::copy_without(std::string_view key) const {
    StorageFile copy(path_);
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

std::optional<std::map<std::string, std::string, std::less<>>> StorageFile::parse(std::string_view text) {
    std::map<std::string, std::string, std::less<>> values;
    json::Reader r(text);
    if (!r.begin_object("a map")) return std::nullopt;
    bool first = true;
    std::string key;
    while (r.next_key(first, key)) {
        std::string value;
        if (!r.read_colon() || !r.read_string(value)) return std::nullopt;
        values.insert_or_assign(key, std::move(value));  // a repeated key: the last one
    }
    if (!r.end_object() || !r.finish()) return std::nullopt;
    return values;
}

Status StorageFile::write() {
    if (Status st = create_folders(path_.parent_path()); !st) return st;
    file_text_.clear();
    append_json(file_text_);
    return write_file_atomic(path_, file_text_);
}

}  // namespace quill
