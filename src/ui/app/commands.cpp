// Commands to the engine and the snapshots they carry.
#include <algorithm>
#include <utility>

#include "engine/build_play_snapshot.hpp"
#include "ui/app/app.hpp"

namespace quill {

bool App::send_command(EngineCommand command) {
    // Without a device the command is dropped here and what it owns freed. A
    // stop still counts: the output that opens next stays stopped.
    if (!audio) {
        if (command.kind() == CommandKind::StopPlayback) drop_kept_start();
        return false;
    }
    // The engine may answer with MIDI output in its next block.
    if (midi_out_pacing) midi_out_pacing->wake();
    return audio->send_command(std::move(command));
}

void App::drop_kept_start() {
    const std::optional<std::string> promise = outage.drop_start();
    if (promise && status_message == promise) status_message.reset();
}

namespace {

// A copy of the project without its stored patterns and songs, which no
// snapshot reads: building the snapshot of another pattern then costs one
// pattern, not the whole project.
Project copy_without_store(Project& project) {
    struct Aside {
        Project& p;
        PatternList patterns;
        std::vector<Song> songs;
        explicit Aside(Project& q) : p(q), patterns(std::move(q.patterns)), songs(std::move(q.songs)) {}
        ~Aside() {
            p.patterns = std::move(patterns);
            p.songs = std::move(songs);
        }
    } aside(project);
    return project;
}

}  // namespace

PlaySnapshot App::pattern_snapshot(std::uint64_t n, bool from_song_row, std::uint64_t row) {
    n = std::min<std::uint64_t>(n, PATTERN_COUNT - 1);
    PlaySnapshot snap;
    if (n == project.current || n >= project.patterns.size()) {
        snap = build_play_snapshot(project, sample_buffers);
    } else {
        // As if switched to pattern n on a copy: n's stored pattern in the
        // working fields (under PERFORM KIT with the kit being played).
        Project copy = copy_without_store(project);
        const Pattern& stored = project.patterns[n];
        if (perform_kit) copy.load_pattern(stored.with_kit_of(project.working_pattern()));
        else copy.load_pattern(stored);
        copy.current = n;
        snap = build_play_snapshot(copy, sample_buffers);
    }

    const Song* song = project.selected_song();
    if (from_song_row && song_mode && song && row < song->rows.size()) {
        const Row& r = song->rows[row];
        if (song->bpm) snap.bpm = *song->bpm;
        else if (r.bpm) snap.bpm = *r.bpm;
        if (r.swing) snap.swing = *r.swing;
        for (std::size_t t = 0; t < snap.tracks.size(); ++t)
            if ((r.mutes >> t) & 1u) snap.tracks[t].muted = true;
        snap.row_len = r.len;
        snap.row_count = r.count;
        snap.stop_at_end = (row + 1 == song->rows.size()) && !song->end_loop;
    }
    snap.bpm = playable_tempo(snap.bpm * (1.0f + 0.1f * static_cast<float>(tempo_nudge)));
    if (screenshot_run()) {
        snap.metro_vol = 0;
        snap.master = 0;
    }
    return snap;
}

}  // namespace quill
