// Fingerprints of short renders through the whole engine, compared with the
// ones recorded in tests/data/golden/renders.txt: any change to a single
// output sample shows. The renders cover the demo project, every tutorial
// stage, the start of the demo song, every factory sound, the --empty --samp
// --trig render, a pattern that plays every sample machine through every
// filter machine with LFOs, locks, sends and the compressor, and effect tails
// that die away and start again.
//
// When a change of the sound is intended, QUILL_WRITE_GOLDEN_RENDERS=FILE
// writes the new fingerprints to FILE in the file's own format.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "cli/parse_command_line.hpp"
#include "engine/build_play_snapshot.hpp"
#include "engine/record_buffer.hpp"
#include "factory/make_factory_samples.hpp"
#include "factory/refs/factory_refs.hpp"
#include "factory_library/built_library.hpp"
#include "fx/fx_ids.hpp"
#include "model/demo.hpp"
#include "model/project.hpp"
#include "params/param_defs.hpp"
#include "render/offline_render.hpp"
#include "render/project_samples.hpp"
#include "render/render_wav.hpp"
#include "render/song_snapshots.hpp"
#include "sample/referenced_samples.hpp"
#include "series/demo_song.hpp"
#include "series/series_project.hpp"

namespace quill {
namespace {

constexpr std::uint32_t RATE = 48000;

// FNV-1a over the bit patterns of the samples, left channel first.
struct Fingerprint {
    std::uint64_t frames = 0;
    std::uint64_t hash = 0xcbf29ce484222325ull;

    void add(const float* x, std::size_t n) {
        for (std::size_t i = 0; i < n; ++i) {
            std::uint32_t bits;
            std::memcpy(&bits, &x[i], sizeof bits);
            for (int b = 0; b < 4; ++b) {
                hash ^= (bits >> (8 * b)) & 0xFF;
                hash *= 0x100000001b3ull;
            }
        }
    }

    std::string text() const {
        std::ostringstream out;
        out << frames << ' ' << std::hex << hash;
        return out.str();
    }
};

Fingerprint fingerprint(const std::vector<float>& left, const std::vector<float>& right) {
    Fingerprint f;
    f.frames = left.size();
    f.add(left.data(), left.size());
    f.add(right.data(), right.size());
    return f;
}

// "factory:" references come from the library the build made.
SharedSample built_factory_sample(const std::string& reference, std::uint32_t) {
    const auto path = resolve_factory_name(reference);
    if (!path) return nullptr;
    return std::make_shared<const SampleData>(test::built_sample(*path));
}

DecodedSamples decoded_samples_of(const Project& p) {
    DecodingSampleLoader loader(built_factory_sample);
    return load_project_samples(p.samples, RATE, loader).samples;
}

Fingerprint pattern_render(const Project& p, float seconds) {
    const StereoRender out = render_pattern_offline(build_play_snapshot(p, decoded_samples_of(p)), RATE, seconds);
    return fingerprint(out.left, out.right);
}

// The render of a command line, as --render-wav would make it.
Fingerprint command_line_render(std::vector<std::string> args) {
    args.insert(args.begin(), {"--render-wav", "unused.wav"});
    const CliParseResult parsed = parse_command_line(args);
    const auto* options = std::get_if<CliOptions>(&parsed);
    if (!options) {
        ADD_FAILURE() << "the command line does not parse";
        return {};
    }
    DecodingSampleLoader loader(built_factory_sample);
    auto job = prepare_render(*options, loader);
    if (!job) {
        ADD_FAILURE() << job.error();
        return {};
    }
    const StereoRender out = render_pattern_offline(job->snapshots.front(), RATE, job->seconds);
    return fingerprint(out.left, out.right);
}

std::string library_file(std::string_view path) {
    return library_sample_file(test::built_factory_dir(), path).string();
}

// Sixteen sample tracks: the six sample machines and the six filter machines
// in turn, every track with its own sample, trigs with micro timing and locks,
// LFOs that are heard, LFOs that only run (depth 0 until a lock raises it),
// sends that start from silence, bit and rate reduction, overdrive, the
// base-width filter, the filter envelope, retrigs and the compressor.
Project machines_project() {
    Project p = Project::create();
    p.bpm = 132.0f;
    p.swing = 58;
    p.length = 32;
    for (std::size_t t = 0; t < TRACK_COUNT; ++t) {
        p.set_sample(t + 1, SampleRef{std::string(DEMO_KIT[t].name), "factory:" + std::string(DEMO_KIT[t].path)});
        Track& tr = p.tracks[t];
        const Machine machines[] = {Machine::Oneshot, Machine::Repitch, Machine::Grid,
                                    Machine::Slice,   Machine::Stretch, Machine::Werp};
        tr.machine = machines[t % 6];
        tr.slices = {{0, 6000, 0}, {6000, 12000, 6000}, {12000, 24000, 12000}};
        auto& v = tr.values;
        const auto i = static_cast<int>(t);
        v[pid::SAMP] = static_cast<std::int16_t>(t + 1);
        v[pid::MACH] = static_cast<std::int16_t>(t % 6);
        v[pid::FREQ] = static_cast<std::int16_t>(t % 4 == 0 ? 127 : 50 + 4 * i);
        v[pid::RESO] = static_cast<std::int16_t>(t % 4 == 0 ? 0 : 20 + 3 * i);
        v[19] = static_cast<std::int16_t>(t % 3 == 2 ? 90 : 0);      // TYPE
        v[65] = static_cast<std::int16_t>(t % 2 == 0 ? 24 : 0);      // filter envelope depth
        v[61] = 10, v[62] = 50, v[63] = 40, v[64] = 60;               // F.ATK, F.DEC, F.SUS, F.REL
        v[66] = static_cast<std::int16_t>(t % 5 == 0 ? 20 : 0);      // F.DEL
        v[67] = static_cast<std::int16_t>(t % 3 == 0 ? 64 : 0);      // KEY.T
        v[68] = static_cast<std::int16_t>(t % 5 == 1 ? 20 : 0);      // BASE
        v[69] = static_cast<std::int16_t>(t % 5 == 1 ? 70 : 127);    // WIDTH
        v[70] = static_cast<std::int16_t>(t % 2);                     // BW.RT
        v[pid::PAN] = static_cast<std::int16_t>(i * 8 - 64);
        v[pid::VOL] = static_cast<std::int16_t>(70 + i);
        v[25] = static_cast<std::int16_t>(t == 3 ? 60 : 0);           // BR
        v[26] = static_cast<std::int16_t>(t == 4 || t == 9 ? 50 : 0); // OVER
        v[27] = static_cast<std::int16_t>(t == 5 || t == 9 ? 40 : 0); // SRR
        v[28] = static_cast<std::int16_t>(t == 9 ? 1 : 0);            // ROUT
        v[32] = static_cast<std::int16_t>(t == 4 ? 1 : 0);            // OD.RT
        v[pid::DEL] = static_cast<std::int16_t>(t % 3 == 0 ? 50 : 0);
        v[pid::REV] = static_cast<std::int16_t>(t % 4 == 1 ? 60 : 0);
        v[31] = static_cast<std::int16_t>(t % 5 == 2 ? 70 : 0);       // CHR
        v[60] = static_cast<std::int16_t>(t % 3 == 1 ? 1 : 0);        // ADSR
        v[21] = static_cast<std::int16_t>(t % 3 == 1 ? 0 : 127);      // HOLD
        v[pid::PLAY] = static_cast<std::int16_t>(t % 4);
        v[88] = 40;                                                   // LOOP
        v[89] = static_cast<std::int16_t>(1 + t % 3);                 // BARS
        v[93] = static_cast<std::int16_t>(t % 7);                     // SEG
        v[94] = static_cast<std::int16_t>((t / 2) % 4);               // WERP MODE
        v[pid::RTRG] = static_cast<std::int16_t>(t == 7 ? 1 : 0);
        // LFO 1 on FREQ: heard on a third of the tracks, running silently on
        // another third (depth 0, raised by a lock on step 9).
        v[33] = static_cast<std::int16_t>(20 + i), v[36] = 22, v[37] = static_cast<std::int16_t>(t % 7);
        v[39] = static_cast<std::int16_t>(t % 5);
        v[40] = static_cast<std::int16_t>(t % 3 == 0 ? 30 : 0);
        // LFO 2 on PAN (random wave with slew) or on REV.
        v[41] = 12, v[44] = static_cast<std::int16_t>(t % 2 ? 40 : 43), v[45] = 6, v[46] = 30;
        v[48] = static_cast<std::int16_t>(t % 4 == 2 ? 25 : 0);
        // LFO 3 on LFO 1's depth, or on VOL, with a fade.
        v[49] = 7, v[52] = static_cast<std::int16_t>(t % 2 ? 7 : 41), v[51] = -16;
        v[56] = static_cast<std::int16_t>(t % 5 == 3 ? 20 : 0);
        // Velocity to FREQ in the performance matrix.
        if (t == 11) v[113] = 22, v[117] = 30;

        for (std::size_t s = 0; s < 32; ++s) {
            if ((s + t) % (2 + t % 3) != 0) continue;
            Trig& trig = tr.steps[s];
            trig.on = true;
            trig.micro = static_cast<std::int8_t>(static_cast<int>((s * 5 + t) % 9) - 4);
            if (s % 4 == 1) trig.set_lock(pid::NOTE, static_cast<std::int16_t>(55 + s % 12));
            if (s % 8 == 3) trig.set_lock(pid::FREQ, 70);
            if (s == 9 || s == 10) trig.set_lock(40, 40);  // LFO 1 depth
            if (s == 12 || s == 13) trig.set_lock(pid::REV, 90);
            if (s % 6 == 5) trig.set_lock(65, -30);       // filter envelope depth
            if (s % 7 == 6) trig.set_lock(pid::VEL, 50);
        }
    }
    p.fx[fxid::TIME] = 48, p.fx[fxid::FDBK] = 70, p.fx[fxid::DEL_HPF] = 20, p.fx[fxid::DEL_LPF] = 100;
    p.fx[fxid::DEC] = 90, p.fx[fxid::PRE] = 20;
    p.fx[fxid::DPTH] = 80, p.fx[fxid::CHO_DEL] = 40, p.fx[fxid::CHO_REV] = 30, p.fx[fxid::DEL_REV] = 50;
    p.fx[fxid::THR] = 70, p.fx[fxid::MUP] = 20, p.fx[fxid::RAT] = 3, p.fx[fxid::REL] = 6;
    p.fx[fxid::COMP_TRK] = 0x5FFF;  // tracks 14 and 16 bypass the compressor
    p.normalize();
    return p;
}

// One kick into all three effects, then the tails die away under short
// settings; the next pass plays the kick again into the silent effects. The
// second variant has ping-pong delay and a sidechain on the kick.
Project tails_project(bool ping_pong) {
    Project p = Project::create();
    p.bpm = 300.0f;
    p.length = 128;  // 6.4 s a pass
    p.set_sample(1, SampleRef{"round-kick", "factory:drums/kicks/round-kick"});
    Track& tr = p.tracks[0];
    tr.values[pid::SAMP] = 1;
    tr.values[pid::DEL] = 100, tr.values[pid::REV] = 100, tr.values[31] = 100;
    tr.steps[0].on = true;
    p.fx[fxid::FDBK] = 0, p.fx[fxid::TIME] = 8, p.fx[fxid::DEC] = 0, p.fx[fxid::GAIN] = 0;
    p.fx[fxid::FREQ] = 0, p.fx[fxid::THR] = 40;
    if (ping_pong) {
        p.fx[fxid::X] = 1, p.fx[fxid::WID] = -40, p.fx[fxid::FDBK] = 30;
        p.fx[fxid::SCS] = 3, p.fx[fxid::SCF] = 30;
    }
    p.normalize();
    return p;
}

// The demo song's intro and first verse row, one pass each, stopping at the
// end.
Fingerprint demo_song_start() {
    const Project p = build_demo_song(1);
    const Song& song = p.songs[p.song];
    auto rows = build_song_snapshots(p, decoded_samples_of(p), song, 1, {});
    for (PlaySnapshot& row : rows) row.row_count = 1;  // one pass each keeps it short
    const StereoRender out = render_song_offline(rows, RATE, 0.5f);
    return fingerprint(out.left, out.right);
}

// Every factory sound as --make-factory records it (the raw recording).
std::map<std::string, Fingerprint> factory_recordings() {
    std::map<std::string, Fingerprint> out;
    for (const FactorySound& row : FACTORY_SOUNDS) {
        if (row.model == FACTORY_NAME_ONLY) continue;
        const auto len = factory_len_for_steps(row.steps);
        if (!len) continue;
        const PlaySnapshot snapshot = build_play_snapshot(factory_sound_project(row, *len), {});
        const auto frames = static_cast<std::uint64_t>(row.seconds * static_cast<float>(RATE));
        const auto rec = render_factory_sound(snapshot, RATE, RECORD_TRACK, 0, frames);
        Fingerprint f;
        f.frames = rec->written;
        f.add(rec->left.data(), rec->written);
        f.add(rec->right.data(), rec->written);
        out[std::string("factory ") + row.name] = f;
    }
    return out;
}

std::map<std::string, Fingerprint> all_renders() {
    std::map<std::string, Fingerprint> out;
    out["demo"] = pattern_render(Project::demo(true), 4.0f);
    for (std::uint8_t stage = 2; stage <= 8; ++stage)
        out["stage " + std::to_string(stage)] = pattern_render(build_series_project(stage), 4.0f);
    out["demo song"] = demo_song_start();
    out["machines"] = pattern_render(machines_project(), 4.0f);
    out["tails"] = pattern_render(tails_project(false), 7.0f);
    out["tails ping-pong"] = pattern_render(tails_project(true), 7.0f);

    std::vector<std::string> args{"--empty", "--seconds", "3"};
    for (std::size_t t = 0; t < TRACK_COUNT; ++t) {
        args.push_back("--samp");
        args.push_back(std::to_string(t + 1) + "=" + library_file(DEMO_KIT[t].path));
        for (int s = 1; s <= 16; ++s) {
            args.push_back("--trig");
            args.push_back(std::to_string(t + 1) + ":" + std::to_string(s));
        }
    }
    out["empty samp trig"] = command_line_render(args);
    out.merge(factory_recordings());
    return out;
}

std::map<std::string, std::string> recorded() {
    std::map<std::string, std::string> out;
    std::ifstream in(std::filesystem::path(QUILL_TEST_DATA) / "golden" / "renders.txt");
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') continue;
        const auto tab = line.find('\t');
        if (tab != std::string::npos) out[line.substr(0, tab)] = line.substr(tab + 1);
    }
    return out;
}

TEST(GoldenRenders, EverySampleAsRecorded) {
    const auto renders = all_renders();
    if (const char* path = std::getenv("QUILL_WRITE_GOLDEN_RENDERS")) {
        std::ofstream out(path);
        out << "# name\tframes fnv1a-64 of the float samples (left, then right)\n";
        for (const auto& [name, f] : renders) out << name << '\t' << f.text() << '\n';
    }
    const auto expected = recorded();
    EXPECT_EQ(expected.size(), renders.size());
    for (const auto& [name, f] : renders) {
        const auto it = expected.find(name);
        ASSERT_NE(it, expected.end()) << name << " has no recorded fingerprint";
        EXPECT_EQ(f.text(), it->second) << name;
        EXPECT_GT(f.frames, 0u) << name;
    }
}

}  // namespace
}  // namespace quill
