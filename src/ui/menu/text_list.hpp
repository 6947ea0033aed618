// A read-only view of a list of texts held as std::string or std::string_view,
// so that widgets take static label tables and built lists alike.
#pragma once

#include <concepts>
#include <cstddef>
#include <ranges>
#include <string>
#include <string_view>

namespace quill {

class TextList {
public:
    TextList() = default;
    // Any contiguous sequence of std::string or of std::string_view (vector,
    // array, span, built-in array).
    template <class C>
        requires std::ranges::contiguous_range<const C&> &&
                 std::same_as<std::ranges::range_value_t<const C&>, std::string>
    TextList(const C& texts) : strings_(std::ranges::data(texts)), size_(std::ranges::size(texts)) {}
    template <class C>
        requires std::ranges::contiguous_range<const C&> &&
                 std::same_as<std::ranges::range_value_t<const C&>, std::string_view>
    TextList(const C& texts) : views_(std::ranges::data(texts)), size_(std::ranges::size(texts)) {}

    std::size_t size() const noexcept { return size_; }
    bool empty() const noexcept { return size_ == 0; }
    std::string_view operator[](std::size_t i) const noexcept {
        return strings_ ? std::string_view(strings_[i]) : views_[i];
    }

private:
    const std::string* strings_ = nullptr;
    const std::string_view* views_ = nullptr;
    std::size_t size_ = 0;
};

}  // namespace quill
