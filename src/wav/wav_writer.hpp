// The one writer of WAV files: recordings, received sample dumps, offline renders
// and the factory sounds all go through write_wav.
#pragma once

#include "util/result.hpp"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <span>
#include <vector>

namespace quill {

// Every WAV file is written at this rate, whatever rate the samples come at.
inline constexpr std::int32_t WAV_RATE = 48000;

// Writes a 16-bit PCM RIFF/WAVE file at 48000 Hz with only the "fmt " and "data"
// chunks: mono from `left` alone, stereo when `right` is given (as many frames as
// the shorter channel). The channels are at `rate` Hz and are first resampled to
// 48000 when that differs. Samples are limited to -1..1, scaled by 32767 and
// rounded half away from zero; a NaN sample is written as 0.
//
// Missing folders above the file are created. The file is replaced atomically:
// after a failure any previous file at `path` is unchanged. Errors: the system's
// text, a rate of 0 or less, and "too long for a WAV file" when frames × channels
// reach 2^31 (the header cannot describe the data then).
// Thread: any (blocking I/O; never the audio thread)
Status write_wav(const std::filesystem::path& path, std::span<const float> left,
                 std::optional<std::span<const float>> right, std::int32_t rate);

class AtomicFileWriter;

// The frames of a WAV file being written while they are made (wav_stream).
class WavFrames {
public:
    // Appends frames at 48000 Hz: `left` alone for a mono file, `left` and
    // `right` (the same count) for a stereo one.
    void add(std::span<const float> left, std::span<const float> right = {});

private:
    friend Status write_wav_stream(const std::filesystem::path&, std::uint16_t,
                                   const std::function<void(WavFrames&)>&);
    WavFrames(AtomicFileWriter& file, std::uint16_t channels);
    void flush();

    AtomicFileWriter& file_;
    std::uint16_t channels_;
    std::uint64_t frames_ = 0;
    std::vector<std::byte> buffer_;  // converted samples not yet written: the first used_
    std::size_t used_ = 0;
};

// write_wav for frames that come in pieces (a long render that is never held
// whole): `produce` adds them at 48000 Hz; the header is completed at the end.
// The same bytes as write_wav of all the frames at once, the same errors
// ("too long for a WAV file" once frames × channels reach 2^31).
// Thread: any (blocking I/O; never the audio thread)
Status write_wav_stream(const std::filesystem::path& path, std::uint16_t channels,
                       const std::function<void(WavFrames&)>& produce);

}  // namespace quill
