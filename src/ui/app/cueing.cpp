// Changing the current pattern: at once while stopped, cued while playing;
// songs and chains move along the same cues.
#include <algorithm>
#include <memory>

#include <fmt/format.h>

#include "audio/midi/midi_ports.hpp"
#include "model/labels.hpp"
#include "ui/app/app.hpp"

namespace quill {

// Ends SONG mode and the chain together. A pending cue stays pending but loses `from_sequence`,
// since its position would point into a song or chain that is no longer followed. The project
// turns dirty only when there was something to leave.
void App::leave_song_and_chain() {
    if (song_mode || !chain.empty()) dirty = true;
    song_mode = false;
    row_loop = false;
    chain.clear();
    chain_pos.reset();
    queued.from_sequence = false;
    if (screen == Screen::Tempo && row_tempo) {
        row_tempo.reset();
        row_mute = false;
        screen = Screen::Main;
    }
    if (screen == Screen::Song) {
        row_mute = false;
        screen = Screen::Main;
    }
}

void App::select_pattern(std::uint64_t n) {
    pattern_select = false;
    // Read before the next call, which clears both.
    const bool was_in_sequence = song_mode || !chain.empty();
    leave_song_and_chain();
    if (engine_playing()) {
        const bool current = n == project.current;
        if (current && !was_in_sequence && !queued.pending) return;
        queue_pattern(n, false, 0);
        // The current pattern is sent as a cue too, so that it replaces what the song or chain had
        // cued, but it is not shown here as pending.
        if (current) queued.pending = false;
        set_status_message_owned(fmt::format("PATTERN {} CUED: it starts after this pattern", pattern_label(n)));
        return;
    }
    queued.pending = false;
    switch_pattern(n);
    step_page = 0;
    dirty = true;
    set_status_message_owned(fmt::format("PATTERN {}", pattern_label(n)));
}

void App::queue_pattern(std::uint64_t n, bool from_sequence, std::uint64_t position) {
    n = std::min<std::uint64_t>(n, PATTERN_COUNT - 1);
    // The position is a song row only in SONG mode. In a chain it is an index into the chain, so
    // no row's tempo, mutes or length are applied.
    auto snapshot = std::make_unique<PlaySnapshot>(pattern_snapshot(n, song_mode && from_sequence, position));
    const std::uint32_t previous_tag = last_queue_tag;
    // Tags run from 1 to UINT32_MAX and then start at 1 again, so 0 is never given to a cue.
    last_queue_tag = last_queue_tag == UINT32_MAX ? 1 : last_queue_tag + 1;
    snapshot->queue_id = last_queue_tag;
    if (!send_command(cmd::QueuePattern{std::move(snapshot)})) {
        // The cue never reached the engine: whatever was cued before is still
        // what the engine will start, and with nothing cued the frame cues
        // again.
        last_queue_tag = previous_tag;
        return;
    }
    queued = QueuedPattern{true, n, from_sequence, position};
}

void App::switch_pattern(std::uint64_t n) {
    const Settings& s = settings();
    if (n != project.current && s.prg_send && midi_ports && midi_out_connected(*midi_ports)) {
        const int channel = s.prg_out_ch != 0 ? s.prg_out_ch : s.auto_ch;
        if (auto bytes = program_change_bytes(channel, n)) midi_send(*midi_ports, *bytes);
    }
    if (!perform_kit) {
        project.switch_pattern(n);
        return;
    }
    // Under PERFORM KIT the played kit goes along to the new pattern, while the slot being left
    // takes the played sequence and keeps its own kit. The slot is stored before `current` moves,
    // because `current` still names it. With n equal to `current`, the sequence just stored is
    // loaded back.
    const Pattern played = project.working_pattern();
    Pattern slot = project.patterns[project.current].with_sequence_of(played);
    slot.name = played.name;
    project.patterns.set(project.current, std::move(slot));
    project.current = std::min<std::uint64_t>(n, PATTERN_COUNT - 1);
    project.load_pattern(project.patterns[project.current].with_kit_of(played));
}

// The current pattern is taken from the working fields, not from its stored slot. A number past
// the stored patterns gives the working pattern too.
Pattern App::pattern_copy(std::uint64_t n) const {
    if (n == project.current || n >= project.patterns.size()) return project.working_pattern();
    return project.patterns[n];
}

void App::select_song(std::uint64_t n) {
    if (!chain.empty()) {
        // Kept before the chain is cleared below.
        chain_committed = chain;
        dirty = true;
    } else if (song_mode) {
        dirty = true;
    }
    chain.clear();
    chain_pos.reset();
    queued.from_sequence = false;
    project.song = std::min<std::uint64_t>(n, SONG_COUNT - 1);
    song_mode = true;
    row_loop = false;
    song_row = 0;
    dirty = true;
    const Song& song = project.songs[project.song];
    if (!song.rows.empty()) {
        if (engine_playing()) queue_pattern(song.rows[0].pattern, true, 0);
        else jump_to_row(0);
        set_status_message_owned(fmt::format(
            "SONG {}: SONG mode. PLAY plays the song; PTN + trig key ends SONG mode", project.song + 1));
    } else {
        set_status_message_owned(fmt::format("SONG {}: empty. FUNC + SONG opens SONG EDIT", project.song + 1));
    }
}

void App::cancel_queued_pattern() {
    // A cancel that does not reach the engine leaves the cue as it was, so
    // that the App follows the engine when the cue starts.
    if (queued.pending && !send_command(cmd::CancelQueuedPattern{})) return;
    queued.pending = false;
    queued.from_sequence = false;
}

void App::jump_to_row(std::uint64_t i) {
    std::uint64_t p = 0;
    if (song_mode) {
        const Song& song = project.songs[project.song];
        // A row or position past the end changes nothing, not even the cue.
        if (i >= song.rows.size()) return;
        song_row = i;
        p = song.rows[i].pattern;
    } else {
        if (i >= chain.size()) return;
        p = chain[i];
        chain_pos = i;
    }
    // Done before the switch, so that an older cue does not start after the jump.
    cancel_queued_pattern();
    if (p != project.current) {
        switch_pattern(p);
        step_page = 0;
    }
    dirty = true;
}

void App::queue_next_song_row() {
    if (!engine_playing()) return;
    if (song_mode) {
        const Song& song = project.songs[project.song];
        const std::uint64_t rows = song.rows.size();
        if (rows > 0) {
            // Clamped in case the song has fewer rows than `song_row` implies. With 4 rows and row
            // 3 playing, c becomes 4: it wraps to 0 with `end_loop`, otherwise nothing is cued.
            // `row_loop` cues the same row again.
            std::uint64_t c = std::min(rows - 1, song_row);
            bool cue = true;
            if (!row_loop) {
                ++c;
                if (c == rows) {
                    if (song.end_loop) c = 0;
                    else cue = false;
                }
            }
            if (cue) {
                queue_pattern(song.rows[c].pattern, true, c);
                return;
            }
        }
    } else {
        const std::uint64_t n = chain.size();
        // Without a chain, a cue made by hand is left alone.
        if (n == 0) return;
        if (n > 1 && chain_pos) {
            // In a chain of 3 at position 2, (2 + 1) % 3 gives 0, the start.
            const std::uint64_t c = (*chain_pos + 1) % n;
            queue_pattern(chain[c], true, c);
            return;
        }
    }
    // Reached when nothing follows: the last row without `end_loop`, an empty song, a chain of one
    // pattern or one without a position.
    cancel_queued_pattern();
}

}  // namespace quill
