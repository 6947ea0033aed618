// The list row builders of the tag list, the SETUP page and the chain's song.
#include <gtest/gtest.h>

#include <array>

#include "params/value_text.hpp"
#include "support/app_rig.hpp"
#include "ui/settings_menu/row_builders.hpp"

namespace quill {
namespace {

TEST(RowBuilders, CheckRowsCompareExactly) {
    const std::vector<std::string> names{"KICK", "BASS"};
    // Case matters, so "bass" does not check BASS. Rows come from the names alone: the checked
    // "PAD" below has no name and adds no row.
    EXPECT_EQ(check_rows(names, std::vector<std::string>{"bass"}), (std::vector<std::string>{"[ ] KICK", "[ ] BASS"}));
    EXPECT_EQ(check_rows(names, std::vector<std::string>{"BASS", "PAD"}),
              (std::vector<std::string>{"[ ] KICK", "[X] BASS"}));
    EXPECT_TRUE(check_rows(std::vector<std::string>{}, names).empty());
}

TEST(RowBuilders, TrackParamRowsNameTheTrackAndShowValueTexts) {
    Track track = Track::create("T", Machine::Oneshot);
    track.values[101] = 64;
    // Five ids meet four labels: the rows stop at the shorter list, so id 104 gets none.
    const std::array<std::uint8_t, 5> ids{100, 101, 102, 103, 104};
    const std::vector<std::string> labels{"SLOPE", "AMOUNT", "STYLE", "LEGATO ONLY"};
    const std::vector<MenuRow> rows = track_param_rows(ids, labels, track, 0);
    ASSERT_EQ(rows.size(), 4u);
    for (std::size_t i = 0; i < rows.size(); ++i) {
        EXPECT_EQ(rows[i].group, "TRACK 1");
        EXPECT_EQ(rows[i].label, labels[i]);
        // The expected text comes from param_value_text itself, so this ties each row to its
        // parameter's value and not to a certain wording.
        EXPECT_EQ(rows[i].value, MenuValue::of_text(param_value_text(ids[i], track.values[ids[i]], {})));
    }
    // The track argument counts from 0 and the group title from 1.
    EXPECT_EQ(track_param_rows(ids, labels, track, 15)[0].group, "TRACK 16");
    EXPECT_TRUE(track_param_rows({}, labels, track, 0).empty());
}

TEST(RowBuilders, ChainSongRowsTakeEachPatternsLengthAndMutes) {
    test_support::RigOptions o;
    o.cli.empty = true;
    test_support::AppRig rig(o);
    App& app = rig.app();
    EXPECT_TRUE(chain_song_rows({}, app).empty());

    // A length of 1 is below what a row takes and comes out as 2.
    app.project.patterns.edit(5).length = 1;
    app.project.patterns.edit(6).length = 16;
    app.project.patterns.edit(6).tracks[0].muted = true;
    // Mutes become a bit mask with track 0 as bit 0, so tracks 0 and 2 give 1 + 4 = 5.
    app.project.patterns.edit(6).tracks[2].muted = true;
    // The current pattern counts with its working fields.
    app.project.length = 48;
    // The stored 8 must lose against the working 48, or unsaved edits of the current pattern would
    // be missed.
    app.project.patterns.edit(app.project.current).length = 8;
    // 300 is past the last pattern and is pulled down to 127.
    const std::vector<std::uint64_t> chain{5, 6, app.project.current, 300};
    const std::vector<Row> rows = chain_song_rows(chain, app);
    ASSERT_EQ(rows.size(), 4u);
    EXPECT_EQ(rows[0].len, 2u);
    EXPECT_EQ(rows[1].len, 16u);
    EXPECT_EQ(rows[1].mutes, 5u);
    EXPECT_EQ(rows[2].len, 48u);
    EXPECT_EQ(rows[3].pattern, 127u);
    for (std::size_t i = 0; i < 3; ++i) EXPECT_EQ(rows[i].pattern, chain[i]);
    for (const Row& r : rows) {
        EXPECT_EQ(r.count, 1u);
        EXPECT_EQ(r.label, 0u);
        // Tempo and swing stay unset in the rows.
        EXPECT_FALSE(r.bpm);
        EXPECT_FALSE(r.swing);
    }

    // Repeats of one pattern are not merged into a count; each takes a row, and the song is cut at
    // 99 rows.
    const std::vector<std::uint64_t> long_chain(120, 5);
    EXPECT_EQ(chain_song_rows(long_chain, app).size(), 99u);
}

}  // namespace
}  // namespace quill
