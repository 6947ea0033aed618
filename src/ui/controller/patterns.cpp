// The small pattern operations around the cueing core: the temporary save and
// RELOAD of the current pattern, and PAGE SETUP's per-pattern or per-track
// lengths.
#include "model/labels.hpp"
#include "ui/controller/arrange_messages.hpp"
#include "ui/controller/key_routes.hpp"
#include "ui/controller/page_lengths.hpp"

namespace quill {

void App::save_pattern_temp() {
    temp_patterns.insert_or_assign(project.current, project.working_pattern());
    routes::say(*this, arrange_msg::SAVED_TEMPORARY, pattern_label(project.current));
}

void App::reload_pattern() {
    const std::uint64_t c = project.current;
    // The temporary save stays: a second RELOAD gives the same pattern.
    if (const auto temp = temp_patterns.find(c); temp != temp_patterns.end()) project.load_pattern(temp->second);
    else if (c < saved_patterns.size()) project.load_pattern(saved_patterns[c]);
    else project.load_pattern(Pattern{});
    dirty = true;
    routes::say(*this, arrange_msg::RELOADED, pattern_label(c));
}

void App::toggle_page_setup_mode() {
    Setup& setup = project.setup;
    setup.per_track = !setup.per_track;
    const std::uint64_t pattern_length = std::clamp<std::uint64_t>(project.length, 1, MAX_PATTERN_STEPS);
    std::uint64_t visible = pattern_length;
    if (setup.per_track) {
        setup.tlen.fill(static_cast<std::uint8_t>(pattern_length));
        setup.tspeed.fill(setup.speed);
        setup.change = 0;
        setup.reset = static_cast<std::uint16_t>(std::min<std::uint64_t>(project.length, 1024));
        visible = std::clamp<std::uint64_t>(setup.tlen[routes::active_track(*this)], 1, MAX_PATTERN_STEPS);
    }
    step_page = std::min(step_page, pages_of_length(visible) - 1);
    dirty = true;
    set_status_message(setup.per_track ? arrange_msg::PER_TRACK : arrange_msg::PER_PATTERN);
}

}  // namespace quill
