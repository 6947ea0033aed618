// The 56 pattern fx values: three send effects of nine rows each (delay 0-8,
// reverb 9-17, chorus 18-26), then the 29 mixer rows (27-55).
#pragma once

#include <array>
#include <cstdint>
#include <optional>

#include "params/counts.hpp"

namespace quill {

enum class SendFmt : std::uint8_t {
    Plain,
    Switch,
    SignedValue,
    AttackTime,
    ReleaseTime,
    MakeupGain,
    CompRatio,
    SidechainSource,
    Mask,
};

struct SendDef {
    const char* name;
    std::int16_t min;
    std::int16_t max;
    std::int16_t def;
    SendFmt fmt;
};

// An empty row keeps its index and has no name; its value defaults to 0.
using SendRow = std::optional<SendDef>;

inline constexpr std::size_t SEND_ROW_COUNT = 27;
inline constexpr std::size_t MIXER_ROW_COUNT = 29;
// The send rows are three effects (delay, reverb, chorus) of nine rows each,
// the last of which is the effect's VOL.
inline constexpr std::size_t SEND_EFFECT_COUNT = 3;
inline constexpr std::size_t SEND_ROWS_PER_EFFECT = SEND_ROW_COUNT / SEND_EFFECT_COUNT;
inline constexpr std::size_t SEND_VOL_ROW = SEND_ROWS_PER_EFFECT - 1;

namespace detail {
constexpr SendRow row(const char* n, int lo, int hi, int d, SendFmt f) {
    return SendDef{n, static_cast<std::int16_t>(lo), static_cast<std::int16_t>(hi),
                   static_cast<std::int16_t>(d), f};
}
inline constexpr SendRow kEmpty = std::nullopt;
constexpr SendRow plain(const char* n, int lo, int hi, int d) { return row(n, lo, hi, d, SendFmt::Plain); }
}  // namespace detail

inline constexpr std::array<SendRow, SEND_ROW_COUNT> SEND_DEFS{{
    // delay
    detail::plain("TIME", 1, 128, 32),
    detail::row("X", 0, 1, 0, SendFmt::Switch),
    detail::row("WID", -64, 63, 0, SendFmt::SignedValue),
    detail::plain("FDBK", 0, 127, 50),
    detail::plain("HPF", 0, 127, 0),
    detail::plain("LPF", 0, 127, 127),
    detail::plain("REV", 0, 127, 0),
    detail::kEmpty,
    detail::plain("VOL", 0, 127, 100),
    // reverb
    detail::plain("PRE", 0, 127, 8),
    detail::plain("DEC", 0, 127, 64),
    detail::plain("FREQ", 0, 127, 100),
    detail::plain("GAIN", 0, 127, 64),
    detail::plain("HPF", 0, 127, 0),
    detail::plain("LPF", 0, 127, 127),
    detail::kEmpty,
    detail::kEmpty,
    detail::plain("VOL", 0, 127, 100),
    // chorus
    detail::plain("DPTH", 0, 127, 64),
    detail::plain("SPD", 0, 127, 32),
    detail::plain("HPF", 0, 127, 0),
    detail::plain("WDTH", 0, 127, 127),
    detail::plain("DEL", 0, 127, 0),
    detail::plain("REV", 0, 127, 0),
    detail::kEmpty,
    detail::kEmpty,
    detail::plain("VOL", 0, 127, 100),
}};

inline constexpr std::array<SendRow, MIXER_ROW_COUNT> MIXER_DEFS{{
    // compressor, fx 27-34
    detail::plain("THR", 0, 127, 127),
    detail::row("ATK", 0, 6, 3, SendFmt::AttackTime),
    detail::row("REL", 0, 7, 3, SendFmt::ReleaseTime),
    detail::row("MUP", 0, 127, 0, SendFmt::MakeupGain),
    detail::row("RAT", 0, 7, 1, SendFmt::CompRatio),
    detail::row("SCS", 0, 21, 0, SendFmt::SidechainSource),
    detail::row("SCF", -64, 63, 0, SendFmt::SignedValue),
    detail::plain("MIX", 0, 127, 127),
    // pattern volume and master overdrive, fx 35-36
    detail::plain("VOL", 0, 127, 100),
    detail::plain("MOVD", 0, 127, 0),
    // input, fx 37-42
    detail::row("DUAL", 0, 1, 0, SendFmt::Switch),
    detail::plain("IN", 0, 127, 0),
    detail::row("BAL", -64, 63, 0, SendFmt::SignedValue),
    detail::plain("CHO", 0, 127, 0),
    detail::plain("DEL", 0, 127, 0),
    detail::plain("REV", 0, 127, 0),
    // input left, fx 43-47
    detail::plain("IN L", 0, 127, 0),
    detail::row("PAN", -64, 63, 0, SendFmt::SignedValue),
    detail::plain("CHO", 0, 127, 0),
    detail::plain("DEL", 0, 127, 0),
    detail::plain("REV", 0, 127, 0),
    // input right, fx 48-52
    detail::plain("IN R", 0, 127, 0),
    detail::row("PAN", -64, 63, 0, SendFmt::SignedValue),
    detail::plain("CHO", 0, 127, 0),
    detail::plain("DEL", 0, 127, 0),
    detail::plain("REV", 0, 127, 0),
    // routing masks, fx 53-55
    detail::row("CTRL ALL", -32768, 32767, -1, SendFmt::Mask),
    detail::row("COMP TRK", -32768, 32767, -1, SendFmt::Mask),
    detail::row("COMP OTH", 0, 7, 7, SendFmt::Mask),
}};

static_assert(SEND_ROW_COUNT + MIXER_ROW_COUNT == FX_COUNT);

// The row that gives the meaning of fx value i; empty for an empty row or an index
// outside the table.
constexpr SendRow fx_row(std::size_t i) noexcept {
    if (i < SEND_ROW_COUNT) return SEND_DEFS[i];
    if (i < FX_COUNT) return MIXER_DEFS[i - SEND_ROW_COUNT];
    return std::nullopt;
}

// The fx values of a new pattern, kit or project.
constexpr std::array<std::int16_t, FX_COUNT> default_fx() noexcept {
    std::array<std::int16_t, FX_COUNT> out{};
    for (std::size_t i = 0; i < FX_COUNT; ++i) {
        const SendRow r = fx_row(i);
        out[i] = r ? r->def : std::int16_t{0};
    }
    return out;
}

}  // namespace quill
