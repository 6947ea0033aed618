// Loading a sample file into a SampleData at the engine's rate.
#pragma once

#include "model/sample_source.hpp"
#include "util/result.hpp"

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <vector>

namespace quill {

// The longest sample a slot loads: an hour at 48000 Hz (172 800 000 frames,
// 1.4 GB as two channels of 32-bit floats), counted at the file's own rate and
// at the rate it is loaded at.
inline constexpr std::uint64_t MAX_LOADED_FRAMES = std::uint64_t{3600} * 48000;
// The most by which loading raises a file's rate (48000 Hz plays files of 480 Hz
// and up), so that a file's header cannot make a sample hundreds of times
// longer than the file.
inline constexpr std::uint32_t MAX_UPSAMPLING = 100;

// Decodes the whole file at `path` and converts it to `rate` Hz: channel 0 becomes
// the left channel, channel 1 the right (channel 0 again for a mono file); further
// channels are dropped. Only a regular file is read (a symbolic link to one is
// followed). Errors: "open: {}" ("open: not a regular file"), "format: {}",
// "no audio track", "no audio codec", "decoder: {}", "decode: {}" (also for a rate
// that cannot be converted), "decode: sample too long" (more than MAX_LOADED_FRAMES
// frames, announced by the file or decoded, at its own rate or at `rate`; the
// decoding stops there), "decode: sample rate {} Hz too low to play at {} Hz"
// (`rate` more than MAX_UPSAMPLING times the file's rate; refused at the first
// block), "decode: out of memory" and "file has no audio" (also when nothing is
// left at `rate`). Samples that are not finite are read as 0.
// Thread: any (blocking I/O; never the audio thread)
Result<SampleData> load_sample_file(const std::filesystem::path& path, std::uint32_t rate);

// The name a sample file gives its sample: the file name up to its last dot (the
// whole name when it has none), or "sample" when the path has no file name, names
// "." or "..", or the name is not valid UTF-8.
std::string sample_name_from_path(const std::filesystem::path& path);

// Appends the whole frames of an interleaved block to the two channels: channel 0
// to `left`, channel 1 (channel 0 when `channels` is 1) to `right`. An incomplete
// last frame is dropped; `channels` below 1 counts as 1.
void append_frames(std::span<const float> interleaved, int channels, std::vector<float>& left,
                   std::vector<float>& right);

}  // namespace quill
