// One row of a menu list as the menu builders make it.
#pragma once

#include <cstdint>
#include <string>
#include <utility>

namespace quill {

// What a row shows at its right edge.
struct MenuValue {
    enum class Kind : std::uint8_t {
        None = 0,   // nothing
        More = 1,   // three dots: the row leads to a further page or step
        Text = 2,   // a text, right-aligned
        Check = 3,  // a check box
    };

    Kind kind = Kind::None;
    std::string text;  // Text only
    bool on = false;   // Check only

    static MenuValue none() { return {}; }
    static MenuValue more() { return {Kind::More, {}, false}; }
    static MenuValue of_text(std::string t) { return {Kind::Text, std::move(t), false}; }
    static MenuValue check(bool on) { return {Kind::Check, {}, on}; }

    friend bool operator==(const MenuValue&, const MenuValue&) = default;
};

struct MenuRow {
    std::string group;  // may be empty
    std::string label;  // the row's name
    MenuValue value;

    friend bool operator==(const MenuRow&, const MenuRow&) = default;
};

}  // namespace quill
