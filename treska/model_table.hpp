// The 24 synthesis models of the voice: output gains
// (negative: the channel goes through the limiter at that drive) and whether
// the engine shapes its own amplitude.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "params/value_tables.hpp"

namespace quill {

// The names shown for MODL are the parameter tables' own.
inline constexpr std::size_t SYNTH_MODEL_COUNT = SYNTH_MODEL_NAMES.size();

struct ModelRow {
    float out_gain;
    float aux_gain;
    std::uint8_t already_enveloped;
};

inline constexpr std::array<ModelRow, SYNTH_MODEL_COUNT> MODEL_TABLE = {{
    {1.0f, 1.0f, 0},    // VA VCF
    {0.7f, 0.7f, 0},    // PHS DST
    {1.0f, 1.0f, 1},    // 6OP A
    {1.0f, 1.0f, 1},    // 6OP B
    {1.0f, 1.0f, 1},    // 6OP C
    {0.7f, 0.7f, 0},    // TERRAIN
    {0.8f, 0.8f, 0},    // STR MCH
    {0.5f, 0.5f, 0},    // CHIP
    {0.8f, 0.8f, 0},    // VA
    {0.7f, 0.6f, 0},    // WSHAPE
    {0.6f, 0.6f, 0},    // FM
    {0.7f, 0.6f, 0},    // GRAIN
    {0.8f, 0.8f, 0},    // ADDITV
    {0.6f, 0.6f, 0},    // WTABLE
    {0.8f, 0.8f, 0},    // CHORD
    {-0.7f, 0.8f, 0},   // SPEECH
    {-3.0f, 1.0f, 0},   // SWARM
    {-1.0f, -1.0f, 0},  // NOISE
    {-2.0f, 1.0f, 0},   // PARTCL
    {-1.0f, 0.8f, 1},   // STRING
    {-1.0f, 0.8f, 1},   // MODAL
    {0.8f, 0.8f, 1},    // BD
    {0.8f, 0.8f, 1},    // SD
    {0.8f, 0.8f, 1},    // HH
}};

// The engine object of each model: the three six-operator models share one.
inline constexpr std::size_t ENGINE_OBJECT_COUNT = 22;

constexpr std::size_t engine_object_of(std::size_t model) noexcept {
    return model < 2 ? model : (model <= 4 ? 2 : model - 2);
}

}  // namespace quill
