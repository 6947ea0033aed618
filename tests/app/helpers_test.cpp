// The small helpers of the App that the panel, screens and menus share.
#include <gtest/gtest.h>

#include <set>

#include "support/app_rig.hpp"
#include "ui/app/pc_keys.hpp"

namespace quill {
namespace {

using test_support::AppRig;
using test_support::RigOptions;

// Calls the shared helpers mostly without running frames, comparing their results with fixed
// values or with the tables they rely on. The cases lean towards the edges: steps outside the
// pattern, empty slots, repeated names, broken UTF-8 and a second question asked over the first.
// The opening table pins the number of sub-pages for each page and machine.
TEST(AppHelpers, SubPageCountsByMachine) {
    struct Row {
        Machine machine;
        // The index is cast straight to Page, so the columns must keep the order of that enum.
        std::array<std::uint64_t, 6> counts;  // Trig Src Fltr Amp Fx Mod
    };
    const Row rows[] = {
        {Machine::Treska, {2, 1, 2, 1, 1, 3}},
        {Machine::Midi, {2, 1, 2, 2, 1, 2}},
        {Machine::Oneshot, {2, 2, 2, 1, 1, 3}},
        {Machine::Werp, {2, 2, 2, 1, 1, 3}},
    };
    for (const Row& r : rows)
        for (std::size_t p = 0; p < 6; ++p)
            EXPECT_EQ(subpage_count(static_cast<Page>(p), r.machine), r.counts[p]) << machine_name(r.machine) << " " << p;
}

TEST(AppHelpers, EuclidHitKeepsOnlyPlayingSteps) {
    RigOptions o;
    o.cli.empty = true;
    AppRig rig(o);
    App& app = rig.app();
    EXPECT_EQ(step_is_euclid_hit(5, app), 5);  // generator off: every step
    EXPECT_EQ(step_is_euclid_hit(std::nullopt, app), std::nullopt);

    Euclid& gen = app.project.euc[app.track];
    gen.on = true;
    gen.pl1 = 4;
    gen.pl2 = 0;
    app.project.length = 16;
    // The expected hits come from the generator itself: what is tested is the filter on top of it,
    // not how the pulses are spread.
    const std::vector<bool> hits = gen.pattern(16);
    for (std::int64_t s = 0; s < 16; ++s)
        EXPECT_EQ(step_is_euclid_hit(s, app).has_value(), static_cast<bool>(hits[static_cast<std::size_t>(s)])) << s;
    // Steps past the end do not wrap round: 16 is not taken as step 0, and negative steps are
    // refused too.
    EXPECT_EQ(step_is_euclid_hit(16, app), std::nullopt);
    EXPECT_EQ(step_is_euclid_hit(-1, app), std::nullopt);

    app.project.length = 0;  // counts as 1: only step 0 can be kept
    EXPECT_EQ(step_is_euclid_hit(1, app), std::nullopt);
}

TEST(AppHelpers, TextsOfSlotsNamesAndBytes) {
    Project p = Project::create();
    p.pool[3] = Preset{};
    p.pool[3]->name = "BELL";
    EXPECT_EQ(pool_slot_label(p, 3), "BELL");
    EXPECT_EQ(pool_slot_label(p, 4), "(EMPTY)");
    EXPECT_EQ(pool_slot_label(p, 200), "(EMPTY)");

    // The unnamed entry still takes up position 0, and of the two equal names the first wins, so
    // "kick" is found at 1.
    const std::vector<std::optional<std::string>> names{std::nullopt, "kick", "snare", "kick"};
    EXPECT_EQ(position_of_named(names, "kick"), 1u);
    EXPECT_EQ(position_of_named(names, "hat"), std::nullopt);

    // 0xFF cannot occur in UTF-8, so the whole text is refused, not just that byte.
    const std::vector<std::uint8_t> bad{'a', 0xFF, 'b'};
    EXPECT_EQ(utf8_or_none(bad), std::nullopt);
    EXPECT_EQ(utf8_or_none(std::vector<std::uint8_t>{'o', 'k'}), "ok");
    // Here the bad byte becomes U+FFFD instead. The literal is split because "b" is also a hex
    // digit and would be read as part of the escape.
    EXPECT_EQ(upper_file_name(std::string("a\xFF" "b")), "A\xEF\xBF\xBD" "B");
    // Upper case can change the length: the sharp s becomes two letters.
    EXPECT_EQ(upper_file_name(std::string("stra\xC3\x9F" "e k\xC3\xA9")), "STRASSE K\xC3\x89");
}

TEST(AppHelpers, StatusMessageAndConfirmation) {
    AppRig rig;
    App& app = rig.app();
    app.set_status_message("first");
    // Moves the clock so that the time of the second message differs from the first.
    rig.clock().advance_seconds(1.0);
    app.set_status_message("second");
    EXPECT_EQ(app.status_message, "second");
    EXPECT_EQ(app.status_time, rig.clock().now());
    app.ask_confirm("CLEAR?", confirm_action::ClearSlot{4});
    app.ask_confirm("DELETE?", confirm_action::DeleteSlot{5});
    ASSERT_TRUE(app.settings_menu.confirm);
    EXPECT_EQ(app.settings_menu.confirm->prompt, "DELETE?");
    // The index is the position of DeleteSlot in the variant, so reordering its alternatives
    // breaks this check.
    EXPECT_EQ(app.settings_menu.confirm->action.index(), 3u);
}

TEST(AppHelpers, KeyNamesCoverTheDefaultMap) {
    const std::set<std::string_view> names(PC_KEY_NAMES.begin(), PC_KEY_NAMES.end());
    // The set drops duplicates, so equal sizes mean that every name is listed once.
    EXPECT_EQ(names.size(), PC_KEY_NAMES.size());
    for (const std::string_view m : MODIFIER_KEY_NAMES) EXPECT_TRUE(names.contains(m)) << m;
    for (const KeyBinding& b : Keymap::defaults().entries) {
        // Bindings of other kinds carry no PC key name to check.
        if (b.combo.kind != KeyCombo::Kind::Key) continue;
        EXPECT_TRUE(is_pc_key_name(b.combo.name)) << b.combo.name;
        EXPECT_FALSE(is_modifier_key(b.combo.name)) << b.combo.name;
    }
}

}  // namespace
}  // namespace quill
