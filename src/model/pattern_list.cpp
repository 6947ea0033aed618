/*
 * Keeps each pattern in a heap node with a reference count, so copying a list only raises counts.
 * Changes to one pattern pass through Ref::write, which gives the list its own node first when the
 * count is not 1. Moving, swapping and rotating shift pointers and leave the patterns where they
 * are.
 */
#include "model/pattern_list.hpp"

#include <algorithm>
#include <utility>

namespace quill {

struct PatternList::Node {
    // References to this node. Dropping one releases what its holder did to
    // the pattern; the check before a write in place acquires it.
    std::atomic<std::size_t> refs{1};
    Pattern pattern;

    explicit Node(Pattern p) : pattern(std::move(p)) {}
};

PatternList::Ref::Ref(Pattern pattern) : node_(new Node(std::move(pattern))) {}

// Relaxed order is enough, since `other` already keeps the node alive during the copy. A
// moved-from Ref holds null and is copied as null.
PatternList::Ref::Ref(const Ref& other) noexcept : node_(other.node_) {
    if (node_) node_->refs.fetch_add(1, std::memory_order_relaxed);
}

PatternList::Ref& PatternList::Ref::operator=(const Ref& other) noexcept {
    // Covers self-assignment and two Refs on one node, where the count would end up unchanged.
    if (node_ == other.node_) return *this;
    if (other.node_) other.node_->refs.fetch_add(1, std::memory_order_relaxed);
    release();
    node_ = other.node_;
    return *this;
}

PatternList::Ref& PatternList::Ref::operator=(Ref&& other) noexcept {
    if (this == &other) return *this;
    release();
    node_ = std::exchange(other.node_, nullptr);
    return *this;
}

PatternList::Ref::~Ref() { release(); }

void PatternList::Ref::release() noexcept {
    // The holder that takes the count from 1 to 0 deletes the node. Clearing the pointer makes a
    // second call harmless.
    if (node_ && node_->refs.fetch_sub(1, std::memory_order_acq_rel) == 1) delete node_;
    node_ = nullptr;
}

const Pattern& PatternList::Ref::get() const noexcept { return node_->pattern; }

Pattern& PatternList::Ref::write() {
    if (node_->refs.load(std::memory_order_acquire) != 1) {
        // The copy is made before the release, so if it throws, this Ref still holds the old node.
        Node* own = new Node(node_->pattern);
        release();
        node_ = own;
    }
    return node_->pattern;
}

PatternList::PatternList(std::vector<Pattern> patterns) {
    refs_.reserve(patterns.size());
    for (Pattern& p : patterns) refs_.emplace_back(std::move(p));
}

// Other lists keep the old pattern, since only this slot's pointer is replaced.
void PatternList::set(std::size_t i, Pattern pattern) { refs_[i] = Ref(std::move(pattern)); }

void PatternList::swap(std::size_t i, std::size_t j) noexcept { std::swap(refs_[i], refs_[j]); }

void PatternList::rotate(std::size_t first, std::size_t middle, std::size_t last) {
    const auto at = [&](std::size_t i) { return refs_.begin() + static_cast<std::ptrdiff_t>(i); };
    std::rotate(at(first), at(middle), at(last));
}

void PatternList::push_back(Pattern pattern) { refs_.emplace_back(std::move(pattern)); }

void PatternList::resize(std::size_t n) {
    // Cutting or keeping the size returns early, so no default pattern is built. Growing from 1 to
    // 128 makes one node that 127 slots refer to.
    if (n <= refs_.size()) {
        refs_.erase(refs_.begin() + static_cast<std::ptrdiff_t>(n), refs_.end());
        return;
    }
    // The new slots share one default pattern until one of them is written.
    refs_.resize(n, Ref(Pattern{}));
}

bool PatternList::operator==(const PatternList& other) const {
    // The size test comes first, as the loop indexes both lists by this one's size.
    if (size() != other.size()) return false;
    for (std::size_t i = 0; i < size(); ++i)
        if (!refs_[i].same_node(other.refs_[i]) && !(refs_[i].get() == other.refs_[i].get())) return false;
    return true;
}

}  // namespace quill
