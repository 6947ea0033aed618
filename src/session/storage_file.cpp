#include "session/storage_file.hpp"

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

void StorageFile::set(std::string_view key, std::string text) {
    const auto it = values_.find(key);
    if (it != values_.end())
        it->second = std::move(text);
    else
        values_.emplace(std::string(key), std::move(text));
}

void StorageFile::remove(std::string_view key) {
    const auto it = values_.find(key);
    if (it != values_.end()) values_.erase(it);
}

std::string StorageFile::to_json() const {
    json::Writer w(json::Form::Pretty);
    w.begin_object();
    for (const auto& [key, text] : values_) {
        w.key(key);
        w.string(text);
    }
    w.end_object();
    return w.take();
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

Status StorageFile::write() const {
    if (Status st = create_folders(path_.parent_path()); !st) return st;
    return write_file_atomic(path_, to_json());
}

}  // namespace quill
