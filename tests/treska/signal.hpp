// Measurements on rendered blocks for the voice tests.
#pragma once

#include <cmath>
#include <cstddef>
#include <utility>
#include <vector>

#include "treska/voice.hpp"

namespace quill::test {

// The record a model renders from, at 48 kHz with no gate.
inline EngineParameters engine_parameters(float note, float harmonics, float timbre, float morph) {
    EngineParameters p;
    p.note = note;
    p.harmonics = harmonics;
    p.timbre = timbre;
    p.morph = morph;
    p.a0 = 55.0f / 48000.0f;
    return p;
}

// Renders `blocks` blocks of one patch with the gate held at `level`.
inline std::vector<float> render_held(Voice& voice, const Patch& patch, float level,
                                      std::size_t blocks, std::vector<float>* aux_out = nullptr) {
    std::vector<float> out;
    std::vector<float> out_block(voice.block_size()), aux_block(voice.block_size());
    for (std::size_t b = 0; b < blocks; ++b) {
        voice.render(patch, level > 0.0f ? 1.0f : 0.0f, level, out_block, aux_block);
        out.insert(out.end(), out_block.begin(), out_block.end());
        if (aux_out) aux_out->insert(aux_out->end(), aux_block.begin(), aux_block.end());
    }
    return out;
}

// Renders `blocks` blocks of 24 frames straight from an engine; the first
// block carries `first_trigger`, the others `held_trigger`.
inline std::vector<float> render_engine(SynthEngine& engine, EngineParameters p, std::size_t blocks,
                                        std::vector<float>* aux_out = nullptr,
                                        std::uint8_t first_trigger = TRIGGER_LOW,
                                        std::uint8_t held_trigger = TRIGGER_LOW) {
    constexpr std::size_t block = 24;
    std::vector<float> out(blocks * block), aux(blocks * block);
    std::uint8_t flag = 0;
    for (std::size_t b = 0; b < blocks; ++b) {
        p.trigger = b == 0 ? first_trigger : held_trigger;
        engine.render(p, out.data() + b * block, block, aux.data() + b * block, block, flag);
    }
    if (aux_out) *aux_out = std::move(aux);
    return out;
}

inline double mean(const std::vector<float>& x, std::size_t from) {
    double s = 0.0;
    for (std::size_t i = from; i < x.size(); ++i) s += x[i];
    return s / static_cast<double>(x.size() - from);
}

inline double rms(const std::vector<float>& x, std::size_t from) {
    double s = 0.0;
    for (std::size_t i = from; i < x.size(); ++i) s += static_cast<double>(x[i]) * x[i];
    return std::sqrt(s / static_cast<double>(x.size() - from));
}

// Fundamental frequency in cycles per sample from the rising zero crossings
// (linearly interpolated) of a signal with one crossing per period, after
// removing its mean. 0 when fewer than two crossings.
inline double rising_crossing_frequency(const std::vector<float>& x, std::size_t from) {
    double mean = 0.0;
    for (std::size_t i = from; i < x.size(); ++i) mean += x[i];
    mean /= static_cast<double>(x.size() - from);
    double first = -1.0, last = -1.0;
    std::size_t crossings = 0;
    for (std::size_t i = from + 1; i < x.size(); ++i) {
        const double a = x[i - 1] - mean, b = x[i] - mean;
        if (a < 0.0 && b >= 0.0) {
            const double t = static_cast<double>(i - 1) + a / (a - b);
            if (first < 0.0) first = t;
            last = t;
            ++crossings;
        }
    }
    if (crossings < 2) return 0.0;
    return static_cast<double>(crossings - 1) / (last - first);
}

// Magnitude of the component at `frequency` (cycles per sample), Goertzel.
inline double tone_magnitude(const std::vector<float>& x, std::size_t from, double frequency) {
    const double w = 2.0 * M_PI * frequency;
    const double c = 2.0 * std::cos(w);
    double s1 = 0.0, s2 = 0.0;
    for (std::size_t i = from; i < x.size(); ++i) {
        const double s0 = x[i] + c * s1 - s2;
        s2 = s1;
        s1 = s0;
    }
    const double re = s1 - s2 * std::cos(w), im = s2 * std::sin(w);
    return std::sqrt(re * re + im * im) / static_cast<double>(x.size() - from);
}

}  // namespace quill::test
