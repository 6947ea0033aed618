/*
 * Collects a page's parameter ids by running page_knobs over every layout it can take, using a
 * scratch value list instead of a real track.
 */
#include "params/page_map.hpp"

#include <algorithm>

#include "params/counts.hpp"

namespace quill {

std::vector<std::uint8_t> page_param_ids(Page page, Machine machine) {
    std::vector<std::uint8_t> ids;
    std::array<std::int16_t, PARAM_COUNT> values{};
    const unsigned subs = subpage_count(page, machine);
    for (unsigned sub = 0; sub < subs; ++sub) {
        for (std::int16_t mach = 0; mach <= 5; ++mach) {
            for (std::int16_t mode = 0; mode <= 1; ++mode) {
                values[pid::AMP_MODE] = mode;
                values[pid::MACH] = mach;
                // Keeps first appearances: Amp on Oneshot lists the mode 0 knobs, then mode 1
                // appends 57 and 58.
                for (const auto& knob : page_knobs(page, machine, sub, values))
                    if (knob && std::find(ids.begin(), ids.end(), *knob) == ids.end()) ids.push_back(*knob);
            }
        }
    }
    return ids;
}

}  // namespace quill
