// The project: the working pattern in its own fields, the 128 stored patterns, the
// songs, the preset pool and the sample slots.
//
// The working pattern does not live in `patterns`: element `current` of it keeps an
// older copy until the working pattern is stored back. Whoever needs the content of
// pattern n takes the working fields when n == current and patterns[n] otherwise.
//
// Copies of a project share their stored patterns (model/pattern_list.hpp): a
// copy costs the working pattern, the songs and the pool, and a stored pattern
// is copied only when one of the projects writes it.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "model/pattern.hpp"
#include "model/pattern_list.hpp"
#include "model/pattern_setup.hpp"
#include "model/preset.hpp"
#include "model/sample_ref.hpp"
#include "model/sample_source.hpp"
#include "model/song.hpp"
#include "model/track.hpp"
#include "util/result.hpp"

namespace quill {

struct CliOptions;

struct Metronome {
    bool on = false;
    std::int16_t vol = 80;         // 0..127
    std::uint8_t sig_n = 4;        // beats of a bar, 1..16
    std::uint8_t sig_d = 4;        // note value of a beat: 1, 2, 4, 8 or 16
    std::uint8_t preroll = 0;      // bars before live recording; 0 = OFF

    bool operator==(const Metronome&) const = default;
};

// A default-constructed Project holds every field default but is not yet
// normalised (no stored patterns, empty pool); Project::create() gives the
// normalised empty project.
struct Project {
    std::uint32_t version = MODEL_VERSION;
    float bpm = 120.0f;                 // 30..300
    std::int16_t swing = 50;            // 50..80
    std::uint64_t length = 16;          // working pattern: 1..128
    std::int16_t master = 100;          // Main Volume, 0..127
    std::vector<Track> tracks = default_tracks(TRACK_COUNT);  // working pattern
    std::vector<std::optional<SampleRef>> samples;  // slot n = element n - 1
    PatternList patterns;               // PATTERN_COUNT after normalisation
    std::uint64_t current = 0;          // the working pattern's index, 0..127
    Metronome metro;
    KbSetup kb;                         // working pattern
    std::vector<std::int16_t> fx = default_fx_values();  // working pattern
    Quant quant;                        // working pattern
    EuclidArray euc{};                  // working pattern
    Setup setup;                        // working pattern
    std::vector<Song> songs = default_songs();
    std::uint64_t song = 0;             // active song, 0..15
    std::vector<std::optional<Preset>> pool;  // POOL_SIZE after normalisation
    std::string name;
    bool protected_ = false;            // key "protected"
    std::string pname;                  // working pattern: name
    std::optional<std::uint16_t> kit_slot;  // working pattern
    bool ptn_tempo = false;             // false = PROJECT tempo, true = PATTERN tempo
    std::optional<float> pbpm;          // working pattern: own tempo
    std::optional<std::int16_t> pswing; // working pattern: own swing

    bool operator==(const Project&) const = default;

    // The normalised empty project (every field at its default).
    static Project create();

    // The demo project: the demo kit on 16 tracks with a one-bar beat on pattern
    // A01. `balanced` selects the balanced levels of the demo kit.
    static Project demo(bool balanced);
    static Project demo();  // balanced as demo_kit_balanced says

    // Upgrades older values, brings every list to its fixed count and clamps the
    // bounded fields. Idempotent. Thread: UI
    void normalize();

    // --- JSON texts (Thread: UI) ---

    // The whole record: pretty (project files) or compact (SysEx payload).
    std::string to_json_pretty() const;
    std::string to_json_compact() const;

    // Reads one project record (one JSON value, only white space around it).
    // The result is as read, not normalised, except that list entries that
    // normalising drops (tracks past 16, stored patterns past 128, songs past
    // 16, rows past 99, pool slots past 128, fx values past 56, trigs past 128)
    // are read for their errors and not kept; the error text ends with
    // " at line {line} column {column}".
    static Result<Project> from_json(std::string_view text);

    // --- Sample slots (Thread: UI) ---

    // Puts a reference (or nothing) into slot 1..MAX_SAMPLE_SLOT; other slots are
    // ignored. The list never ends in an empty slot afterwards.
    void set_sample(std::uint64_t slot, std::optional<SampleRef> ref);

    // The slot holding a sample of the reference's path; when none does, loads the
    // reference into the lowest free slot and records the audio in `decoded`.
    // Nothing when it cannot be loaded or every slot is in use (then nothing changes).
    std::optional<std::uint64_t> add_sample(DecodedSamples& decoded, std::uint32_t rate, const SampleRef& ref,
                                            SampleLoader& loader);

    // --- Presets and kits (Thread: UI) ---

    // Puts the preset's sound onto working track `track` (its level, mute and steps
    // stay). False when the preset's sample could not be placed in a slot; the
    // track then gets SAMP 0.
    bool apply_preset(std::size_t track, const Preset& preset, DecodedSamples& decoded, std::uint32_t rate,
                      SampleLoader& loader);

    // Puts the kit's sound onto the working tracks and fx, then normalises. Returns
    // how many kit samples could not be placed in a slot.
    std::size_t apply_kit(const Kit& kit, DecodedSamples& decoded, std::uint32_t rate, SampleLoader& loader);

    // --- Pattern store (Thread: UI) ---

    // A new Pattern made of copies of the working fields.
    Pattern working_pattern() const;

    // Copies a pattern into the working fields; `current` is not changed.
    void load_pattern(const Pattern& pattern);
    void load_pattern(Pattern&& pattern);

    // Replaces patterns[current] with the working pattern. Requires current <
    // patterns.size(), which normalisation guarantees.
    void store_pattern();

    // Stores the working pattern, makes min(n, 127) current and loads it.
    void switch_pattern(std::uint64_t n);

    // Steps the working track plays, 1..128: its tlen in PER TRACK mode, else the
    // pattern length. `track` must be below TRACK_COUNT.
    std::uint64_t track_length(std::size_t track) const;

    // Empties every trig of every working track whose index is not in `keep`.
    void clear_trigs_except(const std::vector<std::size_t>& keep);

    // --- Tempo mode (Thread: UI) ---

    // PATTERN (true) or PROJECT tempo. Switching to PATTERN fills the pattern's
    // own tempo and swing from the project's where they are unset.
    void set_ptn_tempo(bool on);

    // The tempo and swing in force: the working pattern's own in PATTERN mode
    // (when it has them), else the project's.
    float tempo_in_force() const noexcept { return ptn_tempo && pbpm ? *pbpm : bpm; }
    std::int16_t swing_in_force() const noexcept { return ptn_tempo && pswing ? *pswing : swing; }

    // --- Command-line edits (Thread: UI) ---

    // Applies the command line's edits to the working pattern, in this order:
    // --only-trigs, --untrig, --mute, --samp (each a new slot after the last one,
    // named after the file; none past the last possible slot), then the edit list
    // in command-line order. Tracks, steps, ids and fx indexes that do not exist
    // are skipped; nothing fails.
    void apply_cli_edits(const CliOptions& options);

    // The song `song` selects; none when the index lies past the list.
    Song* selected_song() noexcept { return song < songs.size() ? &songs[song] : nullptr; }
    const Song* selected_song() const noexcept { return song < songs.size() ? &songs[song] : nullptr; }

    // Working track `track`'s parameter `id` = value limited to the parameter's
    // range. An id outside the parameter table changes nothing.
    void set_track_value(std::size_t track, std::size_t id, std::int16_t value);

    // Switches the working trig on and sets its lock of `id` (in place when it has
    // one, else appended) to value limited to the parameter's range.
    void lock_step(std::size_t track, std::size_t step, std::size_t id, std::int16_t value);

private:
    // The working trig, or nullptr when the track or step does not exist.
    Trig* working_trig(std::size_t track, std::size_t step) noexcept;
};

}  // namespace quill
