// The one writer of WAV files: recordings, received sample dumps, offline renders
// and the factory sounds all go through write_wav.
#pragma once

#include "util/result.hpp"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>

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

}  // namespace quill
