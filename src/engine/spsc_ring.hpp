// Lock-free single-producer, single-consumer ring.
//
// Every queue that an audio thread touches is one of these: a fixed-capacity
// ring shared by exactly one producing thread (which holds the RingProducer)
// and one consuming thread (which holds the RingConsumer).
//
//   auto [tx, rx] = SpscRing<int>::create(256);
//   if (!tx.push(std::move(v))) { /* full: v is untouched, the caller decides */ }
//   if (auto v = rx.pop()) { ... }
//
// Overflow policy: a push onto a full ring fails and overwrites nothing; the
// value stays with the caller, who decides whether to drop it, park it or
// retry later. A pop from an empty ring returns nothing.
//
// Positions run from 0 to 2 * capacity - 1 and then wrap to 0, so a full ring
// (producer exactly `capacity` ahead) and an empty one (positions equal) are
// told apart without a spare slot. Each position is written by one thread only
// and published with release ordering after its slot was written or read; the
// other side reads it with acquire ordering before touching the slot. Each end
// keeps a private copy of the other side's position and re-reads the shared one
// only when the copy says full (producer) or empty (consumer).
//
// The slots are allocated once, in create(); push and pop never allocate, lock
// or wait. The shared block lives until both ends are dropped: the end dropped
// last destroys the elements still queued, frees the slots and the block, on
// its own thread. Elements must be nothrow-movable so that push and pop are
// noexcept on the audio thread.
#pragma once

#include <algorithm>
#include <atomic>
#include <cassert>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>
#include <optional>
#include <type_traits>
#include <utility>

namespace quill {

template <class T> class SpscRing;
template <class T> class RingProducer;
template <class T> class RingConsumer;
template <class T> class RingEnd;

// The two ends of a freshly built ring; destructure with
// `auto [producer, consumer] = SpscRing<T>::create(n);`.
template <class T>
struct RingEnds {
    RingProducer<T> producer;
    RingConsumer<T> consumer;
};

// The block shared by both ends. Only the ends touch it; it is never used
// directly. Aligned to 128 bytes with each position on a 128-byte line of its
// own, so the two threads never write the same cache line.
template <class T>
class alignas(128) SpscRing {
    static_assert(std::is_nothrow_move_constructible_v<T>,
                  "ring elements are moved on the audio thread and must not throw");
    static_assert(std::is_nothrow_destructible_v<T>);

public:
    // Builds a ring of `capacity` slots (a capacity of 0 is taken as 1).
    // Allocates; a failed allocation ends the process like every other one.
    // Thread: any (not the audio thread)
    static RingEnds<T> create(std::uint64_t capacity) {
        assert(capacity >= 1 && "a ring needs at least one slot");
        capacity = std::max<std::uint64_t>(capacity, 1);
        auto slots = std::make_unique<Slot[]>(capacity);
        auto* ring = new SpscRing(capacity, slots.get());
        slots.release();  // now owned by the ring
        return RingEnds<T>{RingProducer<T>(ring), RingConsumer<T>(ring)};
    }

    SpscRing(const SpscRing&) = delete;
    SpscRing& operator=(const SpscRing&) = delete;

private:
    friend class RingEnd<T>;
    friend class RingProducer<T>;
    friend class RingConsumer<T>;

    struct Slot {
        alignas(T) std::byte bytes[sizeof(T)];
    };

    static constexpr std::uint8_t CLOSED_BIT = 0x80;

    SpscRing(std::uint64_t capacity, Slot* slots) noexcept
        : capacity_(capacity), slots_(slots) {}

    ~SpscRing() { delete[] slots_; }

    // Slot index of position p (p < 2 * capacity).
    static std::uint64_t index(std::uint64_t p, std::uint64_t capacity) noexcept {
        return p < capacity ? p : p - capacity;
    }

    // The position after p, wrapping from 2 * capacity - 1 back to 0.
    static std::uint64_t next(std::uint64_t p, std::uint64_t capacity) noexcept {
        return p + 1 == 2 * capacity ? 0 : p + 1;
    }

    // How far `ahead` is in front of `behind`, counted modulo 2 * capacity.
    static std::uint64_t distance(std::uint64_t ahead, std::uint64_t behind,
                                  std::uint64_t capacity) noexcept {
        return ahead >= behind ? ahead - behind : ahead + 2 * capacity - behind;
    }

    T* element(std::uint64_t p) noexcept {
        return std::launder(reinterpret_cast<T*>(slots_[index(p, capacity_)].bytes));
    }

    // Called by each end as it is dropped. The first caller leaves the ring to
    // the other end; the second destroys what is still queued and frees it all.
    static void release(SpscRing* ring) noexcept {
        const auto old = ring->closed_.fetch_or(CLOSED_BIT, std::memory_order_acq_rel);
        if ((old & CLOSED_BIT) == 0) return;
        const auto cap = ring->capacity_;
        const auto tail = ring->producer_pos_.load(std::memory_order_acquire);
        for (auto p = ring->consumer_pos_.load(std::memory_order_acquire); p != tail;
             p = next(p, cap)) {
            std::destroy_at(ring->element(p));
        }
        delete ring;
    }

    bool closed() const noexcept {
        return (closed_.load(std::memory_order_acquire) & CLOSED_BIT) != 0;
    }

    // Written by the consumer only.
    alignas(128) std::atomic<std::uint64_t> consumer_pos_{0};
    // Written by the producer only; 128 bytes after the consumer position.
    alignas(128) std::atomic<std::uint64_t> producer_pos_{0};
    // Read-only after construction, apart from the closed flag, which is
    // written once by each end as it is dropped.
    alignas(128) const std::uint64_t capacity_;
    Slot* const slots_;
    std::atomic<std::uint8_t> closed_{0};
};

// What both ends hold: the shared block, the end's own position and its
// private copy of the other side's position. Moving an end hands the ring
// over; dropping the last end of a ring frees it.
template <class T>
class RingEnd {
public:
    // Thread: any (lock-free)
    std::uint64_t capacity() const noexcept { return capacity_; }

    // False once this end has been moved from.
    // Thread: any (lock-free), the owning thread only
    explicit operator bool() const noexcept { return ring_ != nullptr; }

protected:
    RingEnd(RingEnd&& other) noexcept
        : ring_(std::exchange(other.ring_, nullptr)),
          capacity_(other.capacity_),
          pos_(other.pos_),
          other_pos_(other.other_pos_) {}

    RingEnd& operator=(RingEnd&& other) noexcept {
        if (this != &other) {
            reset();
            ring_ = std::exchange(other.ring_, nullptr);
            capacity_ = other.capacity_;
            pos_ = other.pos_;
            other_pos_ = other.other_pos_;
        }
        return *this;
    }

    RingEnd(const RingEnd&) = delete;
    RingEnd& operator=(const RingEnd&) = delete;

    // Thread: the thread that owns the end; frees the ring when it is the last end
    ~RingEnd() { reset(); }

    explicit RingEnd(SpscRing<T>* ring) noexcept : ring_(ring), capacity_(ring->capacity_) {}

    void reset() noexcept {
        if (ring_) SpscRing<T>::release(std::exchange(ring_, nullptr));
    }

    SpscRing<T>* ring_;
    std::uint64_t capacity_;
    std::uint64_t pos_ = 0;        // this end's position
    std::uint64_t other_pos_ = 0;  // last seen position of the other end
};

// The producing end. Owned by the one thread that pushes; move-only.
template <class T>
class RingProducer : public RingEnd<T> {
public:
    // Moves `value` into the ring. Returns false when the ring is full; then
    // `value` has not been touched and still belongs to the caller.
    // Thread: any (lock-free), the producing thread only
    [[nodiscard]] bool push(T&& value) noexcept {
        if (!make_room()) return false;
        ::new (static_cast<void*>(this->ring_->element(this->pos_))) T(std::move(value));
        publish();
        return true;
    }

    // Copies `value` into the ring; for plain data such as frames and MIDI words.
    // Thread: any (lock-free), the producing thread only
    [[nodiscard]] bool push(const T& value) noexcept
        requires std::is_trivially_copyable_v<T>
    {
        if (!make_room()) return false;
        ::new (static_cast<void*>(this->ring_->element(this->pos_))) T(value);
        publish();
        return true;
    }

private:
    friend class SpscRing<T>;

    explicit RingProducer(SpscRing<T>* ring) noexcept : RingEnd<T>(ring) {}

    // True when the slot at pos_ is free, re-reading the consumer position
    // only when the cached one says the ring is full.
    bool make_room() noexcept {
        assert(this->ring_ && "push on a moved-from ring end");
        const auto cap = this->capacity_;
        if (SpscRing<T>::distance(this->pos_, this->other_pos_, cap) != cap) return true;
        this->other_pos_ = this->ring_->consumer_pos_.load(std::memory_order_acquire);
        return SpscRing<T>::distance(this->pos_, this->other_pos_, cap) != cap;
    }

    void publish() noexcept {
        this->pos_ = SpscRing<T>::next(this->pos_, this->capacity_);
        this->ring_->producer_pos_.store(this->pos_, std::memory_order_release);
    }
};

// The consuming end. Owned by the one thread that pops; move-only.
template <class T>
class RingConsumer : public RingEnd<T> {
public:
    // Takes the oldest element out of the ring, or nothing when it is empty.
    // Thread: any (lock-free), the consuming thread only
    std::optional<T> pop() noexcept {
        assert(this->ring_ && "pop on a moved-from ring end");
        if (this->pos_ == this->other_pos_) {
            this->other_pos_ = this->ring_->producer_pos_.load(std::memory_order_acquire);
            if (this->pos_ == this->other_pos_) return std::nullopt;
        }
        T* slot = this->ring_->element(this->pos_);
        std::optional<T> out(std::move(*slot));
        std::destroy_at(slot);
        this->pos_ = SpscRing<T>::next(this->pos_, this->capacity_);
        this->ring_->consumer_pos_.store(this->pos_, std::memory_order_release);
        return out;
    }

    // Elements in the ring now (re-reads the producer position).
    // Thread: any (lock-free), the consuming thread only
    std::uint64_t size() noexcept {
        assert(this->ring_ && "size on a moved-from ring end");
        this->other_pos_ = this->ring_->producer_pos_.load(std::memory_order_acquire);
        return SpscRing<T>::distance(this->other_pos_, this->pos_, this->capacity_);
    }

    // True once the producing end has been dropped. Everything it pushed is
    // then visible to pop(): read this first, then drain, and stop when it
    // was true and the ring came up empty.
    // Thread: any (lock-free), the consuming thread only
    bool is_closed() const noexcept {
        assert(this->ring_ && "is_closed on a moved-from ring end");
        return this->ring_->closed();
    }

private:
    friend class SpscRing<T>;

    explicit RingConsumer(SpscRing<T>* ring) noexcept : RingEnd<T>(ring) {}
};

}  // namespace quill
