// Dump headers, data packets and the file written at the end of a transfer.
#include "sds/sds_receive.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <utility>

#include "sample/resample.hpp"
#include "sds/sds_messages.hpp"
#include "sds/sds_names.hpp"
#include "util/num.hpp"
#include "util/result.hpp"
#include "wav/wav_writer.hpp"

namespace quill {

namespace fs = std::filesystem;

namespace {

constexpr std::uint32_t DEFAULT_RATE = 48000;
constexpr std::uint32_t MAX_RATE = 2147483647;
// The most words a dump may announce: the frames of one channel are limited
// to this anyway, and nothing longer fits a WAV file.
constexpr std::uint64_t MAX_WORDS = 2147483647;
constexpr std::uint64_t WAV_SAMPLE_LIMIT = std::uint64_t{1} << 31;

// What both header forms are reduced to, so that the size check and the transfer setup need not
// know which one came.
struct HeaderFields {
    std::uint16_t sample_number = 0;
    std::uint8_t bits = 0;
    std::uint64_t length = 0;
    std::uint32_t channels = 1;
    std::uint32_t rate = DEFAULT_RATE;
};

HeaderFields read_header(std::span<const std::uint8_t> m) {
    HeaderFields h;
    h.sample_number = static_cast<std::uint16_t>(sds_field(m, 4, 2));
    h.bits = m[6] & 0x7F;
    const std::uint64_t period = sds_field(m, 7, 3);
    // The period is in nanoseconds and the division rounds down: 22675 gives 44101 Hz. A period of
    // 0 takes the default instead of dividing by zero.
    h.rate = period == 0 ? DEFAULT_RATE : static_cast<std::uint32_t>(1000000000u / period);
    h.length = sds_field(m, 10, 3);
    return h;
}

HeaderFields read_extended_header(std::span<const std::uint8_t> m) {
    HeaderFields h;
    h.sample_number = static_cast<std::uint16_t>(sds_field(m, 5, 2));
    h.bits = m[7] & 0x7F;
    // Integer part plus a fraction in units of 2^-28 Hz, rounded half up.
    const std::uint64_t whole = sds_field(m, 8, 4);
    const std::uint64_t fraction = sds_field(m, 12, 4);
    // 2^27 units are half a hertz: 44099 with that fraction becomes 44100.
    const std::uint64_t rounded = whole + (fraction >= (std::uint64_t{1} << 27) ? 1 : 0);
    h.rate = rounded == 0 ? DEFAULT_RATE : static_cast<std::uint32_t>(std::min<std::uint64_t>(rounded, 4294967295u));
    // Five bytes hold up to 35 bits, so this length can exceed MAX_WORDS, which the three bytes of
    // the plain header cannot.
    h.length = sds_field(m, 16, 5);
    // A channel count of 0 is read as 1, because the count is used as a divisor later.
    h.channels = std::max<std::uint32_t>(m[32] & 0x7F, 1);
    return h;
}

// Whether a dump of this size can be kept and written, checked before
// anything is allocated for it.
Status check_dump_size(const HeaderFields& h) {
    if (h.length == 0) return Error{"the dump holds no samples"};
    if (h.length > MAX_WORDS) return Error{"sample too long"};
    // Rounded up so that an incomplete last frame counts: 7 words in 2 channels are 4 frames.
    const std::uint64_t frames = (h.length + h.channels - 1) / h.channels;
    // The limits below apply to the length at WAV_RATE, not to the length received.
    const Result<std::uint64_t> written = resampled_length(frames, h.rate, WAV_RATE);
    if (!written) return Error{written.error()};
    if (*written > MAX_SAMPLE_FRAMES) return Error{"sample too long after resampling"};
    // Only the first two channels are written, so further ones do not count towards the file's
    // size.
    const std::uint64_t wav_channels = h.channels >= 2 ? 2 : 1;
    if (*written * wav_channels >= WAV_SAMPLE_LIMIT) return Error{"too long for a WAV file"};
    return {};
}

// Number of message bytes that carry one sample of `bits` bits.
unsigned bytes_per_sample(unsigned bits) { return (bits + 6) / 7; }

// Converts one sample to a float from -1 upwards. The group must hold at least `bits` bits, or the
// shift count would wrap below zero.
float decode_sample(std::span<const std::uint8_t> group, unsigned bits) {
    std::uint64_t v = 0;
    // The most significant byte comes first here, the reverse of sds_field.
    for (const std::uint8_t b : group) v = (v << 7) | (b & 0x7Fu);
    // Samples are left-justified, so the unused low bits are dropped. For 12 bits, bytes 60 00
    // give 12288, shifted by 14 - 12 = 2 to 3072; less the half of 2048 and divided by it, that is
    // 0.5.
    v >>= 7 * group.size() - bits;
    const std::int64_t half = std::int64_t{1} << (bits - 1);
    return static_cast<float>(static_cast<std::int64_t>(v) - half) / static_cast<float>(half);
}

// Writes the samples into the transfer's folder under the first free name of
// `name_at`; returns the path taken.
Result<fs::path> write_transfer(const SdsTransfer& t, const WavNameAt& name_at) {
    const auto rate = narrow_clamp<std::int32_t>(t.rate);
    if (t.channels == 1) return write_wav_new(t.folder, name_at, t.samples, std::nullopt, rate);
    std::vector<float> left, right;
    left.reserve(t.samples.size() / t.channels + 1);
    right.reserve(t.samples.size() / t.channels + 1);
    // Stepping by the channel count picks out one channel of the interleaved words; channels from
    // the third on are left out.
    for (std::size_t i = 0; i < t.samples.size(); i += t.channels) left.push_back(t.samples[i]);
    for (std::size_t i = 1; i < t.samples.size(); i += t.channels) right.push_back(t.samples[i]);
    if (right.size() > left.size()) right.resize(left.size());
    return write_wav_new(t.folder, name_at, left, std::span<const float>(right), rate);
}

// Writes the completed transfer and remembers the file.
SdsResult finish_transfer(SdsReceiveState& state, SdsResult result, SdsClock::time_point now) {
    // Taken out of the state before writing, so that a failed write also leaves no transfer open.
    // `result` already carries the ACK of the last packet, which is therefore sent either way.
    SdsTransfer t = std::move(*state.transfer);
    state.transfer.reset();
    result.finished = true;

    std::optional<std::string> name;
    if (t.name) name = sanitize_sample_name(*t.name);
    const WavNameAt name_at = [&](std::size_t n) {
        return name ? sample_name_path(t.folder, *name, n) : numbered_sample_path(t.folder, t.sample_number, n);
    };
    const Result<fs::path> written = write_transfer(t, name_at);
    if (!written) {
        result.text = fmt::format("UPLOAD HERE failed: {}", written.error());
        return result;
    }
    const fs::path& path = *written;
    result.text = fmt::format("UPLOAD HERE: {} saved", file_stem_text(path));
    result.saved = true;
    std::optional<SdsClock::time_point> saved_at;
    // Only a file under a numbered name gets a time, which opens the window for a late name.
    if (!name) saved_at = now;
    state.last_saved = SdsSavedFile{path, saved_at, t.sample_number};
    return result;
}

}  // namespace

SdsResult sds_header(SdsReceiveState& state, std::span<const std::uint8_t> message, bool extended,
                     const std::optional<fs::path>& armed_folder) {
    SdsResult result;
    result.is_sds = true;
    HeaderFields h = extended ? read_extended_header(message) : read_header(message);
    h.rate = std::clamp<std::uint32_t>(h.rate, 1, MAX_RATE);

    // Without an armed folder the dump gets no reply, and the state stays as it was, including a
    // transfer in progress.
    if (!armed_folder) {
        result.text = "A sample dump came in: open SAMPLES > +RIVUR > UPLOAD HERE first";
        return result;
    }
    if (const Status size = check_dump_size(h); !size) {
        // The sender has given up the transfer in progress; the refused dump
        // gets no ACK and nothing of it is kept.
        state.transfer.reset();
        result.text = fmt::format("UPLOAD HERE failed: {}", size.error());
        return result;
    }

    std::optional<std::string> name;
    // A waiting name is used only for its own sample number; the reset below drops it otherwise,
    // so it cannot reach a later dump.
    if (state.pending_name && state.pending_name->sample_number == h.sample_number)
        name = std::move(state.pending_name->name);
    state.pending_name.reset();
    // From here on a late name can no longer rename the previous file.
    state.last_saved.reset();
    state.transfer.reset();

    SdsTransfer& t = state.transfer.emplace();
    t.folder = *armed_folder;
    t.name = std::move(name);
    t.length = h.length;
    t.channels = h.channels;
    t.rate = h.rate;
    t.sample_number = h.sample_number;
    // The clamp keeps the shifts in decode_sample valid and a sample within two to four bytes.
    t.bits = static_cast<std::uint8_t>(std::clamp<unsigned>(h.bits, 8, 28));
    // The announced length may be far larger than what arrives, so only a limited part is reserved
    // and the vector grows beyond that as packets come in.
    t.samples.reserve(static_cast<std::size_t>(std::min(h.length, SDS_RESERVE_SAMPLES)));

    result.reply = sds_ack(message[2], 0);
    result.text = fmt::format("UPLOAD HERE: receiving {} samples ({}{} Hz)", h.length / h.channels,
                              h.channels >= 2 ? "stereo, " : "", h.rate);
    return result;
}

SdsResult sds_data_packet(SdsReceiveState& state, std::span<const std::uint8_t> message,
                          SdsClock::time_point now) {
    SdsResult result;
    result.is_sds = true;
    // A packet with no transfer open is recognised but gets neither ACK nor NAK.
    if (!state.transfer) return result;

    const std::uint8_t channel = message[2];
    const std::uint8_t packet = message[4] & 0x7F;
    // A packet whose checksum is there and wrong is asked for again.
    if (message.size() > SDS_PACKET_DATA_END &&
        (message[SDS_PACKET_DATA_END] & 0x7F) != sds_packet_checksum(message)) {
        // Returns before any sample is stored, so the repeated packet continues at the same place.
        result.reply = sds_nak(channel, packet);
        result.text = fmt::format("UPLOAD HERE: packet {} arrived damaged, asked for again", packet);
        return result;
    }

    SdsTransfer& t = *state.transfer;
    const unsigned b = bytes_per_sample(t.bits);
    const auto data = message.subspan(5, SDS_PACKET_DATA_BYTES);
    // At 16 bits a sample takes 3 bytes, so a packet holds 40. A dump of 100 samples fills two
    // packets and takes 20 from the third; the length test keeps the padding after them out.
    for (std::size_t at = 0; at + b <= data.size() && t.samples.size() < t.length; at += b)
        t.samples.push_back(decode_sample(data.subspan(at, b), t.bits));

    result.reply = sds_ack(channel, packet);
    if (t.samples.size() < t.length) return result;
    // `t` refers into the state and must not be used after this call, which empties the transfer.
    return finish_transfer(state, std::move(result), now);
}

}  // namespace quill
