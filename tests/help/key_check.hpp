// Checks that a text names panel keys and knobs with their default PC keys:
// "PLAY [Space]", "trig key 9 [Q]", "knob A [A/S]", "LEVEL knob [Shift+Minus/Shift+Plus]".
#pragma once

#include <gtest/gtest.h>

#include <map>
#include <regex>
#include <string>
#include <string_view>
#include <utility>

#include "ui/keymap_model/keymap.hpp"
#include "ui/keymap_model/keymap_text.hpp"

namespace quill {

// The number of bracketed keys checked in `text`; a wrong one fails the test.
inline std::size_t check_pc_keys(std::string_view where, const std::string& text) {
    static const auto tables = [] {
        std::map<std::string, std::string> press;                         // panel label -> PC key
        std::map<std::string, std::pair<std::string, std::string>> knob;  // knob label -> down, up
        for (const KeyBinding& b : Keymap::defaults().entries) {
            if (b.action.kind == Action::Kind::Press) {
                press.emplace(panel_key_label(b.action.key), b.combo.text());
            } else {
                auto& keys = knob[std::string(knob_label(b.action.knob))];
                (b.action.up ? keys.second : keys.first) = b.combo.text();
            }
        }
        return std::pair{press, knob};
    }();
    const auto& [press, knob] = tables;
    static const std::regex named(
        R"(\b(TRIG|SRC|FLTR|AMP|FX|MOD|FUNC|TRK|PTN|SONG|KEYS|REC|PLAY|STOP|YES|NO|UP|DOWN|LEFT|RIGHT|PAGE|TEMPO|SAMPLING|SETTINGS|PRESET/KIT) \[([^\]]*)\])");
    static const std::regex trig(R"(trig keys? (\d+) \[([^\]]*)\])");
    static const std::regex knobs(R"((?:knob ([A-H]|LEVEL|MAIN VOL)|(LEVEL) knob) \[([^\]]*)\])");
    std::size_t checked = 0;
    for (std::sregex_iterator m(text.begin(), text.end(), named), end; m != end; ++m, ++checked)
        EXPECT_EQ((*m)[2].str(), press.at((*m)[1].str())) << where << ": " << text;
    for (std::sregex_iterator m(text.begin(), text.end(), trig), end; m != end; ++m, ++checked) {
        const auto it = press.find((*m)[1].str());
        if (it == press.end()) {
            ADD_FAILURE() << "no trig key " << (*m)[1].str() << ": " << where << ": " << text;
            continue;
        }
        EXPECT_EQ((*m)[2].str(), it->second) << where << ": " << text;
    }
    for (std::sregex_iterator m(text.begin(), text.end(), knobs), end; m != end; ++m, ++checked) {
        const std::string label = (*m)[1].matched ? (*m)[1].str() : (*m)[2].str();
        const auto& keys = knob.at(label);
        EXPECT_EQ((*m)[3].str(), keys.first + "/" + keys.second) << where << ": " << text;
    }
    return checked;
}

}  // namespace quill
