/*
 * Finishes a raw sound in place and measures its peak twice: first to find where the tail ends,
 * then after the fades to work out the gain. Both channels are measured together, so one cut and
 * one gain serve them and the stereo balance holds. The DC filter has to run first, since an
 * offset would raise the measured peak and hide the end of the tail.
 */
#include "factory_library/finishing.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "factory_library/synth_parts.hpp"

namespace quill {

namespace {

constexpr double DC_CUTOFF_HZ = 12.0;

// The filter carries state from sample to sample, so each channel gets a fresh one in its own
// call.
void remove_dc(std::vector<float>& channel) {
    SvfStage hp = synth::make_filter(synth::Pass::High, DC_CUTOFF_HZ);
    for (float& x : channel) x = hp.process(x);
}

float peak_of(const LibrarySound& s) {
    float peak = 0.0f;
    for (float x : s.left) peak = std::max(peak, std::fabs(x));
    for (float x : s.right) peak = std::max(peak, std::fabs(x));
    return peak;
}

// Frames up to and including the last one louder than `floor` in either channel.
std::size_t audible_frames(const LibrarySound& s, float floor) {
    // Testing before the decrement lets the unsigned index reach 0 without wrapping, and an empty
    // sound skips the loop.
    for (std::size_t i = s.frames(); i-- > 0;) {
        if (std::fabs(s.left[i]) > floor) return i + 1;
        if (s.stereo() && std::fabs(s.right[i]) > floor) return i + 1;
    }
    return 0;
}

// Starts at 0 and stays below 1 for i < n: with n = 4 the gains are 0, 0.146, 0.5 and 0.854.
double fade_gain(std::size_t i, std::size_t n) {
    return 0.5 - 0.5 * std::cos(std::numbers::pi * double(i) / double(n));
}

void apply_fades(std::vector<float>& channel, std::size_t in, std::size_t out) {
    const std::size_t frames = channel.size();
    for (std::size_t i = 0; i < in; ++i) channel[i] *= static_cast<float>(fade_gain(i, in));
    // The last sample of the fade-out is exactly 0.
    for (std::size_t i = 0; i < out; ++i)
        channel[frames - 1 - i] *= static_cast<float>(fade_gain(i, out));
}

}  // namespace

void finish_sound(LibrarySound& sound, const Finish& finish) {
    // audible_frames indexes both channels by the left one's length, so the lengths must match.
    if (sound.stereo()) sound.right.resize(sound.left.size(), 0.0f);
    remove_dc(sound.left);
    if (sound.stereo()) remove_dc(sound.right);

    const float peak = peak_of(sound);
    if (!(peak > 0.0f)) return;
    // At -70 dB the factor is about 0.000316, so a peak of 0.5 gives a floor near 0.000158.
    const auto floor = static_cast<float>(peak * std::pow(10.0, LIBRARY_TAIL_DB / 20.0));
    const std::size_t frames = std::max<std::size_t>(audible_frames(sound, floor), 1);
    sound.left.resize(frames);
    if (sound.stereo()) sound.right.resize(frames);

    // Halving keeps the fades from overlapping: a 10 ms fade is 480 frames, but a 300-frame sound
    // gets 150.
    const std::size_t in = std::min(library_frames(finish.fade_in_s), frames / 2);
    const std::size_t out = std::min(library_frames(finish.fade_out_s), frames / 2);
    apply_fades(sound.left, in, out);
    if (sound.stereo()) apply_fades(sound.right, in, out);

    // The fades may have lowered the loudest sample. They can even silence a two-frame sound,
    // whose one-frame fades both have gain 0, and the check below then avoids dividing by zero.
    const float faded_peak = peak_of(sound);
    if (!(faded_peak > 0.0f)) return;
    const auto gain = static_cast<float>(std::pow(10.0, finish.peak_db / 20.0) / faded_peak);
    for (float& x : sound.left) x *= gain;
    for (float& x : sound.right) x *= gain;
}

}  // namespace quill
