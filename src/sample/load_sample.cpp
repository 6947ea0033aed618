#include "sample/load_sample.hpp"

#include "sample/audio_decoder.hpp"
#include "sample/resample.hpp"
#include "util/out_of_memory.hpp"
#include "util/text_file.hpp"
#include "util/utf8.hpp"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <optional>
#include <string>
#include <system_error>

#include <unistd.h>

namespace quill {

namespace {

class FileDescriptor {
public:
    explicit FileDescriptor(int fd) : fd_(fd) {}
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    ~FileDescriptor() {
        if (fd_ >= 0) ::close(fd_);
    }
    int get() const { return fd_; }

private:
    int fd_;
};

std::string system_error_text(int err) { return std::generic_category().message(err); }

constexpr const char* TOO_LONG = "decode: sample too long";

// Why audio of `frames` frames at `file_rate` cannot go into a sample slot at
// `rate`, or nothing when it can: at most MAX_LOADED_FRAMES as decoded and
// after resampling, and a rate raised at most MAX_UPSAMPLING times (a rate of
// 0 or less is not converted, as load_sample_file does).
std::optional<std::string> slot_refusal(std::uint64_t frames, std::int64_t file_rate, std::uint32_t rate) {
    if (frames > MAX_LOADED_FRAMES) return TOO_LONG;
    if (file_rate <= 0 || file_rate == static_cast<std::int64_t>(rate)) return std::nullopt;
    const Result<std::uint64_t> resampled = resampled_length(static_cast<std::size_t>(frames), file_rate, rate);
    if (resampled && *resampled > MAX_LOADED_FRAMES) return TOO_LONG;
    if (static_cast<std::int64_t>(rate) > file_rate * static_cast<std::int64_t>(MAX_UPSAMPLING))
        return "decode: sample rate " + std::to_string(file_rate) + " Hz too low to play at " + std::to_string(rate) +
               " Hz";
    return std::nullopt;
}

// Opens a regular file for reading; the caller owns the descriptor.
Result<int> open_sample_file(const std::filesystem::path& path) {
    const OpenedFile file = open_regular_file(path);
    if (file.not_regular) return Error{"open: not a regular file"};
    if (file.fd < 0) return Error{"open: " + system_error_text(file.error)};
    return file.fd;
}

// The text after the last dot of the file name, when it is valid UTF-8.
std::string extension_hint(const std::filesystem::path& path) {
    const std::string name = path.filename().native();
    const auto dot = name.rfind('.');
    if (dot == std::string::npos) return {};
    const std::string ext = name.substr(dot + 1);
    return valid_utf8(ext) ? ext : std::string();
}

}  // namespace

std::string sample_name_from_path(const std::filesystem::path& path) {
    const std::string name = path.filename().native();
    if (name.empty() || name == "." || name == ".." || !valid_utf8(name)) return "sample";
    return name.substr(0, name.rfind('.'));
}

void append_frames(std::span<const float> interleaved, int channels, std::vector<float>& left,
                   std::vector<float>& right) {
    const std::size_t ch = channels > 1 ? static_cast<std::size_t>(channels) : 1;
    const std::size_t frames = interleaved.size() / ch;
    const std::size_t second = ch > 1 ? 1 : 0;
    // A sample that is not a number or infinite would silence every effect it
    // reaches for good; it is read as silence.
    const auto finite = [](float x) { return std::isfinite(x) ? x : 0.0f; };
    for (std::size_t f = 0; f < frames; ++f) {
        left.push_back(finite(interleaved[f * ch]));
        right.push_back(finite(interleaved[f * ch + second]));
    }
}

namespace {

Result<SampleData> decode_sample_file(const std::filesystem::path& path, std::uint32_t rate) {
    const Result<int> opened = open_sample_file(path);
    if (!opened) return Error{opened.error()};
    const FileDescriptor file(*opened);

    SampleData sample;
    sample.name = sample_name_from_path(path);

    std::int64_t file_rate = 0;
    bool any_block = false;
    const Status decoded = decode_audio_file(file.get(), extension_hint(path), [&](const AudioBlock& block) -> Status {
        any_block = true;
        file_rate = block.rate;
        // What the file announces, then what has come so far, must stay within
        // a sample slot, before and after resampling: reading stops there.
        const std::size_t channels = block.channels > 1 ? static_cast<std::size_t>(block.channels) : 1;
        const std::uint64_t frames = sample.left.size() + block.interleaved.size() / channels;
        const std::uint64_t announced = static_cast<std::uint64_t>(std::max<std::int64_t>(block.announced_frames, 0));
        if (std::optional<std::string> refused = slot_refusal(std::max(frames, announced), file_rate, rate))
            return Error{std::move(*refused)};
        append_frames(block.interleaved, block.channels, sample.left, sample.right);
        return {};
    });
    if (!decoded) return Error{decoded.error()};
    if (!any_block || sample.left.empty()) return Error{"file has no audio"};

    if (file_rate != 0 && file_rate != static_cast<std::int64_t>(rate)) {
        for (std::vector<float>* channel : {&sample.left, &sample.right}) {
            Result<std::vector<float>> converted = resample_cubic(*channel, file_rate, rate);
            if (!converted) return Error{"decode: " + converted.error()};
            *channel = std::move(*converted);
        }
        // A very high rate can leave nothing at the target rate.
        if (sample.left.empty()) return Error{"file has no audio"};
    }
    return sample;
}

}  // namespace

Result<SampleData> load_sample_file(const std::filesystem::path& path, std::uint32_t rate) {
    return or_out_of_memory("decode: ", [&] { return decode_sample_file(path, rate); });
}

}  // namespace quill
