#include "sample/load_sample.hpp"

#include "sample/audio_decoder.hpp"
#include "sample/resample.hpp"
#include "util/utf8.hpp"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <system_error>

#include <fcntl.h>
#include <sys/stat.h>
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
    int release() {
        const int fd = fd_;
        fd_ = -1;
        return fd;
    }

private:
    int fd_;
};

std::string system_error_text(int err) { return std::generic_category().message(err); }

constexpr const char* TOO_LONG = "decode: sample too long";

// Whether `frames` at `file_rate` make a sample a slot holds at `rate`: no more
// than MAX_SAMPLE_FRAMES as decoded and after resampling (a rate of 0 or less is
// not converted, as load_sample_file does).
bool fits_sample_slot(std::uint64_t frames, std::int64_t file_rate, std::uint32_t rate) {
    if (frames > MAX_SAMPLE_FRAMES) return false;
    if (file_rate <= 0 || file_rate == static_cast<std::int64_t>(rate)) return true;
    const Result<std::uint64_t> resampled = resampled_length(static_cast<std::size_t>(frames), file_rate, rate);
    return !resampled || *resampled <= MAX_SAMPLE_FRAMES;
}

// Opens a regular file for reading; the caller owns the descriptor. A FIFO or device is refused without waiting
// for a writer: the file is opened non-blocking and checked before any read.
Result<int> open_regular_file(const std::filesystem::path& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return Error{"open: " + system_error_text(errno)};
    FileDescriptor owner(fd);
    struct stat st {};
    if (::fstat(fd, &st) != 0) return Error{"open: " + system_error_text(errno)};
    if (!S_ISREG(st.st_mode)) return Error{"open: not a regular file"};
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags < 0 || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0)
        return Error{"open: " + system_error_text(errno)};
    return owner.release();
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

Result<SampleData> load_sample_file(const std::filesystem::path& path, std::uint32_t rate) {
    const Result<int> opened = open_regular_file(path);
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
        if (!fits_sample_slot(std::max(frames, announced), file_rate, rate)) return Error{TOO_LONG};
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

}  // namespace quill
