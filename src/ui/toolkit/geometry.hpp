// Points, rectangles and alignments of the window's drawing space. Units are
// the toolkit's points (logical pixels); y grows downward.
#pragma once

namespace quill::toolkit {

struct Vec2 {
    float x = 0.0f;
    float y = 0.0f;

    friend constexpr Vec2 operator+(Vec2 a, Vec2 b) noexcept { return {a.x + b.x, a.y + b.y}; }
    friend constexpr Vec2 operator-(Vec2 a, Vec2 b) noexcept { return {a.x - b.x, a.y - b.y}; }
    friend constexpr Vec2 operator*(Vec2 a, float s) noexcept { return {a.x * s, a.y * s}; }
    friend constexpr Vec2 operator*(float s, Vec2 a) noexcept { return {a.x * s, a.y * s}; }
    friend constexpr bool operator==(Vec2, Vec2) noexcept = default;
};

struct Rect {
    Vec2 min;
    Vec2 max;

    static constexpr Rect from_min_size(Vec2 min, Vec2 size) noexcept { return {min, min + size}; }
    static constexpr Rect from_center_size(Vec2 c, Vec2 size) noexcept {
        return {c - size * 0.5f, c + size * 0.5f};
    }

    constexpr float width() const noexcept { return max.x - min.x; }
    constexpr float height() const noexcept { return max.y - min.y; }
    constexpr Vec2 size() const noexcept { return max - min; }
    constexpr Vec2 center() const noexcept { return (min + max) * 0.5f; }
    constexpr bool contains(Vec2 p) const noexcept {
        return p.x >= min.x && p.x < max.x && p.y >= min.y && p.y < max.y;
    }
    // Grown by d on every side (shrunk for a negative d).
    constexpr Rect expand(float d) const noexcept { return {{min.x - d, min.y - d}, {max.x + d, max.y + d}}; }
    constexpr Rect translate(Vec2 d) const noexcept { return {min + d, max + d}; }
    constexpr Rect intersect(const Rect& o) const noexcept {
        return {{min.x > o.min.x ? min.x : o.min.x, min.y > o.min.y ? min.y : o.min.y},
                {max.x < o.max.x ? max.x : o.max.x, max.y < o.max.y ? max.y : o.max.y}};
    }
    friend constexpr bool operator==(const Rect&, const Rect&) noexcept = default;
};

// Where an anchor point lies on a box: its left/top edge, centre, or right/bottom edge.
enum class Align : unsigned char { Min, Center, Max };

struct Align2 {
    Align x = Align::Min;
    Align y = Align::Min;
};

// The top-left corner of a box of `size` whose `pivot` point lies on `anchor`.
constexpr Vec2 place_box(Vec2 anchor, Vec2 size, Align2 pivot) noexcept {
    const auto offset = [](Align a, float len) {
        return a == Align::Min ? 0.0f : a == Align::Center ? len * 0.5f : len;
    };
    return {anchor.x - offset(pivot.x, size.x), anchor.y - offset(pivot.y, size.y)};
}

}  // namespace quill::toolkit
