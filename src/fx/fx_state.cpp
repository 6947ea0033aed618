/*
 * Allocates and zero-fills the lines of the delay, reverb and chorus, with lengths that follow the
 * sample rate: the reverb's are tuned at 44100 Hz and scaled by rate / 44100, the others are given
 * in seconds.
 */
#include "fx/fx_state.hpp"

#include <algorithm>

#include "util/num.hpp"

namespace quill {

namespace {

// Every line holds a few frames even at rates far below the supported ones,
// so that its read positions stay defined.
constexpr std::size_t MIN_LINE_FRAMES = 4;

std::size_t frames(double seconds, float rate) {
    const auto n = sat_cast<std::size_t>(seconds * double(rate));
    return n < MIN_LINE_FRAMES ? MIN_LINE_FRAMES : n;
}

}  // namespace

FxState::FxState(float rate_hz)
    : delay_line_l(frames(8.5, rate_hz), 0.0f),
      delay_line_r(frames(8.5, rate_hz), 0.0f),
      predelay_line(frames(0.5, rate_hz) + 1, 0.0f),
      combs_l(make_comb_lines(REVERB_TUNING.combs, 0, rate_hz / 44100.0f)),
      combs_r(make_comb_lines(REVERB_TUNING.combs, REVERB_STEREO_SPREAD, rate_hz / 44100.0f)),
      allpasses_l(make_allpass_lines(REVERB_TUNING.allpasses, 0, rate_hz / 44100.0f)),
      allpasses_r(make_allpass_lines(REVERB_TUNING.allpasses, REVERB_STEREO_SPREAD, rate_hz / 44100.0f)),
      chorus_line_l(frames(0.05, rate_hz), 0.0f),
      chorus_line_r(frames(0.05, rate_hz), 0.0f),
      rate(rate_hz) {
    // The reverb's tank counts as empty only after this many quiet frames, so the longest line has
    // to set it. At 44100 Hz that is the right channel's last comb: 1617 + 23 + 1 = 1641.
    for (const auto* lines : {&combs_l, &combs_r})
        for (const Comb& c : *lines) tank_frames = std::max(tank_frames, c.buffer.size());
    for (const auto* lines : {&allpasses_l, &allpasses_r})
        for (const Allpass& a : *lines) tank_frames = std::max(tank_frames, a.buffer.size());
}

}  // namespace quill
