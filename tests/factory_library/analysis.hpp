// Measurements on library samples: spectra, pitches and envelopes.
#pragma once

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstddef>
#include <numbers>
#include <vector>

#include "treska/signal.hpp"

namespace quill::test {

inline constexpr double RATE = 48000.0;

// `seconds` long from `from` seconds, under a Hann window.
inline std::vector<float> hann_segment(const std::vector<float>& x, double from, double seconds) {
    const auto begin = static_cast<std::size_t>(from * RATE);
    const auto n = std::min(static_cast<std::size_t>(seconds * RATE), x.size() - std::min(begin, x.size()));
    std::vector<float> out(n);
    for (std::size_t i = 0; i < n; ++i) {
        const double w = 0.5 - 0.5 * std::cos(2.0 * std::numbers::pi * double(i) / double(n));
        out[i] = static_cast<float>(w * x[begin + i]);
    }
    return out;
}

inline double magnitude_at(const std::vector<float>& segment, double hz) {
    return tone_magnitude(segment, 0, hz / RATE);
}

// The frequency of the largest magnitude between lo and hi (golden section).
inline double refine_peak(const std::vector<float>& segment, double lo, double hi) {
    const double g = (std::sqrt(5.0) - 1.0) / 2.0;
    double a = lo, b = hi;
    double c = b - g * (b - a), d = a + g * (b - a);
    double fc = magnitude_at(segment, c), fd = magnitude_at(segment, d);
    while (b - a > 1e-4) {
        if (fc > fd) {
            b = d, d = c, fd = fc;
            c = b - g * (b - a), fc = magnitude_at(segment, c);
        } else {
            a = c, c = d, fc = fd;
            d = a + g * (b - a), fd = magnitude_at(segment, d);
        }
    }
    return (a + b) / 2.0;
}

struct Peak {
    double hz;
    double magnitude;
};

// The `count` strongest spectral peaks between lo and hi Hz, strongest first:
// local maxima on a 1 Hz grid, each refined to a fraction of a cent.
inline std::vector<Peak> strongest_peaks(const std::vector<float>& segment, double lo, double hi,
                                         std::size_t count) {
    std::vector<double> grid;
    for (double f = lo; f <= hi; f += 1.0) grid.push_back(magnitude_at(segment, f));
    std::vector<Peak> coarse;
    for (std::size_t i = 1; i + 1 < grid.size(); ++i)
        if (grid[i] >= grid[i - 1] && grid[i] > grid[i + 1]) coarse.push_back({lo + double(i), grid[i]});
    const auto stronger = [](const Peak& a, const Peak& b) { return a.magnitude > b.magnitude; };
    std::sort(coarse.begin(), coarse.end(), stronger);
    // Refining moves a peak by less than a grid step and changes its
    // magnitude little; a few spare candidates keep the order right.
    coarse.resize(std::min(coarse.size(), count + 4));
    std::vector<Peak> peaks;
    for (const Peak& c : coarse) {
        const double hz = refine_peak(segment, c.hz - 1.0, c.hz + 1.0);
        peaks.push_back({hz, magnitude_at(segment, hz)});
    }
    std::sort(peaks.begin(), peaks.end(), stronger);
    if (peaks.size() > count) peaks.resize(count);
    return peaks;
}

// The nearest equal-tempered note (A4 = 440 Hz) of a frequency: its pitch
// class (0 = C) and how far off it is in cents.
struct NearestNote {
    int pitch_class;
    double cents;
};

inline NearestNote nearest_note(double hz) {
    const double note = 69.0 + 12.0 * std::log2(hz / 440.0);
    const double rounded = std::round(note);
    const int pc = ((static_cast<int>(rounded) % 12) + 12) % 12;
    return {pc, 100.0 * (note - rounded)};
}

// The share of the signal's energy between lo and hi Hz (power spectrum of
// the whole signal, zero-padded to a power of two).
inline double energy_share(const std::vector<float>& x, double lo, double hi) {
    std::size_t n = 1;
    while (n < x.size()) n <<= 1;
    std::vector<std::complex<double>> a(n);
    for (std::size_t i = 0; i < x.size(); ++i) a[i] = x[i];
    // Iterative radix-2 FFT.
    for (std::size_t i = 1, j = 0; i < n; ++i) {
        std::size_t bit = n >> 1;
        for (; j & bit; bit >>= 1) j ^= bit;
        j ^= bit;
        if (i < j) std::swap(a[i], a[j]);
    }
    for (std::size_t len = 2; len <= n; len <<= 1) {
        const std::complex<double> step = std::polar(1.0, -2.0 * std::numbers::pi / double(len));
        for (std::size_t i = 0; i < n; i += len) {
            std::complex<double> w = 1.0;
            for (std::size_t k = 0; k < len / 2; ++k) {
                const auto u = a[i + k], v = a[i + k + len / 2] * w;
                a[i + k] = u + v;
                a[i + k + len / 2] = u - v;
                w *= step;
            }
        }
    }
    double in_band = 0.0, total = 0.0;
    for (std::size_t k = 0; k <= n / 2; ++k) {
        const double hz = double(k) * RATE / double(n);
        const double e = std::norm(a[k]);
        total += e;
        if (hz >= lo && hz < hi) in_band += e;
    }
    return total > 0.0 ? in_band / total : 0.0;
}

// RMS of `seconds` from `from` seconds.
inline double rms_at(const std::vector<float>& x, double from, double seconds) {
    const auto begin = std::min(static_cast<std::size_t>(from * RATE), x.size());
    const auto end = std::min(begin + static_cast<std::size_t>(seconds * RATE), x.size());
    double s = 0.0;
    for (std::size_t i = begin; i < end; ++i) s += double(x[i]) * x[i];
    return end > begin ? std::sqrt(s / double(end - begin)) : 0.0;
}

// Distinct bursts in the first `seconds`: peaks of the 2 ms RMS envelope
// (0.5 ms hop) that reach a fifth of the loudest and are followed by a fall
// of at least 6 dB before the next rise of 6 dB.
inline int count_bursts(const std::vector<float>& x, double seconds) {
    std::vector<double> env;
    for (double t = 0.0; t + 0.002 <= seconds; t += 0.0005) env.push_back(rms_at(x, t, 0.002));
    if (env.empty()) return 0;
    const double loudest = *std::max_element(env.begin(), env.end());
    constexpr double SIX_DB = 1.9953;
    int bursts = 0;
    bool rising = true;
    double extreme = env[0];
    for (double v : env) {
        if (rising) {
            if (v > extreme) {
                extreme = v;
            } else if (v * SIX_DB < extreme) {
                if (extreme >= 0.2 * loudest) ++bursts;
                rising = false;
                extreme = v;
            }
        } else if (v < extreme) {
            extreme = v;
        } else if (v > extreme * SIX_DB) {
            rising = true;
            extreme = v;
        }
    }
    return bursts;
}

}  // namespace quill::test
