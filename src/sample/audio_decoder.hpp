// The audio file decoder: the only place that knows the decoding library.
//
// It reads a container from an open file, picks the file's default audio track and
// hands the decoded audio on block by block, as interleaved 32-bit floats.
#pragma once

#include "util/result.hpp"

#include <cstdint>
#include <functional>
#include <span>
#include <string_view>

namespace quill {

// One decoded block: `interleaved` holds frames × `channels` samples (channels >= 1)
// at `rate` Hz. The span is valid only during the call that receives it.
// `announced_frames` is the length the container gives the whole track, in
// frames at the block's `rate` (0 when it gives none), known from the first
// block on; a file may lie about it.
struct AudioBlock {
    std::span<const float> interleaved;
    int channels = 1;
    std::int64_t rate = 0;
    std::int64_t announced_frames = 0;
};

// Takes one block; an error ends the decoding with that error.
using AudioBlockSink = std::function<Status(const AudioBlock&)>;

// Decodes the default audio track of the regular file open at `fd`, reading from
// its start with a 64 KiB buffer. `extension` (may be empty) is the probe's hint.
// Containers: RIFF/WAVE, AIFF, CAF, MP4, Matroska, Ogg and raw FLAC, MP3 and ADTS
// AAC streams; codecs: PCM, ADPCM, FLAC, MP3, AAC, ALAC and Vorbis. Packets with
// corrupt data are skipped; reading stops at the end or at the first read error.
// The file is never used to open any other file.
// Errors, as shown to the user: "format: {}", "no audio track", "no audio codec",
// "decoder: {}", "decode: {}", or the sink's own error. Blocks already handed on
// stay valid after an error.
// Thread: any (blocking I/O)
Status decode_audio_file(int fd, std::string_view extension, const AudioBlockSink& sink);

}  // namespace quill
