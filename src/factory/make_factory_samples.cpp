/*
 * Turns rows of the factory sound table into WAV files by playing each one in a small project
 * built for it. For a row, the step count is turned into a LEN value, the project into a snapshot,
 * and an offline render of that snapshot into a recording. The left channel is then converted,
 * trimmed and written, and the report line goes back to make_factory_samples to be printed.
 */
#include "factory/make_factory_samples.hpp"

#include <cstdio>
#include <span>
#include <system_error>

#include <fmt/format.h>

#include "engine/build_play_snapshot.hpp"
#include "engine/record_buffer.hpp"
#include "factory/factory_take.hpp"
#include "params/param_defs.hpp"
#include "params/value_tables.hpp"
#include "render/offline_render.hpp"
#include "sample/sampler_view.hpp"
#include "util/num.hpp"
#include "wav/wav_writer.hpp"

namespace quill {

namespace {

constexpr float FACTORY_BPM = 120.0f;
constexpr std::uint64_t FACTORY_PATTERN_LENGTH = 64;

// The folder the files go to must already exist: a missing one is an error,
// reported like a failed write of the file.
std::optional<std::string> missing_folder_reason(const std::filesystem::path& dir) {
    // An empty dir stands for the current folder; asking for the status of an empty path would
    // report it as missing.
    const std::filesystem::path folder = dir.empty() ? std::filesystem::path(".") : dir;
    std::error_code ec;
    const auto status = std::filesystem::status(folder, ec);
    if (std::filesystem::is_directory(status)) return std::nullopt;
    if (std::filesystem::exists(status))
        return std::make_error_code(std::errc::not_a_directory).message();
    // A missing path can show up in ec as well as in the status, so that code is left to the last
    // line. Other errors, such as a plain file in the middle of the path, keep their own text.
    if (ec && ec != std::errc::no_such_file_or_directory) return ec.message();
    return std::make_error_code(std::errc::no_such_file_or_directory).message();
}

}  // namespace

std::optional<std::int16_t> factory_len_for_steps(float steps) {
    // The match is exact, so a step count that is off by a rounding error finds nothing. The index
    // itself is the LEN value: a match at NOTE_LENGTHS[3] returns 3.
    for (std::size_t i = 0; i < NOTE_LENGTHS.size(); ++i)
        if (static_cast<double>(steps) == double(NOTE_LENGTHS[i])) return static_cast<std::int16_t>(i);
    return std::nullopt;
}

Project factory_sound_project(const FactorySound& row, std::int16_t len) {
    Project p = Project::create();
    p.bpm = FACTORY_BPM;
    p.length = FACTORY_PATTERN_LENGTH;

    Track& track = p.tracks[0];
    track.machine = Machine::Treska;
    track.level = 100;
    auto set = [&](int id, std::int16_t value) { track.values[static_cast<std::size_t>(id)] = value; };
    set(pid::NOTE, sat_cast<std::int16_t>(row.note));
    set(pid::VEL, 127);
    set(pid::LEN, len);
    set(pid::TUNE, 0);
    set(pid::MODL, row.model);
    // The row's values go to consecutive ids: values[0] to HARM, values[1] to HARM + 1 and so on.
    // Reordering the parameter ids after HARM would send them to the wrong parameters.
    for (std::size_t i = 0; i < row.values.size(); ++i) set(pid::HARM + static_cast<int>(i), row.values[i]);
    set(pid::AUX, 0);
    set(pid::FREQ, 127);
    set(pid::RESO, 0);
    set(pid::ATK, 0);
    set(pid::HOLD, 126);
    set(pid::DEC, 127);
    set(pid::PAN, 0);
    set(pid::VOL, 100);

    track.steps[0] = Trig{};
    track.steps[0].on = true;
    return p;
}

Result<std::string> record_factory_sound(const FactorySound& row, const std::filesystem::path& dir) {
    const auto len = factory_len_for_steps(row.steps);
    if (!len) return Error{fmt::format("{}: no LEN for {} steps", row.name, row.steps)};

    const std::filesystem::path path = dir / fmt::format("{}.wav", row.name);
    // Checked before the render, so an unusable folder is reported without the work of playing the
    // sound.
    if (auto reason = missing_folder_reason(dir))
        return Error{fmt::format("{}: {}", path.string(), *reason)};

    const PlaySnapshot snapshot = build_play_snapshot(factory_sound_project(row, *len), {});
    // A row of 1.5 seconds asks for 1.5 * 48000 = 72000 frames.
    const auto frames = sat_cast<std::uint64_t>(row.seconds * static_cast<float>(FACTORY_RATE));
    const auto recording = render_factory_sound(snapshot, FACTORY_RATE, RECORD_TRACK, 0, frames);
    // Limiting the count to the buffer size keeps the spans below inside it. They point into the
    // recording's own memory, so recording must outlive them.
    const std::size_t count =
        std::min<std::uint64_t>(recording->written, recording->left.size());
    const std::span<const float> raw(recording->left.data(), count);
    const std::span<const float> raw_right(recording->right.data(),
                                           std::min(count, recording->right.size()));

    // The recorder's own conversion, its left channel on both sides; the take
    // is normalised, the printed peak is the recording's.
    const SamplerView view =
        convert_channels(raw, raw_right, RecordChannels::MonoL, static_cast<std::int32_t>(FACTORY_RATE));
    // Trimming follows the conversion, so FACTORY_SILENCE is compared with the converted level,
    // not the recorded one.
    const std::vector<float> sound = trim_factory_sound(view.take->left);

    if (auto written = write_wav(path, sound, std::nullopt, static_cast<std::int32_t>(FACTORY_RATE));
        !written)
        return Error{fmt::format("{}: {}", path.string(), written.error())};

    // The length after trimming: 24000 remaining samples print as 0.500 s, however long the
    // recording was.
    const double length_s = static_cast<double>(sound.size()) / FACTORY_RATE;
    return fmt::format("{:<12} {:6.3f} s  raw peak {:6.1f} dBFS  {}\n", row.name, length_s,
                       factory_peak_db(raw), path.string());
}

Status make_factory_samples(const std::filesystem::path& dir) {
    for (const FactorySound& row : FACTORY_SOUNDS) {
        if (row.model == FACTORY_NAME_ONLY) continue;
        auto line = record_factory_sound(row, dir);
        if (!line) return Error{line.error()};
        std::fputs(line->c_str(), stdout);
        // Flushed for each row, so a finished sound's line is out before the next render starts,
        // even when the output goes to a pipe.
        std::fflush(stdout);
    }
    return {};
}

}  // namespace quill
