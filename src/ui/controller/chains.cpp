// Chains: the CHAIN screen's list and the putting in force of a typed list.
// The advance from one entry to the next is the cueing core's.
#include <algorithm>

#include "model/labels.hpp"
#include "ui/controller/arrange_messages.hpp"
#include "ui/controller/key_routes.hpp"

namespace quill {

namespace {

constexpr std::size_t CHAIN_ENTRY_MAX = 64;

}  // namespace

void App::open_chain(bool from_song_edit) {
    pattern_select = false;
    chain_to_song = from_song_edit;
    if (from_song_edit) chain_entry = !chain.empty() ? chain : chain_committed;
    else chain_entry.clear();
    if (chain_entry.size() > CHAIN_ENTRY_MAX) chain_entry.resize(CHAIN_ENTRY_MAX);
    chain_bank = std::min<std::uint64_t>(project.current, PATTERN_COUNT - 1) / TRIG_KEY_COUNT;
    screen = Screen::Chain;
    set_status_message(arrange_msg::CHAIN_OPEN);
}

void App::commit_chain(std::vector<std::uint64_t> list) {
    if (list.empty()) {
        set_status_message(arrange_msg::CHAIN_NONE);
        return;
    }
    for (std::uint64_t& p : list) p = std::min<std::uint64_t>(p, PATTERN_COUNT - 1);
    if (list.size() == 1) {
        select_pattern(list.front());
        return;
    }
    leave_song_and_chain();
    chain = std::move(list);
    if (engine_playing()) {
        chain_pos.reset();
        queue_pattern(chain.front(), true, 0);
    } else {
        jump_to_row(0);
    }
    std::string labels;
    for (const std::uint64_t p : chain) {
        if (!labels.empty()) labels += ' ';
        labels += pattern_label(p);
    }
    routes::say(*this, arrange_msg::CHAIN_IN_FORCE, chain.size(), labels);
}

}  // namespace quill
