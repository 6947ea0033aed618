// Normalisation: every created or loaded project passes through here, so the rest
// of the program can index its lists without checks.
#include <algorithm>
#include <cmath>
#include <tuple>

#include "model/project.hpp"
#include "params/counts.hpp"
#include "params/fx_defs.hpp"
#include "params/scales.hpp"
#include "params/tempo_range.hpp"
#include "util/num.hpp"

namespace quill {
namespace {

constexpr std::uint8_t MAX_QUANT = 127;
constexpr std::uint8_t MAX_PULSES = 128;
constexpr std::uint8_t MAX_EUCLID_OP = 3;
constexpr std::uint8_t MAX_SPEED = 6;
constexpr std::uint16_t MAX_CHANGE_RESET = 1024;
constexpr float DEFAULT_BPM = 120.0f;

template <typename T>
void lower(T& v, T max) {
    if (v > max) v = max;
}

// Tracks cut or filled to TRACK_COUNT (added tracks are named "T"), each with its
// full values and steps.
void fit_tracks(std::vector<Track>& tracks) {
    if (tracks.size() > TRACK_COUNT) tracks.resize(TRACK_COUNT);
    while (tracks.size() < TRACK_COUNT) tracks.push_back(Track::create("T", Machine::Oneshot));
    for (Track& t : tracks) t.fit_lists();
}

void fit_length(std::uint64_t& length) { length = std::clamp<std::uint64_t>(length, 1, STEP_COUNT); }

// Filled from default_fx at the missing positions, then cut to FX_COUNT.
void fit_fx(std::vector<std::int16_t>& fx) {
    const auto defaults = default_fx();
    for (std::size_t i = fx.size(); i < FX_COUNT; ++i) fx.push_back(defaults[i]);
    fx.resize(FX_COUNT);
}

void clamp_quant(Quant& q) {
    for (auto& v : q.trk) lower(v, MAX_QUANT);
    lower(q.ptn, MAX_QUANT);
}

void clamp_euclids(EuclidArray& euc) {
    for (Euclid& e : euc) {
        lower(e.pl1, MAX_PULSES);
        lower(e.pl2, MAX_PULSES);
        lower(e.op, MAX_EUCLID_OP);
    }
}

void clamp_setup(Setup& s) {
    lower(s.speed, MAX_SPEED);
    for (auto& l : s.tlen) l = std::clamp<std::uint8_t>(l, 1, STEP_COUNT);
    for (auto& sp : s.tspeed) lower(sp, MAX_SPEED);
    lower(s.change, MAX_CHANGE_RESET);
    lower(s.reset, MAX_CHANGE_RESET);
}

void clamp_row(Row& r) {
    lower(r.label, LAST_ROW_LABEL);
    lower<std::uint16_t>(r.pattern, PATTERN_COUNT - 1);
    r.count = std::clamp<std::uint8_t>(r.count, 1, MAX_ROW_COUNT);
    r.len = std::clamp(r.len, MIN_ROW_LEN, MAX_ROW_LEN);
    // A NaN tempo is left as it is; infinities go to the ends of the range.
    if (r.bpm && !std::isnan(*r.bpm)) r.bpm = std::clamp(*r.bpm, MIN_TEMPO, MAX_TEMPO);
    if (r.swing) r.swing = std::clamp(*r.swing, MIN_SWING, MAX_SWING);
}

void fit_songs(std::vector<Song>& songs) {
    songs.resize(SONG_COUNT);
    for (Song& s : songs) {
        if (s.rows.size() > MAX_SONG_ROWS) s.rows.resize(MAX_SONG_ROWS);
        for (Row& r : s.rows) clamp_row(r);
    }
}

void fit_pool(std::vector<std::optional<Preset>>& pool) {
    pool.resize(POOL_SIZE);
    for (auto& p : pool)
        if (p && (p->version < MODEL_VERSION || p->values.size() < PARAM_COUNT)) p = p->upgraded();
}

// A stored pattern's small records: length, keyboard setup, quantize,
// generators and page setup.
template <typename P>
auto small_records(P& p) {
    return std::tie(p.length, p.kb, p.quant, p.euc, p.setup);
}

void fit_small_records(std::uint64_t& length, KbSetup& kb, Quant& quant, EuclidArray& euc, Setup& setup) {
    fit_length(length);
    lower(kb.scale, LAST_SCALE);  // the root of a stored pattern is not reduced
    clamp_quant(quant);
    clamp_euclids(euc);
    clamp_setup(setup);
}

void fit_stored_pattern(Pattern& p) {
    fit_tracks(p.tracks);
    fit_fx(p.fx);
    std::apply(fit_small_records, small_records(p));
}

// Whether fit_stored_pattern leaves the pattern as it is. A stored pattern that
// a copy of the project shares is then not copied for nothing.
bool stored_pattern_fits(const Pattern& p) {
    if (p.tracks.size() != TRACK_COUNT || p.fx.size() != FX_COUNT) return false;
    for (const Track& t : p.tracks)
        if (t.values.size() < PARAM_COUNT || t.steps.size() != STEP_COUNT) return false;
    auto fitted = std::tuple(p.length, p.kb, p.quant, p.euc, p.setup);
    std::apply(fit_small_records, fitted);
    return fitted == small_records(p);
}

}  // namespace

void Project::normalize() {
    if (version < MODEL_VERSION) {
        for (Track& t : tracks) t.upgrade_params(version);
        for (std::size_t i = 0; i < patterns.size(); ++i)
            for (Track& t : patterns.edit(i).tracks) t.upgrade_params(version);
    }
    version = MODEL_VERSION;

    // A tempo that is not finite cannot be written to a file and read back.
    if (!std::isfinite(bpm)) bpm = DEFAULT_BPM;
    if (pbpm && !std::isfinite(*pbpm)) pbpm.reset();

    fit_tracks(tracks);
    fit_length(length);
    lower<std::uint64_t>(current, PATTERN_COUNT - 1);
    fit_fx(fx);
    lower(kb.scale, LAST_SCALE);
    kb.root = euclid_mod<std::int16_t>(kb.root, 12);
    clamp_quant(quant);
    clamp_euclids(euc);
    clamp_setup(setup);
    fit_songs(songs);
    lower<std::uint64_t>(song, SONG_COUNT - 1);
    fit_pool(pool);

    if (patterns.empty()) {
        // The working pattern belongs to slot `current`; it is stored there later.
        patterns.push_back(current == 0 ? working_pattern() : Pattern{});
    }
    patterns.resize(PATTERN_COUNT);
    for (std::size_t i = 0; i < patterns.size(); ++i)
        if (!stored_pattern_fits(patterns[i])) fit_stored_pattern(patterns.edit(i));
}

}  // namespace quill
