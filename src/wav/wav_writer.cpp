#include "wav/wav_writer.hpp"

#include "sample/resample.hpp"
#include "util/num.hpp"

#include <algorithm>
#include <array>
#include <cstddef>
#include <string_view>
#include <system_error>
#include <vector>

namespace quill {
namespace fs = std::filesystem;

namespace {

constexpr std::size_t HEADER_SIZE = 44;
constexpr const char* TOO_LONG = "too long for a WAV file";
// Frames converted and written at a time by write_wav.
constexpr std::size_t PIECE_FRAMES = 65536;

void put_tag(std::vector<std::byte>& out, std::string_view four) {
    for (char ch : four) out.push_back(static_cast<std::byte>(ch));
}
void put_u16(std::vector<std::byte>& out, std::uint16_t v) {
    for (int i = 0; i < 2; ++i) out.push_back(static_cast<std::byte>(v >> (8 * i)));
}
void put_u32(std::vector<std::byte>& out, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::byte>(v >> (8 * i)));
}

std::int16_t to_pcm16(float x) {
    // Comparisons let a NaN through to round_sat, which makes it 0.
    const float limited = x < -1.0f ? -1.0f : (x > 1.0f ? 1.0f : x);
    return round_sat<std::int16_t>(limited * 32767.0f);
}

std::vector<std::byte> header(std::uint16_t channels, std::uint32_t data_size) {
    std::vector<std::byte> h;
    h.reserve(HEADER_SIZE);
    put_tag(h, "RIFF");
    put_u32(h, data_size + 36);
    put_tag(h, "WAVE");
    put_tag(h, "fmt ");
    put_u32(h, 16);
    put_u16(h, 1);  // PCM
    put_u16(h, channels);
    put_u32(h, WAV_RATE);
    put_u32(h, WAV_RATE * 2u * channels);             // bytes per second
    put_u16(h, static_cast<std::uint16_t>(2 * channels));  // bytes per frame
    put_u16(h, 16);                                    // bits per sample
    put_tag(h, "data");
    put_u32(h, data_size);
    return h;
}

Status create_folders(const fs::path& folder) {
    if (folder.empty()) return {};
    std::error_code ec;
    fs::create_directories(folder, ec);
    if (ec) return Error{ec.message()};
    return {};
}

// The channels of a write at 48000 Hz: the input itself, or resampled copies.
struct AtRate {
    std::span<const float> left, right;
    std::vector<float> left_store, right_store;
    unsigned channels = 1;
};

Result<std::span<const float>> at_wav_rate(std::span<const float> in, std::int32_t rate, std::vector<float>& store) {
    if (rate == WAV_RATE) return in;
    Result<std::vector<float>> converted = resample_cubic(in, rate, WAV_RATE);
    if (!converted) return Error{converted.error()};
    store = std::move(*converted);
    return std::span<const float>(store);
}

// Refuses what cannot be written before any sample is converted, then converts.
Result<AtRate> prepare(std::span<const float> left, std::optional<std::span<const float>> right, std::int32_t rate) {
    AtRate a;
    a.channels = right ? 2 : 1;
    const std::size_t in_frames = right ? std::min(left.size(), right->size()) : left.size();
    const Result<std::uint64_t> frames_at_rate =
        rate == WAV_RATE ? Result<std::uint64_t>(in_frames) : resampled_length(in_frames, rate, WAV_RATE);
    if (!frames_at_rate) return Error{frames_at_rate.error()};
    if (*frames_at_rate > wav_max_frames(a.channels)) return Error{TOO_LONG};

    Result<std::span<const float>> l = at_wav_rate(left, rate, a.left_store);
    if (!l) return Error{l.error()};
    a.left = *l;
    if (right) {
        Result<std::span<const float>> r = at_wav_rate(*right, rate, a.right_store);
        if (!r) return Error{r.error()};
        a.right = *r;
        const std::size_t n = std::min(a.left.size(), a.right.size());
        a.left = a.left.first(n);
        a.right = a.right.first(n);
    }
    return a;
}

Status append_all(WavFileWriter& w, const AtRate& a) {
    for (std::size_t at = 0; at < a.left.size(); at += PIECE_FRAMES) {
        const std::size_t n = std::min(PIECE_FRAMES, a.left.size() - at);
        Status st = w.append(a.left.subspan(at, n), a.channels == 2 ? a.right.subspan(at, n) : std::span<const float>());
        if (!st) return st;
    }
    return {};
}

Result<WavFileWriter> failed(const std::string& text) { return Error{text}; }

}  // namespace

Result<WavFileWriter> WavFileWriter::replacing(const fs::path& path, unsigned channels) {
    if (Status st = create_folders(path.parent_path()); !st) return failed(st.error());
    Result<AtomicFileWriter> file = AtomicFileWriter::replacing(path);
    if (!file) return failed(file.error());
    WavFileWriter w(std::move(*file), channels == 2 ? 2 : 1);
    if (Status st = w.file_.write(header(static_cast<std::uint16_t>(w.channels_), 0)); !st) return failed(st.error());
    return w;
}

Result<WavFileWriter> WavFileWriter::in_folder(const fs::path& folder, unsigned channels) {
    if (Status st = create_folders(folder); !st) return failed(st.error());
    Result<AtomicFileWriter> file = AtomicFileWriter::in_folder(folder);
    if (!file) return failed(file.error());
    WavFileWriter w(std::move(*file), channels == 2 ? 2 : 1);
    if (Status st = w.file_.write(header(static_cast<std::uint16_t>(w.channels_), 0)); !st) return failed(st.error());
    return w;
}

Status WavFileWriter::append(std::span<const float> left, std::span<const float> right) {
    const std::size_t n = channels_ == 2 ? std::min(left.size(), right.size()) : left.size();
    if (frames_ + n > wav_max_frames(channels_)) return Error{TOO_LONG};
    std::vector<std::byte> bytes;
    bytes.reserve(n * channels_ * 2);
    for (std::size_t i = 0; i < n; ++i) {
        put_u16(bytes, static_cast<std::uint16_t>(to_pcm16(left[i])));
        if (channels_ == 2) put_u16(bytes, static_cast<std::uint16_t>(to_pcm16(right[i])));
    }
    if (Status st = file_.write(bytes); !st) return st;
    frames_ += n;
    return {};
}

Status WavFileWriter::finish_header() {
    if (header_done_) return {};
    const auto data_size = static_cast<std::uint32_t>(frames_ * channels_ * 2);
    if (Status st = file_.write_at(0, header(static_cast<std::uint16_t>(channels_), data_size)); !st) return st;
    header_done_ = true;
    return {};
}

Status WavFileWriter::commit() {
    if (Status st = finish_header(); !st) return st;
    return file_.commit();
}

std::error_code WavFileWriter::commit_new(const fs::path& path) {
    if (Status st = finish_header(); !st) return std::make_error_code(std::errc::io_error);
    return file_.commit_new(path);
}

Status write_wav(const fs::path& path, std::span<const float> left, std::optional<std::span<const float>> right,
                 std::int32_t rate) {
    Result<AtRate> audio = prepare(left, right, rate);
    if (!audio) return Error{audio.error()};
    Result<WavFileWriter> w = WavFileWriter::replacing(path, audio->channels);
    if (!w) return Error{w.error()};
    if (Status st = append_all(*w, *audio); !st) return st;
    return w->commit();
}

Result<fs::path> write_wav_new(const fs::path& folder, const WavNameAt& name_at, std::span<const float> left,
                               std::optional<std::span<const float>> right, std::int32_t rate) {
    Result<AtRate> audio = prepare(left, right, rate);
    if (!audio) return Error{audio.error()};
    Result<WavFileWriter> w = WavFileWriter::in_folder(folder, audio->channels);
    if (!w) return Error{w.error()};
    if (Status st = append_all(*w, *audio); !st) return Error{st.error()};
    for (std::size_t n = 0;; ++n) {
        const std::optional<fs::path> name = name_at(n);
        if (!name) return Error{"no free file name"};
        const std::error_code ec = w->commit_new(*name);
        if (!ec) return *name;
        if (ec != std::errc::file_exists) return Error{ec.message()};
    }
}

}  // namespace quill
