// The bookkeeping of the window's kept tile pictures (see SdlWindow::draw_changed).
#pragma once

#include <cstddef>
#include <cstdint>
#include <unordered_map>
#include <vector>

namespace quill::toolkit::sdl {

// Which tile pictures a cache of `capacity` slots holds, by key; the slot used
// least recently is the one given to a new key when all are taken.
class TileCache {
public:
    explicit TileCache(std::uint32_t capacity = 0) : capacity_(capacity) {}

    std::uint32_t capacity() const noexcept { return capacity_; }
    std::size_t size() const noexcept { return slots_.size(); }
    // The slot holding `key`, marked as just used; -1 when none does.
    std::int64_t find(std::uint64_t key);
    // A slot for `key`, now holding it (the least recently used one's when
    // full). The capacity must not be 0.
    std::uint32_t insert(std::uint64_t key);
    // Forgets every key; `capacity` slots from now on.
    void clear(std::uint32_t capacity);

private:
    struct Slot {
        std::uint64_t key = 0;
        std::uint32_t newer = NONE, older = NONE;  // the use order, a list through the slots
    };
    static constexpr std::uint32_t NONE = ~0u;
    void unlink(std::uint32_t s) noexcept;
    void push_front(std::uint32_t s) noexcept;

    std::uint32_t capacity_;
    std::vector<Slot> slots_;
    std::unordered_map<std::uint64_t, std::uint32_t> index_;
    std::uint32_t newest_ = NONE, oldest_ = NONE;
};

}  // namespace quill::toolkit::sdl
