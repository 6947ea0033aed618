// Chooses and times the frames of the LPC speech synthesiser: it scans a
// list of frames by a position control, or, on a trigger, plays one short
// sound of the built-in vowel table or one word of a word bank frame by
// frame. Word banks are decoded into a frame buffer made at construction
// when one is selected.
//
// Word bank format: bytes are read least significant bit first, and a field
// of n bits takes the next n bits, the first as its most significant. Each
// word starts on a byte boundary and is a sequence of frames: energy index
// (4 bits; 15 ends the word, 0 is a silent frame with no further fields),
// repeat flag (1), period index (6); unless repeated, k1 (5), k2 (5), k3 (4),
// k4 (4) and, for a voiced frame (period index not 0), k5..k7 (4 each) and
// k8..k10 (3 each). Fields a frame leaves out keep the previous frame's
// values; every word starts from zeros.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "treska/speech/lpc_speech_synth.hpp"
#include "treska/speech/lpc_word_banks.hpp"

namespace quill::treska {

inline constexpr std::size_t LPC_MAX_FRAMES = 1024;
inline constexpr std::size_t LPC_MAX_WORDS = 31;

// Vowels 0-4, scanned by the position control, then ten short sounds for triggers.
extern const std::array<LpcFrame, 15> LPC_VOWEL_FRAMES;

// Decodes a packed bank into `frames` (at most LPC_MAX_FRAMES) and
// `word_starts` (word w from word_starts[w], then the total frame count).
// Only complete words are kept: decoding stops at the data's end, at
// LPC_MAX_WORDS words or when a word would not fit the frame buffer.
// Returns the word count.
std::size_t decode_lpc_word_bank(const LpcWordBank& bank, LpcFrame* frames,
                                 std::array<std::size_t, LPC_MAX_WORDS + 1>& word_starts) noexcept;

struct LpcControls {
    bool free_running;
    bool trigger;
    int bank;  // -1: the vowel table
    float frequency;  // note, cycles per sample
    float prosody_amount;
    float speed;
    float address;
    float formant_shift;
    float gain;
};

class LpcSpeechSynthController {
public:
    // Thread: UI (allocates the frame buffer)
    LpcSpeechSynthController();

    void init(float sample_rate) noexcept;
    // Forgets the decoded bank: the next use decodes it again.
    void reset() noexcept;

    // Decodes `bank` unless it is out of range or already loaded; true when
    // it decoded.
    // Thread: audio
    bool load_bank(int bank) noexcept;

    // Thread: audio
    void render(const LpcControls& c, float* excitation, float* speech, std::size_t size) noexcept;

    std::size_t num_frames() const noexcept { return num_frames_; }
    std::size_t num_words() const noexcept { return num_words_; }
    std::size_t word_start(std::size_t word) const noexcept { return word_starts_[word]; }
    const LpcFrame& frame(std::size_t i) const noexcept { return frames_[i]; }
    // The next frame of a word (-1 while scanning).
    std::int32_t playhead() const noexcept { return playhead_; }
    const LpcSpeechSynth& synth() const noexcept { return synth_; }

private:
    void choose_frame(const LpcControls& c, float duration_ratio, std::size_t size) noexcept;

    bool bank_loaded_ = false;
    std::size_t loaded_bank_ = 0;
    std::vector<LpcFrame> frames_;
    std::size_t num_frames_ = 0;
    std::size_t num_words_ = 0;
    std::array<std::size_t, LPC_MAX_WORDS + 1> word_starts_{};
    LpcSpeechSynth synth_;
    std::size_t frame_counter_ = 0;
    float gain_ = 0.0f;
    std::int32_t playhead_ = -1;
    std::int32_t playhead_end_ = -1;
    float sample_rate_ = 48000.0f;
};

}  // namespace quill::treska
