// Fixed tables behind the value texts: note names and lengths, play modes, LFO
// waves and modes, segment lengths, retrig divisors, synth models, filter
// machines and the compressor's time and ratio steps.
// Constant data only: usable from the engine without any text formatting.
#pragma once

#include <array>
#include <cstdint>
#include <limits>
#include <string_view>

namespace quill {

inline constexpr std::array<std::string_view, 12> NOTE_NAMES{
    "C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B",
};

// Note lengths in sixteenth notes, by the LEN (trig) value 0..21; the last is
// endless. Every length is a binary fraction, so the engine reads them as
// double exactly.
inline constexpr std::array<float, 22> NOTE_LENGTHS{
    0.125f, 0.1875f, 0.25f, 0.375f, 0.5f, 0.75f, 1.0f, 1.5f, 2.0f, 3.0f, 4.0f,
    6.0f, 8.0f, 12.0f, 16.0f, 24.0f, 32.0f, 48.0f, 64.0f, 96.0f, 128.0f,
    std::numeric_limits<float>::infinity(),
};

inline constexpr std::array<std::string_view, 4> PLAY_MODE_NAMES{"FWD", "REV", "FWD.L", "REV.L"};

inline constexpr std::array<std::string_view, 7> LFO_WAVE_NAMES{"TRI", "SIN", "SQR", "SAW", "EXP", "RMP", "RND"};

inline constexpr std::array<std::string_view, 5> LFO_MODE_NAMES{"FRE", "TRG", "HLD", "ONE", "HLF"};

inline constexpr std::array<std::string_view, 7> SEGMENT_NAMES{"1/64", "1/32", "1/16", "1/8", "1/4", "1/2", "1/1"};

// Retrigs per 16 steps, by the retrig RATE value 0..16 (shown as 1/n).
inline constexpr std::array<std::uint8_t, 17> RETRIG_RATES{1, 2, 3, 4, 5, 6, 8, 10, 12, 16, 20, 24, 32, 40, 48, 64, 80};

inline constexpr std::array<std::string_view, 24> SYNTH_MODEL_NAMES{
    "VA VCF", "PHS DST", "6OP A", "6OP B", "6OP C", "TERRAIN", "STR MCH", "CHIP",
    "VA", "WSHAPE", "FM", "GRAIN", "ADDITV", "WTABLE", "CHORD", "SPEECH",
    "SWARM", "NOISE", "PARTCL", "STRING", "MODAL", "BD", "SD", "HH",
};

inline constexpr std::array<std::string_view, 6> FILTER_MACHINE_NAMES{
    "MULTI-MODE", "LOWPASS 4", "EQ", "COMB-", "COMB+", "LEGACY",
};

// Compressor steps, indexed by the ATK, REL and RAT mixer values.
inline constexpr std::array<float, 7> COMP_ATTACK_TIMES{0.03f, 0.1f, 0.3f, 1.0f, 3.0f, 10.0f, 30.0f};
inline constexpr std::array<float, 6> COMP_RELEASE_TIMES{0.1f, 0.2f, 0.4f, 0.6f, 1.0f, 2.0f};
inline constexpr std::array<float, 8> COMP_RATIOS{1.5f, 2.0f, 3.0f, 4.0f, 6.0f, 8.0f, 16.0f, 20.0f};

}  // namespace quill
