// A vector of trivially copyable values that keeps up to N of them inline and moves
// to the heap beyond that. Copies are deep; equality compares length and elements.
#pragma once

#include <algorithm>
#include <cassert>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <type_traits>

namespace quill {

// heap_ decides where the elements live: null means inline_, anything else an owned array of cap_
// elements. Growing or moving the vector can therefore invalidate pointers and iterators.
template <typename T, std::size_t N>
class SmallVec {
    // Elements are moved with memcpy and memmove, which is valid only for such types.
    static_assert(std::is_trivially_copyable_v<T>, "SmallVec holds trivially copyable values");
    static_assert(N > 0);

public:
    using value_type = T;
    using size_type = std::size_t;
    using iterator = T*;
    using const_iterator = const T*;

    SmallVec() noexcept = default;
    SmallVec(std::initializer_list<T> init) { assign(init.begin(), init.size()); }
    SmallVec(const SmallVec& o) { assign(o.data(), o.size()); }
    SmallVec(SmallVec&& o) noexcept { take(o); }
    ~SmallVec() { release(); }

    SmallVec& operator=(const SmallVec& o) {
        if (this != &o) {
            // Emptied first so that a growing reserve copies none of the old elements. Without the
            // self check this would lose the contents.
            size_ = 0;
            assign(o.data(), o.size());
        }
        return *this;
    }
    SmallVec& operator=(SmallVec&& o) noexcept {
        if (this != &o) {
            // The old array has to go before take, which overwrites heap_ and, for an inline
            // source, expects it to be null.
            release();
            take(o);
        }
        return *this;
    }

    T* data() noexcept { return heap_ ? heap_ : inline_; }
    const T* data() const noexcept { return heap_ ? heap_ : inline_; }
    size_type size() const noexcept { return size_; }
    size_type capacity() const noexcept { return heap_ ? cap_ : N; }
    bool empty() const noexcept { return size_ == 0; }
    bool on_heap() const noexcept { return heap_ != nullptr; }

    iterator begin() noexcept { return data(); }
    iterator end() noexcept { return data() + size_; }
    const_iterator begin() const noexcept { return data(); }
    const_iterator end() const noexcept { return data() + size_; }

    T& operator[](size_type i) noexcept {
        assert(i < size_);
        return data()[i];
    }
    const T& operator[](size_type i) const noexcept {
        assert(i < size_);
        return data()[i];
    }
    // The vector must not be empty, as size_ - 1 would wrap around.
    T& back() noexcept { return (*this)[size_ - 1]; }
    const T& back() const noexcept { return (*this)[size_ - 1]; }

    void reserve(size_type n) {
        if (n <= capacity()) return;
        T* fresh = new T[n];
        if (size_) std::memcpy(fresh, data(), size_ * sizeof(T));
        // Freed only after the copy, since data() may still point into it. If new throws, the
        // vector is unchanged.
        delete[] heap_;
        heap_ = fresh;
        cap_ = static_cast<std::uint32_t>(n);
    }

    void push_back(const T& v) {
        if (size_ == capacity()) {
            const T copy = v;  // v may live inside this vector
            // Doubling keeps repeated appends cheap: with N = 4 the capacity goes 4, 8, 16.
            reserve(capacity() * 2);
            data()[size_++] = copy;
            return;
        }
        data()[size_++] = v;
    }

    // A heap array is kept for reuse, so on_heap() does not change.
    void clear() noexcept { size_ = 0; }

    // pos must point at an element, not at end(). Erasing index 1 of 4 moves two elements down,
    // and the returned iterator is at the one that followed.
    iterator erase(const_iterator pos) noexcept {
        auto* p = const_cast<T*>(pos);
        std::memmove(p, p + 1, static_cast<std::size_t>(end() - p - 1) * sizeof(T));
        --size_;
        return p;
    }

    friend bool operator==(const SmallVec& a, const SmallVec& b) noexcept {
        return std::equal(a.begin(), a.end(), b.begin(), b.end());
    }

private:
    // src must lie outside this vector, because reserve may free the array it points into.
    void assign(const T* src, size_type n) {
        reserve(n);
        if (n) std::memcpy(data(), src, n * sizeof(T));
        size_ = static_cast<std::uint32_t>(n);
    }
    // Expects heap_ to be null here. A heap array changes owner, inline elements are copied, and
    // the source ends up empty and usable.
    void take(SmallVec& o) noexcept {
        size_ = o.size_;
        if (o.heap_) {
            heap_ = o.heap_;
            cap_ = o.cap_;
            o.heap_ = nullptr;
            o.cap_ = 0;
        } else if (size_) {
            std::memcpy(inline_, o.inline_, size_ * sizeof(T));
        }
        o.size_ = 0;
    }
    void release() noexcept {
        delete[] heap_;
        heap_ = nullptr;
        cap_ = 0;
    }

    T inline_[N]{};
    T* heap_ = nullptr;
    std::uint32_t size_ = 0;
    std::uint32_t cap_ = 0;
};

}  // namespace quill
