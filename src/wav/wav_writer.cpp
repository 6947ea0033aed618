#include "wav/wav_writer.hpp"

#include "sample/resample.hpp"
#include "util/atomic_file.hpp"
#include "util/num.hpp"

#include <algorithm>
#include <cstddef>
#include <string_view>
#include <system_error>
#include <vector>

namespace quill {
namespace fs = std::filesystem;

namespace {

constexpr std::size_t HEADER_SIZE = 44;
// frames × channels must stay below this for the sizes in the header to be right.
constexpr std::uint64_t MAX_SAMPLES = std::uint64_t{1} << 31;

class ByteWriter {
public:
    explicit ByteWriter(std::vector<std::byte>& out) : out_(out) {}
    void tag(std::string_view four) {
        for (char ch : four) out_.push_back(static_cast<std::byte>(ch));
    }
    void u16(std::uint16_t v) {
        for (int i = 0; i < 2; ++i) out_.push_back(static_cast<std::byte>(v >> (8 * i)));
    }
    void u32(std::uint32_t v) {
        for (int i = 0; i < 4; ++i) out_.push_back(static_cast<std::byte>(v >> (8 * i)));
    }

private:
    std::vector<std::byte>& out_;
};

std::int16_t to_pcm16(float x) {
    // Comparisons let a NaN through to round_sat, which makes it 0.
    const float limited = x < -1.0f ? -1.0f : (x > 1.0f ? 1.0f : x);
    return round_sat<std::int16_t>(limited * 32767.0f);
}

// The 44 bytes before the samples.
std::vector<std::byte> header(std::uint64_t frames, std::uint16_t channels) {
    const auto data_size = static_cast<std::uint32_t>(frames * channels * 2);
    std::vector<std::byte> bytes;
    bytes.reserve(HEADER_SIZE);
    ByteWriter w(bytes);
    w.tag("RIFF");
    w.u32(data_size + 36);
    w.tag("WAVE");
    w.tag("fmt ");
    w.u32(16);
    w.u16(1);  // PCM
    w.u16(channels);
    w.u32(WAV_RATE);
    w.u32(WAV_RATE * 2u * channels);  // bytes per second
    w.u16(static_cast<std::uint16_t>(2 * channels));  // bytes per frame
    w.u16(16);  // bits per sample
    w.tag("data");
    w.u32(data_size);
    return bytes;
}

// Little-endian 16-bit samples at `out`; returns the end.
std::byte* put_sample(std::byte* out, float x) {
    const auto v = static_cast<std::uint16_t>(to_pcm16(x));
    out[0] = static_cast<std::byte>(v & 0xFF);
    out[1] = static_cast<std::byte>(v >> 8);
    return out + 2;
}

std::vector<std::byte> encode(std::span<const float> left, std::span<const float> right,
                              std::size_t frames, std::uint16_t channels) {
    std::vector<std::byte> bytes = header(frames, channels);
    // The samples straight into the sized buffer.
    bytes.resize(HEADER_SIZE + frames * channels * 2);
    std::byte* out = bytes.data() + HEADER_SIZE;
    for (std::size_t i = 0; i < frames; ++i) {
        out = put_sample(out, left[i]);
        if (channels == 2) out = put_sample(out, right[i]);
    }
    return bytes;
}

// Samples converted at a time by a stream.
constexpr std::size_t STREAM_BYTES = std::size_t{1} << 16;

// The channel at 48000 Hz: the input itself, or a resampled copy kept in `store`.
Result<std::span<const float>> at_wav_rate(std::span<const float> in, std::int32_t rate,
                                           std::vector<float>& store) {
    if (rate == WAV_RATE) return in;
    Result<std::vector<float>> converted = resample_cubic(in, rate, WAV_RATE);
    if (!converted) return Error{converted.error()};
    store = std::move(*converted);
    return std::span<const float>(store);
}

}  // namespace

WavFrames::WavFrames(AtomicFileWriter& file, std::uint16_t channels)
    : file_(file), channels_(channels), buffer_(STREAM_BYTES) {}

void WavFrames::flush() {
    file_.write(std::span<const std::byte>(buffer_.data(), used_));
    used_ = 0;
}

void WavFrames::add(std::span<const float> left, std::span<const float> right) {
    const std::size_t frames = channels_ == 2 ? std::min(left.size(), right.size()) : left.size();
    const std::size_t frame_bytes = 2u * channels_;
    for (std::size_t i = 0; i < frames; ++i) {
        if (used_ + frame_bytes > buffer_.size()) flush();
        std::byte* out = put_sample(buffer_.data() + used_, left[i]);
        if (channels_ == 2) put_sample(out, right[i]);
        used_ += frame_bytes;
    }
    frames_ += frames;
}

Status write_wav_stream(const fs::path& path, std::uint16_t channels, const std::function<void(WavFrames&)>& produce) {
    if (path.has_parent_path()) {
        std::error_code ec;
        fs::create_directories(path.parent_path(), ec);
        if (ec) return Error{ec.message()};
    }
    return write_file_atomic_with(path, [&](AtomicFileWriter& file) {
        file.write(header(0, channels));  // completed at the end
        WavFrames frames(file, channels);
        produce(frames);
        frames.flush();
        if (frames.frames_ >= MAX_SAMPLES / channels) {
            file.fail("too long for a WAV file");
            return;
        }
        file.rewrite(0, header(frames.frames_, channels));
    });
}

Status write_wav(const fs::path& path, std::span<const float> left,
                 std::optional<std::span<const float>> right, std::int32_t rate) {
    const std::uint16_t channels = right ? 2 : 1;
    // Refuse what cannot be written before any sample is converted or stored.
    const std::size_t in_frames = right ? std::min(left.size(), right->size()) : left.size();
    const Result<std::uint64_t> frames_at_rate =
        rate == WAV_RATE ? Result<std::uint64_t>(in_frames) : resampled_length(in_frames, rate, WAV_RATE);
    if (!frames_at_rate) return Error{frames_at_rate.error()};
    if (*frames_at_rate >= MAX_SAMPLES / channels) {
        return Error{"too long for a WAV file"};
    }

    std::vector<float> left_store, right_store;
    const Result<std::span<const float>> l = at_wav_rate(left, rate, left_store);
    if (!l) return Error{l.error()};
    std::span<const float> r;
    if (right) {
        const Result<std::span<const float>> converted = at_wav_rate(*right, rate, right_store);
        if (!converted) return Error{converted.error()};
        r = *converted;
    }

    if (path.has_parent_path()) {
        std::error_code ec;
        fs::create_directories(path.parent_path(), ec);
        if (ec) return Error{ec.message()};
    }

    const std::size_t frames = right ? std::min(l->size(), r.size()) : l->size();
    return write_file_atomic(path, encode(*l, r, frames, channels));
}

}  // namespace quill
