/*
 * Keeps decoded samples in a short list that is searched from the front under a mutex.
 * load_sample_cached turns a reference into a path, and load then looks it up, decodes it on a
 * miss and stores the result.
 */
#include "factory/refs/sample_cache.hpp"

#include <memory>
#include <utility>

#include "factory/refs/factory_refs.hpp"
#include "sample/load_sample.hpp"

namespace quill {

SampleCache SAMPLE_CACHE;

bool paths_equal(const SampleCacheKey& a, const SampleCacheKey& b) {
    if (a.rate != b.rate) return false;
    // path::compare goes element by element, so "a//b" equals "a/b".
    return a.path.native() == b.path.native() || a.path == b.path;
}

SharedSample SampleCache::find(const SampleCacheKey& key) const {
    std::lock_guard lock(mutex_);
    for (const Entry& e : entries_)
        if (paths_equal(e.key, key)) return e.sample;
    return nullptr;
}

void SampleCache::insert(SampleCacheKey key, SharedSample sample) {
    std::lock_guard lock(mutex_);
    // The limit is tested before the search for an equal key, so replacing an entry in a full
    // cache also clears it: 64 entries become 1.
    if (entries_.size() >= SAMPLE_CACHE_LIMIT) entries_.clear();
    for (Entry& e : entries_) {
        if (paths_equal(e.key, key)) {
            e.sample = std::move(sample);
            return;
        }
    }
    entries_.push_back(Entry{std::move(key), std::move(sample)});
}

SharedSample SampleCache::load(const std::filesystem::path& path, std::uint32_t rate) {
    SampleCacheKey key{path, rate};
    // find and insert each take mutex_ themselves, and it is not recursive, so load must not hold
    // it here. Two threads that miss together both decode the file, and each returns its own
    // sample.
    if (SharedSample hit = find(key)) return hit;
    Result<SampleData> decoded = load_sample_file(path, rate);
    if (!decoded) return nullptr;
    auto sample = std::make_shared<const SampleData>(std::move(*decoded));
    insert(std::move(key), sample);
    return sample;
}

std::size_t SampleCache::size() const {
    std::lock_guard lock(mutex_);
    return entries_.size();
}

SharedSample load_sample_cached(std::string_view reference, std::uint32_t rate) {
    const auto path = factory_sample_path(reference);
    if (!path) return nullptr;
    return SAMPLE_CACHE.load(*path, rate);
}

}  // namespace quill
