// The state of one envelope: the amplitude envelope of a track voice and its
// filter envelope use the same record.
#pragma once

#include <array>
#include <cstdint>

#include "dsp/float_memo.hpp"

namespace quill {

enum EnvelopeStage : std::uint8_t {
    ENV_IDLE = 0,
    ENV_ATTACK = 1,
    ENV_HOLD = 2,
    ENV_DECAY = 3,
    ENV_SUSTAIN = 4,
    ENV_RELEASE = 5,
};

struct EnvelopeState {
    float level = 0.0f;
    float attack_step = 0.0f;  // level added per frame
    float hold_left = 0.0f;    // frames
    float decay_coef = 0.0f;
    float sustain = 0.0f;      // 0..1
    float release_coef = 0.0f;
    std::uint8_t stage = ENV_IDLE;
    std::uint8_t hold_forever = 0;
    std::uint8_t adsr = 0;
};

// The block-rate coefficients of one envelope, kept until their parameter
// values change: attack step, decay and release factors, hold frames.
struct EnvelopeMemo {
    FloatMemo attack, decay, release, hold;
    std::uint32_t rate_bits = 0;  // the rate they were computed for
    // The last block's parameter values and rate, bit for bit, and what they
    // gave: the same values give the same coefficients.
    struct Last {
        std::array<std::uint32_t, 7> inputs{};
        float attack_step = 0.0f, decay_coef = 0.0f, release_coef = 0.0f, sustain = 0.0f;
        std::uint8_t adsr = 0;
        bool valid = false;
    } last;
};

}  // namespace quill
