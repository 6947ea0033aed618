// The pop-ups that stand over a list: a list box of choices and a one-line
// box of equal cells for choosing a bank. Both clear their box first and show
// the choice under the cursor inverted; nothing outside the box changes.
#pragma once

#include <string_view>

#include "oled/oled_buffer.hpp"
#include "ui/menu/text_list.hpp"

namespace quill {

// The first of the (at most six) items a pop-up list shows: the cursor stays on
// the fourth line once it passes item 3.
int popup_first_item(int count, int cursor) noexcept;

namespace Oled {

// An 88 x 54 box at column x from row 10 with a title bar and up to six items.
// Item texts are not fitted.
void popup_list(OledBuffer& buf, int x, std::string_view title, TextList items, int cursor);

// A 120 x 28 box from (4, 18) with a title bar and one row of equal cells, one
// per item, each text fitted to its cell. With no items only box and title
// are drawn.
void bank_grid(OledBuffer& buf, std::string_view title, TextList items, int cursor);

}  // namespace Oled

}  // namespace quill
