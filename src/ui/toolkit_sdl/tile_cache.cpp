/*
 * Hands out slot numbers by key in least recently used order, using a map from key to slot and a
 * doubly linked list threaded through the slots by index. A hit in find() moves its slot to the
 * front; insert() adds slots up to the capacity, then reuses the one at the back.
 */
#include "ui/toolkit_sdl/tile_cache.hpp"

namespace quill::toolkit::sdl {

std::int64_t TileCache::find(std::uint64_t key) {
    const auto it = index_.find(key);
    if (it == index_.end()) return -1;
    unlink(it->second);
    push_front(it->second);
    return it->second;
}

std::uint32_t TileCache::insert(std::uint64_t key) {
    if (const std::int64_t s = find(key); s >= 0) return static_cast<std::uint32_t>(s);
    std::uint32_t s;
    if (slots_.size() < capacity_) {
        s = static_cast<std::uint32_t>(slots_.size());
        slots_.emplace_back();
    } else {
        s = oldest_;
        unlink(s);
        // Must come before the slot's key is overwritten, or the old key would still lead here.
        index_.erase(slots_[s].key);
    }
    slots_[s].key = key;
    index_[key] = s;
    push_front(s);
    return s;
}

void TileCache::clear(std::uint32_t capacity) {
    capacity_ = capacity;
    slots_.clear();
    index_.clear();
    newest_ = oldest_ = NONE;
}

void TileCache::unlink(std::uint32_t s) noexcept {
    Slot& slot = slots_[s];
    if (slot.newer != NONE) slots_[slot.newer].older = slot.older;
    else newest_ = slot.older;
    if (slot.older != NONE) slots_[slot.older].newer = slot.newer;
    else oldest_ = slot.newer;
    slot.newer = slot.older = NONE;
}

void TileCache::push_front(std::uint32_t s) noexcept {
    slots_[s].older = newest_;
    slots_[s].newer = NONE;
    if (newest_ != NONE) slots_[newest_].newer = s;
    newest_ = s;
    if (oldest_ == NONE) oldest_ = s;
}

}  // namespace quill::toolkit::sdl
