// The stored patterns of a project: a list whose copies share the patterns.
//
// Copying the list copies one pointer per pattern; a pattern is copied only
// when it is written through a list while another list still holds it, so a
// copy of a project costs its patterns only where they differ afterwards.
// Reads are const (operator[], iteration, front, back); a write goes through
// edit(i), set(i, p) or the operations on the whole list, and never changes
// what another list holds:
//
//   PatternList kept = project.patterns;       // 128 pointers
//   project.patterns.edit(3).name = "FILL";    // pattern 3 is copied once
//   kept[3].name                               // still the old name
//
// Thread: a list and its copies may live on different threads, each list used
// by one thread at a time. A pattern is written only through a list that
// holds it alone, so no other thread can reach it then.
#pragma once

#include <atomic>
#include <cstddef>
#include <iterator>
#include <vector>

#include "model/pattern.hpp"

namespace quill {

class PatternList {
    struct Node;

    // One counted reference to a node.
    class Ref {
    public:
        explicit Ref(Pattern pattern);
        Ref(const Ref& other) noexcept;
        Ref(Ref&& other) noexcept : node_(other.node_) { other.node_ = nullptr; }
        Ref& operator=(const Ref& other) noexcept;
        Ref& operator=(Ref&& other) noexcept;
        ~Ref();

        const Pattern& get() const noexcept;
        // The pattern to write: the node's when no other reference holds it,
        // else a copy in a node of its own.
        Pattern& write();
        bool same_node(const Ref& other) const noexcept { return node_ == other.node_; }

    private:
        void release() noexcept;
        Node* node_;
    };

public:
    class const_iterator {
    public:
        using iterator_category = std::forward_iterator_tag;
        using value_type = Pattern;
        using difference_type = std::ptrdiff_t;
        using pointer = const Pattern*;
        using reference = const Pattern&;

        const_iterator() = default;
        reference operator*() const noexcept { return it_->get(); }
        pointer operator->() const noexcept { return &it_->get(); }
        const_iterator& operator++() noexcept {
            ++it_;
            return *this;
        }
        const_iterator operator++(int) noexcept {
            const_iterator old = *this;
            ++it_;
            return old;
        }
        bool operator==(const const_iterator&) const = default;

    private:
        friend class PatternList;
        explicit const_iterator(std::vector<Ref>::const_iterator it) : it_(it) {}
        std::vector<Ref>::const_iterator it_;
    };

    PatternList() = default;
    explicit PatternList(std::vector<Pattern> patterns);

    std::size_t size() const noexcept { return refs_.size(); }
    bool empty() const noexcept { return refs_.empty(); }
    const Pattern& operator[](std::size_t i) const noexcept { return refs_[i].get(); }
    const Pattern& front() const noexcept { return refs_.front().get(); }
    const Pattern& back() const noexcept { return refs_.back().get(); }
    const_iterator begin() const noexcept { return const_iterator(refs_.begin()); }
    const_iterator end() const noexcept { return const_iterator(refs_.end()); }

    // Pattern i to write in place; copied first when another list holds it.
    // The reference is valid until the list is copied or changed otherwise.
    Pattern& edit(std::size_t i) { return refs_[i].write(); }
    // Replaces pattern i.
    void set(std::size_t i, Pattern pattern);
    // Makes patterns i and j trade places.
    void swap(std::size_t i, std::size_t j) noexcept;
    // std::rotate of the patterns [first, last) so that `middle` comes first.
    void rotate(std::size_t first, std::size_t middle, std::size_t last);

    void push_back(Pattern pattern);
    // Cut, or filled with default patterns.
    void resize(std::size_t n);
    void reserve(std::size_t n) { refs_.reserve(n); }
    void clear() noexcept { refs_.clear(); }

    // Whether pattern i of this list and of `other` is one and the same.
    bool shares(std::size_t i, const PatternList& other) const noexcept {
        return i < size() && i < other.size() && refs_[i].same_node(other.refs_[i]);
    }

    // Equal contents (a shared pattern is equal without a look).
    bool operator==(const PatternList& other) const;

private:
    std::vector<Ref> refs_;
};

}  // namespace quill
