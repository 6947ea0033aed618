#include "sample/audio_decoder.hpp"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/error.h>
#include <libavutil/log.h>
#include <libavutil/mathematics.h>
#include <libavutil/mem.h>
#include <libavutil/samplefmt.h>
}

#include <array>
#include <cerrno>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

namespace quill {

namespace {

constexpr int READ_BUFFER_BYTES = 65536;

// Demuxers a sample file may be read with (the library's names).
constexpr std::array<std::string_view, 9> SAMPLE_CONTAINERS = {
    "wav", "aiff", "caf", "mov", "matroska", "ogg", "flac", "mp3", "aac",
};

void silence_library_log() {
    static std::once_flag once;
    std::call_once(once, [] { av_log_set_level(AV_LOG_QUIET); });
}

std::string library_error_text(int code) {
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    if (av_strerror(code, text, sizeof text) < 0) return "error " + std::to_string(code);
    return text;
}

// A demuxer's name is a comma-separated list ("mov,mp4,m4a,3gp,3g2,mj2").
bool is_sample_container(const AVInputFormat* format) {
    std::string_view names = format->name;
    while (!names.empty()) {
        const auto comma = names.find(',');
        const std::string_view name = names.substr(0, comma);
        for (const std::string_view allowed : SAMPLE_CONTAINERS)
            if (name == allowed) return true;
        if (comma == std::string_view::npos) break;
        names.remove_prefix(comma + 1);
    }
    return false;
}

bool is_sample_codec(AVCodecID id) {
    if (id >= AV_CODEC_ID_PCM_S16LE && id < AV_CODEC_ID_AMR_NB) return true;  // PCM and ADPCM
    switch (id) {
    case AV_CODEC_ID_FLAC:
    case AV_CODEC_ID_MP3:
    case AV_CODEC_ID_AAC:
    case AV_CODEC_ID_ALAC:
    case AV_CODEC_ID_VORBIS:
        return true;
    default:
        return false;
    }
}

// --- the byte source over the open file -------------------------------------

int read_file(void* opaque, std::uint8_t* buf, int size) {
    const int fd = *static_cast<int*>(opaque);
    for (;;) {
        const ssize_t n = ::read(fd, buf, static_cast<std::size_t>(size));
        if (n > 0) return static_cast<int>(n);
        if (n == 0) return AVERROR_EOF;
        if (errno != EINTR) return AVERROR(errno);
    }
}

std::int64_t seek_file(void* opaque, std::int64_t offset, int whence) {
    const int fd = *static_cast<int*>(opaque);
    if (whence & AVSEEK_SIZE) {
        struct stat st {};
        if (::fstat(fd, &st) != 0) return AVERROR(errno);
        return st.st_size;
    }
    const off_t pos = ::lseek(fd, offset, whence & ~AVSEEK_FORCE);
    return pos < 0 ? AVERROR(errno) : pos;
}

// Containers that refer to other files (playlists, external data references) must
// not reach them: every nested open is refused.
int refuse_nested_open(AVFormatContext*, AVIOContext**, const char*, int, AVDictionary**) {
    return AVERROR(EPERM);
}

// --- owners of the library's objects ----------------------------------------

struct IoFree {
    void operator()(AVIOContext* io) const {
        av_freep(&io->buffer);  // the library may have replaced the buffer we gave it
        avio_context_free(&io);
    }
};
struct FormatFree {
    void operator()(AVFormatContext* f) const { avformat_close_input(&f); }
};
struct CodecFree {
    void operator()(AVCodecContext* c) const { avcodec_free_context(&c); }
};
struct PacketFree {
    void operator()(AVPacket* p) const { av_packet_free(&p); }
};
struct FrameFree {
    void operator()(AVFrame* f) const { av_frame_free(&f); }
};
using IoPtr = std::unique_ptr<AVIOContext, IoFree>;
using FormatPtr = std::unique_ptr<AVFormatContext, FormatFree>;
using CodecPtr = std::unique_ptr<AVCodecContext, CodecFree>;
using PacketPtr = std::unique_ptr<AVPacket, PacketFree>;
using FramePtr = std::unique_ptr<AVFrame, FrameFree>;

Result<IoPtr> open_byte_source(int* fd) {
    auto* buffer = static_cast<unsigned char*>(av_mallocz(READ_BUFFER_BYTES));
    if (!buffer) return Error{library_error_text(AVERROR(ENOMEM))};
    AVIOContext* io =
        avio_alloc_context(buffer, READ_BUFFER_BYTES, 0, fd, read_file, nullptr, seek_file);
    if (!io) {
        av_free(buffer);
        return Error{library_error_text(AVERROR(ENOMEM))};
    }
    return IoPtr(io);
}

// The demuxer that the file's first bytes name beyond doubt, as the probe
// would pick it: RIFF/WAVE (but for the layout of another format that starts
// with the same header, which the probe ranks first) and FORM/AIFF or AIFC.
// Null when the probe must decide.
const AVInputFormat* format_named_by_header(int fd) {
    unsigned char head[512] = {};
    ssize_t got = 0;
    while (got < static_cast<ssize_t>(sizeof head)) {
        const ssize_t n = ::pread(fd, head + got, sizeof head - static_cast<std::size_t>(got), got);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        got += n;
    }
    if (got < 12) return nullptr;
    const auto tag = [&](std::size_t at, const char* four) { return std::memcmp(head + at, four, 4) == 0; };
    if (tag(0, "RIFF") && tag(8, "WAVE")) {
        const bool other_layout = head[16] == 16 && head[17] == 0 && head[18] == 0 && head[19] == 0 &&
                                  got == static_cast<ssize_t>(sizeof head) && head[256] == 0x84 && head[257] == 0;
        return other_layout ? nullptr : av_find_input_format("wav");
    }
    if (tag(0, "FORM") && (tag(8, "AIFF") || tag(8, "AIFC"))) return av_find_input_format("aiff");
    return nullptr;
}

Result<FormatPtr> open_container(AVIOContext* io, int fd, std::string_view extension) {
    // The probe reads the extension from a file name.
    const std::string hint = extension.empty() ? std::string() : "sample." + std::string(extension);
    const AVInputFormat* format = format_named_by_header(fd);
    const bool named = format != nullptr;
    if (!format) {
        const int probed = av_probe_input_buffer2(io, &format, hint.c_str(), nullptr, 0, 0);
        if (probed < 0) return Error{"format: " + library_error_text(probed)};
    }
    if (!format || !is_sample_container(format)) return Error{"format: unsupported file format"};

    AVFormatContext* ctx = avformat_alloc_context();
    if (!ctx) return Error{"format: " + library_error_text(AVERROR(ENOMEM))};
    ctx->pb = io;
    ctx->flags |= AVFMT_FLAG_CUSTOM_IO;
    ctx->io_open = refuse_nested_open;
    // The WAV reader probes what it reads for compressed audio in disguise,
    // every format again at each doubling of the data, up to megabytes. What
    // it finds is not used here (the decoder is chosen from the header before
    // the first packet is read), so where the header named the container the
    // probing stops after the first packet.
    if (named) ctx->max_probe_packets = 1;
    // On failure the library frees ctx.
    const int opened = avformat_open_input(&ctx, hint.c_str(), format, nullptr);
    if (opened < 0) return Error{"format: " + library_error_text(opened)};
    return FormatPtr(ctx);
}

Result<CodecPtr> open_decoder(const AVStream& stream) {
    const AVCodecParameters& par = *stream.codecpar;
    const AVCodec* codec = is_sample_codec(par.codec_id) ? avcodec_find_decoder(par.codec_id) : nullptr;
    if (!codec) return Error{"decoder: unsupported audio codec"};
    CodecPtr ctx(avcodec_alloc_context3(codec));
    if (!ctx) return Error{"decoder: " + library_error_text(AVERROR(ENOMEM))};
    if (const int r = avcodec_parameters_to_context(ctx.get(), &par); r < 0)
        return Error{"decoder: " + library_error_text(r)};
    ctx->pkt_timebase = stream.time_base;
    if (const int r = avcodec_open2(ctx.get(), codec, nullptr); r < 0)
        return Error{"decoder: " + library_error_text(r)};
    return ctx;
}

// The audio track marked as the default one, else the first audio track; -1 when
// the file has none.
int default_audio_track(const AVFormatContext& format) {
    int first = -1;
    for (unsigned i = 0; i < format.nb_streams; ++i) {
        const AVStream& st = *format.streams[i];
        if (st.codecpar->codec_type != AVMEDIA_TYPE_AUDIO) continue;
        if (st.disposition & AV_DISPOSITION_DEFAULT) return static_cast<int>(i);
        if (first < 0) first = static_cast<int>(i);
    }
    return first;
}

// --- sample conversion -------------------------------------------------------

template <typename T, typename Convert>
void interleave_as(const AVFrame& frame, int channels, bool planar, Convert convert,
                   std::vector<float>& out) {
    const auto n = static_cast<std::size_t>(frame.nb_samples);
    const auto ch = static_cast<std::size_t>(channels);
    out.resize(n * ch);
    if (planar) {
        for (std::size_t c = 0; c < ch; ++c) {
            const auto* src = reinterpret_cast<const T*>(frame.extended_data[c]);
            for (std::size_t i = 0; i < n; ++i) out[i * ch + c] = convert(src[i]);
        }
    } else {
        const auto* src = reinterpret_cast<const T*>(frame.extended_data[0]);
        for (std::size_t i = 0; i < n * ch; ++i) out[i] = convert(src[i]);
    }
}

// The frame's samples as interleaved floats in -1..1 (float input is kept as it is).
bool interleave(const AVFrame& frame, int channels, std::vector<float>& out) {
    const auto format = static_cast<AVSampleFormat>(frame.format);
    const bool planar = av_sample_fmt_is_planar(format) != 0;
    switch (av_get_packed_sample_fmt(format)) {
    case AV_SAMPLE_FMT_U8:
        interleave_as<std::uint8_t>(frame, channels, planar,
            [](std::uint8_t v) { return (static_cast<float>(v) - 128.0f) * (1.0f / 128.0f); }, out);
        return true;
    case AV_SAMPLE_FMT_S16:
        interleave_as<std::int16_t>(frame, channels, planar,
            [](std::int16_t v) { return static_cast<float>(v) * (1.0f / 32768.0f); }, out);
        return true;
    case AV_SAMPLE_FMT_S32:
        interleave_as<std::int32_t>(frame, channels, planar,
            [](std::int32_t v) { return static_cast<float>(static_cast<double>(v) * (1.0 / 2147483648.0)); }, out);
        return true;
    case AV_SAMPLE_FMT_S64:
        interleave_as<std::int64_t>(frame, channels, planar,
            [](std::int64_t v) { return static_cast<float>(static_cast<double>(v) * (1.0 / 9223372036854775808.0)); }, out);
        return true;
    case AV_SAMPLE_FMT_FLT:
        interleave_as<float>(frame, channels, planar, [](float v) { return v; }, out);
        return true;
    case AV_SAMPLE_FMT_DBL:
        interleave_as<double>(frame, channels, planar, [](double v) { return static_cast<float>(v); }, out);
        return true;
    default:
        return false;
    }
}

// --- the decoding loop -------------------------------------------------------

// The track's length in frames at `rate` as the container gives it, or 0.
// The rate is the stream's own, as its first decoded frame tells it: for some
// containers (raw FLAC) the stream's parameters hold no rate before that.
std::int64_t announced_frames(const AVStream& stream, int rate) {
    if (stream.duration == AV_NOPTS_VALUE || stream.duration <= 0 || rate <= 0) return 0;
    return av_rescale_q(stream.duration, stream.time_base, AVRational{1, rate});
}

class TrackDecoder {
public:
    TrackDecoder(AVCodecContext& codec, const AudioBlockSink& sink, AVFrame& frame, const AVStream& stream)
        : codec_(codec), sink_(sink), frame_(frame), stream_(stream) {}

    // Decodes one packet (nullptr: the end of the stream, to drain the decoder).
    // Packets with corrupt data are skipped.
    Status feed(const AVPacket* packet) {
        int sent = avcodec_send_packet(&codec_, packet);
        if (sent == AVERROR(EAGAIN)) {
            // Not expected, since every frame is taken after each packet; take them and retry once.
            if (Status s = take_frames(); !s) return s;
            sent = avcodec_send_packet(&codec_, packet);
        }
        if (sent == AVERROR_INVALIDDATA || sent == AVERROR_EOF) return {};
        if (sent < 0) return Error{"decode: " + library_error_text(sent)};
        return take_frames();
    }

private:
    Status take_frames() {
        for (;;) {
            const int r = avcodec_receive_frame(&codec_, &frame_);
            if (r == AVERROR(EAGAIN) || r == AVERROR_EOF) return {};
            if (r == AVERROR_INVALIDDATA) continue;
            if (r < 0) return Error{"decode: " + library_error_text(r)};
            const Status s = hand_on();
            av_frame_unref(&frame_);
            if (!s) return s;
        }
    }

    Status hand_on() {
        const int channels = frame_.ch_layout.nb_channels > 0 ? frame_.ch_layout.nb_channels : 1;
        if (frame_.nb_samples <= 0) return {};
        if (frame_.sample_rate != announced_rate_) {
            announced_rate_ = frame_.sample_rate;
            announced_frames_ = announced_frames(stream_, announced_rate_);
        }
        if (!interleave(frame_, channels, scratch_)) return Error{"decode: unsupported sample format"};
        return sink_(AudioBlock{scratch_, channels, frame_.sample_rate, announced_frames_});
    }

    AVCodecContext& codec_;
    const AudioBlockSink& sink_;
    AVFrame& frame_;
    const AVStream& stream_;
    int announced_rate_ = 0;
    std::int64_t announced_frames_ = 0;
    std::vector<float> scratch_;
};

}  // namespace

Status decode_audio_file(int fd, std::string_view extension, const AudioBlockSink& sink) {
    silence_library_log();

    int file = fd;
    Result<IoPtr> io = open_byte_source(&file);
    if (!io) return Error{"format: " + io.error()};
    Result<FormatPtr> container = open_container(io->get(), fd, extension);
    if (!container) return Error{container.error()};
    AVFormatContext& format = **container;

    if (format.nb_streams == 0) return Error{"no audio track"};
    const int track = default_audio_track(format);
    if (track < 0) return Error{"no audio codec"};
    Result<CodecPtr> codec = open_decoder(*format.streams[track]);
    if (!codec) return Error{codec.error()};

    PacketPtr packet(av_packet_alloc());
    FramePtr frame(av_frame_alloc());
    if (!packet || !frame) return Error{"decode: " + library_error_text(AVERROR(ENOMEM))};
    TrackDecoder decoder(**codec, sink, *frame, *format.streams[track]);

    // Any read error, the end of the file included, ends the reading without an error.
    while (av_read_frame(&format, packet.get()) >= 0) {
        const Status s =
            packet->stream_index == track ? decoder.feed(packet.get()) : Status{};
        av_packet_unref(packet.get());
        if (!s) return s;
    }
    return decoder.feed(nullptr);
}

}  // namespace quill
