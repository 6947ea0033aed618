// The one writer of WAV files: recordings, received sample dumps, offline renders
// and the factory sounds all go through it.
#pragma once

#include "util/atomic_file.hpp"
#include "util/result.hpp"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <span>
#include <system_error>

namespace quill {

// Every WAV file is written at this rate, whatever rate the samples come at.
inline constexpr std::int32_t WAV_RATE = 48000;

// The most frames a WAV file of `channels` 16-bit channels holds: the data
// chunk's byte count, and the RIFF size (that count plus 36), are 32-bit fields.
constexpr std::uint64_t wav_max_frames(unsigned channels) {
    return (std::uint64_t{0xFFFFFFFF} - 36) / (2 * std::uint64_t{channels});
}

// A 16-bit PCM RIFF/WAVE file at 48000 Hz with only the "fmt " and "data"
// chunks, written piece by piece without holding the audio: the header goes
// first, the frames as they come, and the sizes into the header at the end.
// The file takes its name only then (AtomicFileWriter), so that nothing half
// written is ever seen under it.
// Thread: any (blocking I/O; never the audio thread)
class WavFileWriter {
public:
    // A file that replaces `path`; missing folders above it are created.
    static Result<WavFileWriter> replacing(const std::filesystem::path& path, unsigned channels);
    // A file that gets a new name in `folder` (created when missing).
    static Result<WavFileWriter> in_folder(const std::filesystem::path& folder, unsigned channels);

    // Appends frames at 48000 Hz: `left`, and for a stereo file `right`, whose
    // length must be that of `left`. Samples are limited to -1..1, scaled by
    // 32767 and rounded half away from zero; a NaN is written as 0. More frames
    // than wav_max_frames allows: "too long for a WAV file", nothing appended.
    Status append(std::span<const float> left, std::span<const float> right = {});
    std::uint64_t frames() const noexcept { return frames_; }

    // Completes the header, then replaces the target.
    Status commit();
    // Completes the header, then gives the file the name `path` only when
    // nothing exists there (std::errc::file_exists otherwise; try another).
    std::error_code commit_new(const std::filesystem::path& path);

private:
    WavFileWriter(AtomicFileWriter file, unsigned channels) : file_(std::move(file)), channels_(channels) {}
    Status finish_header();

    AtomicFileWriter file_;
    unsigned channels_ = 1;
    std::uint64_t frames_ = 0;
    bool header_done_ = false;
};

// Writes a whole WAV file: mono from `left` alone, stereo when `right` is given
// (as many frames as the shorter channel). The channels are at `rate` Hz and
// are first resampled to 48000 when that differs. Missing folders above the
// file are created. The file is replaced atomically: after a failure any
// previous file at `path` is unchanged. Errors: those of AtomicFileWriter, a
// rate of 0 or less, "sample too long after resampling", and "too long for a
// WAV file" when the frames at 48000 Hz exceed wav_max_frames (checked before
// anything is converted).
// Thread: any (blocking I/O; never the audio thread)
Status write_wav(const std::filesystem::path& path, std::span<const float> left,
                 std::optional<std::span<const float>> right, std::int32_t rate);

// The names write_wav_new tries, in order: the name for attempt n, or none
// after the last.
using WavNameAt = std::function<std::optional<std::filesystem::path>(std::size_t)>;

// As write_wav, but the file goes into `folder` under the first name of
// `name_at` under which nothing exists, never replacing anything; returns the
// path taken. Every name taken: "no free file name".
// Thread: any (blocking I/O; never the audio thread)
Result<std::filesystem::path> write_wav_new(const std::filesystem::path& folder, const WavNameAt& name_at,
                                            std::span<const float> left, std::optional<std::span<const float>> right,
                                            std::int32_t rate);

}  // namespace quill
