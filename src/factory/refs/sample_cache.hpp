// The process-wide cache of decoded factory samples, shared by every caller that
// loads a "factory:" reference.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <mutex>
#include <string_view>
#include <vector>

#include "model/sample_source.hpp"

namespace quill {

struct SampleCacheKey {
    std::filesystem::path path;
    std::uint32_t rate = 0;
};

// Equal rates and the same path: byte for byte, or part by part (repeated
// separators make no difference); letter case counts.
bool paths_equal(const SampleCacheKey& a, const SampleCacheKey& b);

// Decoded samples by (file, rate), at most SAMPLE_CACHE_LIMIT of them. An
// insertion that finds the cache full empties it first; nothing else removes an
// entry, so the cache keeps every sample alive until such a clearing. Samples
// handed out stay valid after it (they are shared). Failures are not remembered.
class SampleCache {
public:
    static constexpr std::size_t SAMPLE_CACHE_LIMIT = 64;

    // The cached sample of (path, rate); on a miss the file is decoded with
    // load_sample_file, outside the lock, and inserted, replacing an entry that
    // another thread inserted meanwhile. Null when the file cannot be decoded.
    // Thread: any (blocking I/O outside the lock; never the audio thread)
    SharedSample load(const std::filesystem::path& path, std::uint32_t rate);

    // Thread: any
    std::size_t size() const;

private:
    struct Entry {
        SampleCacheKey key;
        SharedSample sample;
    };

    SharedSample find(const SampleCacheKey& key) const;
    void insert(SampleCacheKey key, SharedSample sample);

    mutable std::mutex mutex_;
    std::vector<Entry> entries_;  // guarded by mutex_
};

// The one cache of the process, empty at start.
extern SampleCache SAMPLE_CACHE;

// The decoded factory sample a reference names, at `rate`, through SAMPLE_CACHE:
// two requests for the same file and rate share one decode. Null when the text is
// not a "factory:" reference that names a file of the library (factory_sample_path),
// or when that file cannot be decoded; the decoder's message is dropped.
// Thread: any (blocking I/O; never the audio thread)
SharedSample load_sample_cached(std::string_view reference, std::uint32_t rate);

}  // namespace quill
