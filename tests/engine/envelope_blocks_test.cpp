// An envelope advanced a block at a time gives, frame for frame, the level
// and state of the one-frame step, in every stage and mode.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "engine/envelopes.hpp"

namespace quill {
namespace {

// Compares the bits, so 0.0 and -0.0 differ and a NaN equals itself, which operator== would get
// the other way round. The cases with a sustain of minus zero depend on this.
bool same_float(float a, float b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// Compares the fields that move as the envelope runs. The coefficients, sustain and adsr are left
// out, so a test that cares about them must compare them itself, as
// KeptCoefficientsAreTheFreshOnes does.
bool same_envelope(const EnvelopeState& a, const EnvelopeState& b) {
    return same_float(a.level, b.level) && same_float(a.hold_left, b.hold_left) && a.stage == b.stage &&
           a.hold_forever == b.hold_forever;
}

// Runs three copies of each start state side by side: one stepped frame by frame as the reference,
// one advanced by blocks into a buffer, one advanced by blocks with no buffer. Comparing after
// each block names the first block that drifts, before the difference can spread.
TEST(EnvelopeBlocks, AdvanceGivesTheFrameStepsLevels) {
    struct Case {
        const char* name;
        EnvelopeState env;
    };
    // The three coefficients are set by hand, so no setter is involved and the cases differ only
    // in stage, mode, level, sustain and hold.
    const auto env = [](std::uint8_t stage, bool adsr, float level, float sustain, float hold_left, bool forever) {
        EnvelopeState e;
        e.stage = stage;
        e.adsr = adsr;
        e.level = level;
        e.sustain = sustain;
        e.hold_left = hold_left;
        e.hold_forever = forever;
        e.attack_step = 0.013f;
        e.decay_coef = 0.9991f;
        e.release_coef = 0.97f;
        return e;
    };
    const Case cases[] = {
        {"attack to decay", env(ENV_ATTACK, true, 0.2f, 0.5f, 0.0f, false)},
        {"attack to hold", env(ENV_ATTACK, false, 0.9f, 0.0f, 30.0f, false)},
        {"held for ever", env(ENV_HOLD, false, 1.0f, 0.0f, 0.0f, true)},
        {"hold runs out", env(ENV_HOLD, false, 1.0f, 0.0f, 20.5f, false)},
        {"decay to sustain", env(ENV_DECAY, true, 0.5003f, 0.5f, 0.0f, false)},
        {"decay to a sustain of zero", env(ENV_DECAY, true, 0.8f, 0.0f, 0.0f, false)},
        {"decay to zero from below the floor", env(ENV_DECAY, true, 0.00012f, 0.0f, 0.0f, false)},
        {"decay to a sustain of minus zero", env(ENV_DECAY, true, 0.8f, -0.0f, 0.0f, false)},
        {"decay of the hold envelope ends", env(ENV_DECAY, false, 0.0011f, 0.0f, 0.0f, false)},
        {"sustain", env(ENV_SUSTAIN, true, 0.3f, 0.6f, 0.0f, false)},
        {"release ends", env(ENV_RELEASE, true, 0.00105f, 0.6f, 0.0f, false)},
        {"idle", env(ENV_IDLE, true, 0.0f, 0.6f, 0.0f, false)},
        {"a stage beyond the last", env(9, true, 0.25f, 0.6f, 0.0f, false)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EnvelopeState frames = c.env, blocks = c.env, unheard = c.env;
        for (int b = 0; b < 400; ++b) {
            float want[24];
            for (float& level : want) level = amp_envelope_tick(frames);
            float got[24];
            advance_envelope(blocks, 24, got);
            // A null buffer asks for no levels, yet the state must still move by 24 frames;
            // otherwise the envelope would be in the wrong place once its levels are wanted again.
            advance_envelope(unheard, 24, nullptr);
            for (int i = 0; i < 24; ++i) ASSERT_TRUE(same_float(got[i], want[i])) << "block " << b << " frame " << i;
            ASSERT_TRUE(same_envelope(blocks, frames)) << "block " << b;
            ASSERT_TRUE(same_envelope(unheard, frames)) << "block " << b;
        }
    }
}

// The filter envelope's block with a start delay: the pending start waits its
// frames, then the envelope runs on as frame steps do.
TEST(EnvelopeBlocks, FilterEnvelopeStartsAfterItsDelay) {
    EnvelopeState frames, blocks;
    EnvelopeMemo memo;
    // 30 frames span more than one block: the first block uses up 24, the second 6 more, and the
    // attack starts on its seventh frame, which is itself ticked. Each side has its own delay and
    // flag, since both are changed as the envelope runs.
    float delay_frames = 30.0f, delay_blocks = 30.0f;
    bool pending_frames = true, pending_blocks = true;
    const FilterEnvValues v{3.0f, 40.0f, 0.0f, 50.0f};
    for (int b = 0; b < 300; ++b) {
        run_filter_envelope(blocks, memo, delay_blocks, pending_blocks, v, 48000.0f, 24);
        // The reference: the coefficients of the same call, then frame steps.
        EnvelopeState coefficients = frames;
        EnvelopeMemo fresh;
        float no_delay = 0.0f;
        bool not_pending = false;
        // Zero frames set the coefficients without moving the envelope, and the fresh memo keeps
        // anything from an earlier block out of the reference.
        run_filter_envelope(coefficients, fresh, no_delay, not_pending, v, 48000.0f, 0);
        frames.attack_step = coefficients.attack_step;
        frames.decay_coef = coefficients.decay_coef;
        frames.release_coef = coefficients.release_coef;
        frames.sustain = coefficients.sustain;
        frames.adsr = 1;
        for (int i = 0; i < 24; ++i) {
            if (pending_frames) {
                if (delay_frames > 0.0f) {
                    delay_frames -= 1.0f;
                } else {
                    pending_frames = false;
                    frames.stage = ENV_ATTACK;
                }
            }
            (void)amp_envelope_tick(frames);
        }
        // Both sides enter the release after block 150 has run, so blocks 151 to 299 cover the
        // release as well.
        if (b == 150) frames.stage = blocks.stage = ENV_RELEASE;
        ASSERT_TRUE(same_envelope(blocks, frames)) << "block " << b;
        ASSERT_EQ(pending_blocks, pending_frames);
    }
}

// A memo kept from block to block gives the coefficients a fresh one gives,
// whatever changed between the blocks: the values, the rate, the stage, or
// the coefficients themselves (a trig starts the envelope afresh).
TEST(EnvelopeBlocks, KeptCoefficientsAreTheFreshOnes) {
    struct Block {
        float atk, hold, dec, sus, rel, mode, rate;
        std::uint8_t stage;
        bool reset;  // the envelope's record is replaced before the block
    };
    // Each row meets the memo as the rows before it left it, so the change from row to row is what
    // is tested: the third repeats the second with only the record replaced, the fourth moves only
    // dec from 30 to 31.5, the sixth only the rate, the eighth only hold.
    const Block blocks[] = {
        {10.0f, 20.0f, 30.0f, 64.0f, 40.0f, 1.0f, 48000.0f, ENV_ATTACK, false},
        {10.0f, 20.0f, 30.0f, 64.0f, 40.0f, 1.0f, 48000.0f, ENV_DECAY, false},
        {10.0f, 20.0f, 30.0f, 64.0f, 40.0f, 1.0f, 48000.0f, ENV_DECAY, true},
        {10.0f, 20.0f, 31.5f, 64.0f, 40.0f, 1.0f, 48000.0f, ENV_DECAY, false},
        {10.0f, 20.0f, 31.5f, 64.0f, 40.0f, 0.0f, 48000.0f, ENV_HOLD, false},
        {10.0f, 20.0f, 31.5f, 64.0f, 40.0f, 0.0f, 96000.0f, ENV_HOLD, false},
        {10.0f, 90.0f, 31.5f, 64.0f, 40.0f, 0.0f, 96000.0f, ENV_IDLE, false},
        {10.0f, 127.0f, 31.5f, 64.0f, 40.0f, 0.0f, 96000.0f, ENV_IDLE, false},
        {10.0f, 127.0f, 31.5f, 64.0f, 40.0f, 0.0f, 96000.0f, ENV_RELEASE, true},
        {0.0f, 127.0f, 31.5f, -0.0f, 40.0f, 0.0f, 96000.0f, ENV_RELEASE, false},
    };
    EnvelopeState amp, filter;
    EnvelopeMemo amp_memo, filter_memo;
    for (std::size_t b = 0; b < std::size(blocks); ++b) {
        SCOPED_TRACE(b);
        const Block& k = blocks[b];
        // The new record holds default coefficients while the memo still remembers the old inputs,
        // so a memo that compared the inputs alone would leave the defaults in place.
        if (k.reset) amp = filter = EnvelopeState{};
        amp.stage = filter.stage = k.stage;
        // Copied after the reset and the stage change, so that the memo is the only difference
        // between the two runs.
        EnvelopeState amp_fresh = amp, filter_fresh = filter;
        EnvelopeMemo fresh_amp_memo, fresh_filter_memo;
        set_amp_envelope(amp, amp_memo, k.atk, k.hold, k.dec, k.sus, k.rel, k.mode, k.rate);
        set_amp_envelope(amp_fresh, fresh_amp_memo, k.atk, k.hold, k.dec, k.sus, k.rel, k.mode, k.rate);
        float delay = 0.0f, delay_fresh = 0.0f;
        bool pending = false, pending_fresh = false;
        const FilterEnvValues fv{k.atk, k.dec, k.sus, k.rel};
        run_filter_envelope(filter, filter_memo, delay, pending, fv, k.rate, 0);
        run_filter_envelope(filter_fresh, fresh_filter_memo, delay_fresh, pending_fresh, fv, k.rate, 0);
        for (const auto& [got, want] : {std::pair{&amp, &amp_fresh}, std::pair{&filter, &filter_fresh}}) {
            EXPECT_TRUE(same_float(got->attack_step, want->attack_step));
            EXPECT_TRUE(same_float(got->decay_coef, want->decay_coef));
            EXPECT_TRUE(same_float(got->release_coef, want->release_coef));
            EXPECT_TRUE(same_float(got->sustain, want->sustain));
            EXPECT_EQ(got->adsr, want->adsr);
            EXPECT_TRUE(same_envelope(*got, *want));
        }
    }
}

}  // namespace
}  // namespace quill
