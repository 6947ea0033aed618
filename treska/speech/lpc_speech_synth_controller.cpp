/*
 * Decides which speech frame sounds and for how long, and converts the controls into the
 * synthesiser's pulse rate and clock. Packed word banks are unpacked by a bit reader into a frame
 * buffer plus a list of word starts. render() handles bank changes first, then triggers, then lets
 * choose_frame() load a frame, and finally runs the synthesiser. A playhead of -1 means scanning
 * by the address control; other values step through frames, timed by a sample counter.
 */
#include "treska/speech/lpc_speech_synth_controller.hpp"

#include <algorithm>
#include <bit>

#include "treska/utils/pitch.hpp"
#include "util/num.hpp"

namespace quill::treska {
namespace {

constexpr LpcFrame frame(std::int16_t k1, std::int16_t k2, std::uint8_t energy, std::uint8_t period,
                         std::array<std::int8_t, 8> k3_to_k10) {
    return LpcFrame{k1, k2, energy, period, k3_to_k10};
}

// Decoding tables: field index -> value.
constexpr std::array<std::uint8_t, 16> LPC_ENERGY = {0,  2,  3,  4,  5,   7,   10,  15,
                                                     20, 32, 41, 57, 81, 114, 161, 255};
// Entry 0 is the only zero, so a period of 0 identifies an unvoiced frame after decoding.
constexpr std::array<std::uint8_t, 64> LPC_PERIOD = {
    0,  16, 17, 18, 19, 20, 21, 22, 23, 24,  25,  26,  27,  28,  29,  30,
    31, 32, 33, 34, 35, 36, 37, 38, 39, 40,  41,  42,  43,  45,  47,  49,
    51, 53, 54, 57, 59, 61, 63, 66, 69, 71,  73,  77,  79,  81,  85,  87,
    92, 95, 99, 102, 106, 110, 115, 119, 123, 128, 133, 138, 143, 149, 154, 160};
// The size of each table fixes the width of its field: 32 entries take 5 bits, 16 take 4 and 8
// take 3. Resizing one shifts every field after it in the bank.
constexpr std::array<std::int16_t, 32> LPC_K1 = {
    32064,  -31872, -31808, -31680, -31552, -31424, -31232, -30848, -30592, -30336, -30016,
    -29696, -29376, -28928, -28480, -27968, -26368, -24256, -21632, -18368, -14528, -10048,
    -5184,  0,      5184,   10048,  14528,  18368,  21632,  24256,  26368,  27968};
constexpr std::array<std::int16_t, 32> LPC_K2 = {
    -20992, -19328, -17536, -15552, -13440, -11200, -8768, -6272, -3712, -1088, 1536,
    4160,   6720,   9216,   11584,  13824,  15936,  17856, 19648, 21248, 22656, 24000,
    25152,  26176,  27072,  27840,  28544,  29120,  29632, 30080, 30464, 32384};
constexpr std::array<std::int8_t, 16> LPC_K3 = {-110, -97, -83, -70, -56, -43, -29, -16,
                                                -2,   11,  25,  38,  52,  65,  79,  92};
constexpr std::array<std::int8_t, 16> LPC_K4 = {-82, -68, -54, -40, -26, -12, 1,   15,
                                                29,  43,  57,  71,  85,  99,  113, 126};
constexpr std::array<std::int8_t, 16> LPC_K5 = {-82, -70, -59, -47, -35, -24, -12, -1,
                                                11,  23,  34,  46,  57,  69,  81,  92};
constexpr std::array<std::int8_t, 16> LPC_K6 = {-64, -53, -42, -31, -20, -9, 3,  14,
                                                25,  36,  47,  58,  69,  80, 91, 102};
constexpr std::array<std::int8_t, 16> LPC_K7 = {-77, -65, -53, -41, -29, -17, -5, 7,
                                                19,  31,  43,  55,  67,  79,  90, 102};
constexpr std::array<std::int8_t, 8> LPC_K8 = {-64, -40, -16, 7, 31, 55, 79, 102};
constexpr std::array<std::int8_t, 8> LPC_K9 = {-64, -44, -24, -4, 16, 37, 57, 77};
constexpr std::array<std::int8_t, 8> LPC_K10 = {-51, -33, -15, 4, 22, 32, 59, 77};

// Reads fields of a packed bank; reading past the end gives false.
class BitReader {
public:
    BitReader(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}

    bool read(unsigned bits, unsigned& value) noexcept {
        value = 0;
        for (unsigned i = 0; i < bits; ++i) {
            if (byte_ >= size_) return false;
            // The first bit read ends up highest: a byte of 3 yields 1, 1, 0, 0, which as a 4-bit
            // field is 12.
            value = (value << 1) | ((data_[byte_] >> bit_) & 1u);
            if (++bit_ == 8) {
                bit_ = 0;
                ++byte_;
            }
        }
        return true;
    }

    // Moves to the byte after the last byte touched.
    void next_byte() noexcept {
        // read() has already moved on when a field ends exactly on a byte boundary, so advancing
        // again would skip a byte.
        if (bit_ != 0) {
            bit_ = 0;
            ++byte_;
        }
    }

    bool at_end() const noexcept { return byte_ >= size_; }

private:
    const std::uint8_t* data_;
    std::size_t size_;
    std::size_t byte_ = 0;
    unsigned bit_ = 0;
};

// Reads the index field of a decoding table (as many bits as the table
// needs) and stores the table's value.
template <typename T, std::size_t N>
bool read_field(BitReader& in, const std::array<T, N>& table, T& target) noexcept {
    static_assert((N & (N - 1)) == 0, "tables have a power-of-two size");
    // For 32 entries bit_width gives 6, hence 5 bits.
    constexpr unsigned bits = static_cast<unsigned>(std::bit_width(N) - 1);
    unsigned v;
    // A failed read leaves the target at its earlier value.
    if (!in.read(bits, v)) return false;
    target = table[v % N];
    return true;
}

enum class FrameRead { Frame, Stop, Truncated };

// The next frame of a word into `f`, which holds the previous frame's values.
FrameRead read_frame(BitReader& in, LpcFrame& f) noexcept {
    unsigned energy, repeat;
    if (!in.read(4, energy)) return FrameRead::Truncated;
    // Tested before the table lookup, so the last energy entry is not reached from a bank.
    if (energy == 15) return FrameRead::Stop;
    f.energy = LPC_ENERGY[energy];
    if (energy == 0) return FrameRead::Frame;
    if (!in.read(1, repeat) || !read_field(in, LPC_PERIOD, f.period)) return FrameRead::Truncated;
    // Checked after the period is read: a repeated frame brings its own energy and pitch and
    // reuses the coefficients. It takes 11 bits, against 29 for a full unvoiced frame and 50 for a
    // voiced one.
    if (repeat) return FrameRead::Frame;
    auto& k = f.k3_to_k10;
    if (!read_field(in, LPC_K1, f.k1) || !read_field(in, LPC_K2, f.k2) ||
        !read_field(in, LPC_K3, k[0]) || !read_field(in, LPC_K4, k[1])) {
        return FrameRead::Truncated;
    }
    if (f.period == 0) return FrameRead::Frame;
    if (!read_field(in, LPC_K5, k[2]) || !read_field(in, LPC_K6, k[3]) ||
        !read_field(in, LPC_K7, k[4]) || !read_field(in, LPC_K8, k[5]) ||
        !read_field(in, LPC_K9, k[6]) || !read_field(in, LPC_K10, k[7])) {
        return FrameRead::Truncated;
    }
    return FrameRead::Frame;
}

}  // namespace

const std::array<LpcFrame, 15> LPC_VOWEL_FRAMES = {
    frame(-18368, 11584, 192, 80, {52, 29, 23, 14, -17, 79, 37, 4}),
    frame(-14528, 1536, 192, 80, {38, 29, 11, 14, -41, 79, 57, 4}),
    frame(14528, 9216, 192, 80, {25, -54, -70, 36, 19, 79, 57, 22}),
    frame(-14528, -13440, 192, 80, {38, 57, 57, 14, -53, 7, 37, 77}),
    frame(-26368, 4160, 192, 80, {11, 15, -1, 36, -41, 31, 77, 22}),
    frame(5184, 9216, 15, 0, {-29, -12, 0, 0, 0, 0, 0, 0}),
    frame(27968, 17856, 10, 0, {25, 43, -24, -20, -53, 55, -4, -51}),
    frame(14528, -3712, 128, 160, {-43, -26, -24, -20, -53, 55, -4, -51}),
    frame(10048, 11584, 128, 160, {-16, 15, 0, 0, 0, 0, 0, 0}),
    frame(18368, -13440, 224, 100, {-97, -26, -12, -53, -41, 7, 57, 32}),
    frame(-10048, 9216, 192, 80, {-70, 15, 34, -20, -17, 31, -24, 22}),
    frame(-18368, 17856, 96, 160, {-29, -12, -35, 3, -5, 7, 37, 22}),
    frame(-21632, -6272, 64, 80, {-83, 29, 57, 3, -5, 7, 16, 32}),
    frame(0, -1088, 192, 80, {11, -26, -24, -9, -5, 55, 37, 22}),
    frame(21632, -17536, 64, 80, {-97, 85, 57, -20, -17, 31, -4, 59}),
};

std::size_t decode_lpc_word_bank(const LpcWordBank& bank, LpcFrame* frames,
                                 std::array<std::size_t, LPC_MAX_WORDS + 1>& word_starts) noexcept {
    BitReader in(bank.data, bank.size);
    std::size_t words = 0, count = 0;
    word_starts[0] = 0;
    while (words < LPC_MAX_WORDS && !in.at_end()) {
        // Made afresh for each word, so nothing carries over from the word before.
        LpcFrame current;
        // Counts provisionally; count moves on only at a stop code, so the frames of an unfinished
        // word are overwritten or ignored. A zero byte at the end of the data, for instance, reads
        // as two silent frames and is then dropped.
        std::size_t word_count = count;
        FrameRead r;
        while ((r = read_frame(in, current)) == FrameRead::Frame) {
            if (word_count >= LPC_MAX_FRAMES) {
                // Makes the full-buffer case fail the stop test below, so the word is discarded.
                r = FrameRead::Truncated;
                break;
            }
            frames[word_count++] = current;
        }
        if (r != FrameRead::Stop) break;
        in.next_byte();
        count = word_count;
        word_starts[++words] = count;
    }
    return words;
}

// The buffer gets its full size here, so decoding a bank later needs no allocation.
LpcSpeechSynthController::LpcSpeechSynthController() : frames_(LPC_MAX_FRAMES) {
    init(48000.0f);
}

void LpcSpeechSynthController::init(float sample_rate) noexcept {
    sample_rate_ = sample_rate;
    playhead_ = playhead_end_ = -1;
    frame_counter_ = 0;
    gain_ = 0.0f;
    synth_.init();
    reset();
}

// The playhead and the frame counter are kept; render() sets the playhead back to scanning once
// load_bank() has decoded again.
void LpcSpeechSynthController::reset() noexcept {
    bank_loaded_ = false;
    num_frames_ = 0;
    num_words_ = 0;
}

bool LpcSpeechSynthController::load_bank(int bank) noexcept {
    // An invalid index returns the same false as a bank already loaded, and leaves the earlier
    // bank in place.
    if (bank < 0 || static_cast<std::size_t>(bank) >= LPC_WORD_BANKS.size()) return false;
    const auto index = static_cast<std::size_t>(bank);
    if (bank_loaded_ && loaded_bank_ == index) return false;
    num_words_ = decode_lpc_word_bank(LPC_WORD_BANKS[index], frames_.data(), word_starts_);
    num_frames_ = word_starts_[num_words_];
    bank_loaded_ = true;
    loaded_bank_ = index;
    return true;
}

void LpcSpeechSynthController::choose_frame(const LpcControls& c, float duration_ratio,
                                            std::size_t size) noexcept {
    const bool vowels = c.bank < 0;
    const LpcFrame* frames = vowels ? LPC_VOWEL_FRAMES.data() : frames_.data();
    const std::size_t count = vowels ? LPC_VOWEL_FRAMES.size() : num_frames_;
    // Stays just under the last usable index so that a following frame exists: address 1 gives
    // 3.9999 in the vowel table, between frames 3 and 4, and 98.9999 in a bank of 100 frames.
    const float scan_range = vowels ? 3.9999f : static_cast<float>(num_frames_) - 1.0001f;

    // Scanning leaves the counter at 0, so the position is followed anew in each block. After a
    // triggered sound it waits until the last frame's time is up.
    if (playhead_ == -1 && frame_counter_ == 0) {
        synth_.play_frame(frames, count, c.address * scan_range, true);
        return;
    }
    if (frame_counter_ == 0) {
        synth_.play_frame(frames, count, static_cast<float>(playhead_), false);
        // A frame lasts 1200 samples at 48 kHz and a ratio of 1.
        frame_counter_ = sat_cast<std::uint32_t>(duration_ratio * sample_rate_ / 40.0f);
        ++playhead_;
        // Vowel sounds and free-running words go back to scanning; other words stay on their end
        // index, which is replayed until the next trigger.
        if (playhead_ >= playhead_end_) playhead_ = vowels || c.free_running ? -1 : playhead_end_;
    }
    // Frames change only at block starts: 1200 samples in blocks of 32 last 38 blocks. Stopping at
    // 0 keeps the unsigned counter from wrapping.
    frame_counter_ = frame_counter_ > size ? frame_counter_ - size : 0;
}

void LpcSpeechSynthController::render(const LpcControls& c, float* excitation, float* speech,
                                      std::size_t size) noexcept {
    const float ratio = semitones_to_ratio((c.formant_shift - 0.5f) * 36.0f);
    float compensation = 0.0f;
    // A formant shift also changes the synthesiser's clock, so outside 0.4 to 0.6 the frame length
    // is adjusted the opposite way. Shift 0 adds 18 semitones, making frames about 2.83 times as
    // long, while speed 1 takes off 24 and quarters them.
    if (c.formant_shift < 0.4f) {
        compensation = (c.formant_shift - 0.4f) * -45.0f;
    } else if (c.formant_shift > 0.6f) {
        compensation = (c.formant_shift - 0.6f) * -45.0f;
    }
    const float duration_ratio =
        semitones_to_ratio(clamp_nan(compensation - 24.0f * c.speed, -128.0f, 127.0f));

    if (c.bank >= 0) {
        // The old playhead indexes the previous bank's frames, so it is dropped before a trigger
        // can choose a new word.
        if (load_bank(c.bank)) playhead_ = playhead_end_ = -1;
        if (c.trigger) {
            if (num_words_ == 0) {
                playhead_ = playhead_end_ = -1;
            } else {
                // Address 1 with 8 words gives 8, which the limit brings back to word 7.
                const std::size_t w = std::min<std::size_t>(
                    sat_cast<std::uint32_t>(static_cast<float>(num_words_) * c.address),
                    num_words_ - 1);
                playhead_ = static_cast<std::int32_t>(word_starts_[w]);
                playhead_end_ = static_cast<std::int32_t>(word_starts_[w + 1]) - 1;
            }
            // Ends the current frame early, so choose_frame() starts the new sound in this same
            // block.
            frame_counter_ = 0;
        }
    } else if (c.trigger) {
        // Mixes three controls into one of ten sounds: frequency 0.01, shift 0.5 and address 0.5
        // give 16, then 6, hence table entry 11. The end index set below makes it last a single
        // frame.
        const std::uint32_t r =
            sat_cast<std::uint32_t>((7.0f * c.frequency + 3.0f * c.formant_shift + c.address) * 8.0f) %
            10;
        playhead_ = static_cast<std::int32_t>(r) + 5;
        playhead_end_ = playhead_ + 1;
        frame_counter_ = 0;
    }

    choose_frame(c, duration_ratio, size);

    // Prosody scales the distance of the frame's pitch from 0.0125, a period of 80; at 0 the note
    // alone sets the pitch. Dividing by the ratio cancels the clock's own shift, so moving the
    // formants leaves the pitch alone.
    const float pulse_rate = clamp_nan(
        ((synth_.frequency() - 0.0125f) * c.prosody_amount + 0.0125f) * c.frequency /
            (100.0f * ratio / sample_rate_),
        0.0f, 0.5f);
    synth_.render(pulse_rate, ratio / 6.0f, gain_, c.gain, excitation, speech, size);
}

}  // namespace quill::treska
