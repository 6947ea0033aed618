// The rows of the SETUP list as the screen shows them.
#include <algorithm>
#include <span>
#include <string>

#include "params/param_defs.hpp"
#include "params/scales.hpp"
#include "params/value_text.hpp"
#include "ui/app/app.hpp"

namespace quill {

MenuRow App::setup_row(std::uint64_t n) const {
    const std::size_t t = active_track();
    const Track& tr = project.tracks[t];
    MenuRow row;
    // Rows 0 to 2 belong to the whole kit. The others act on the active track, shown counting from
    // 1.
    row.group = n <= 2 ? std::string("KIT") : "TRACK " + std::to_string(t + 1);
    // A value missing from a short list is shown as 0 instead of being read past the end.
    const auto value_text = [&](int id) {
        const auto i = static_cast<std::size_t>(id);
        return param_value_text(id, i < tr.values.size() ? tr.values[i] : 0, std::span<const std::string>());
    };
    // Any row number above 15 is shown as RENAME, the last row.
    switch (std::min<std::uint64_t>(n, 15)) {
        case 0: row.label = "CONTROL ALL CONFIG"; row.value = MenuValue::more(); break;
        case 1: row.label = "COMPRESSOR ROUTING"; row.value = MenuValue::more(); break;
        case 2: row.label = "TRACK SWAP"; row.value = MenuValue::more(); break;
        case 3: case 4: case 5: case 6: case 7: {
            // Rows 3 to 7 are parameters 95 to 99, so row 4 shows parameter 96.
            const int id = 95 + static_cast<int>(n - 3);
            row.label = PARAM_DEFS[static_cast<std::size_t>(id)].name;
            std::string text = value_text(id);
            // Parameter 96 stands in brackets unless parameter 95 is present and equal to 1.
            if (id == 96 && (tr.values.size() <= 95 || tr.values[95] != 1)) text = "(" + text + ")";
            row.value = MenuValue::of_text(std::move(text));
            break;
        }
        case 8: row.label = "PORTAMENTO"; row.value = MenuValue::more(); break;
        case 15: row.label = "RENAME"; row.value = MenuValue::more(); break;
        // Only rows 9 to 14 get here, giving indices 0 to 5: row 11 is MOD_SOURCES[2]. A row added
        // to the list must keep this offset right.
        default: row.label = MOD_SOURCES[static_cast<std::size_t>(n - 9)]; row.value = MenuValue::more(); break;
    }
    return row;
}

}  // namespace quill
