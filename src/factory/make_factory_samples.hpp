// The --make-factory batch mode: records every factory sound with the
// synthesiser, offline, and saves each as a mono WAV file.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

#include "factory/factory_sounds.hpp"
#include "model/project.hpp"
#include "util/result.hpp"

namespace quill {

// The rate every factory sound is recorded and written at.
inline constexpr std::uint32_t FACTORY_RATE = 48000;

// The LEN value whose note length is exactly `steps`; none for any other length.
std::optional<std::int16_t> factory_len_for_steps(float steps);

// The project that plays the row: track 1 a Treska voice with the row's sound
// and one trig on step 1, at 120 BPM over 64 steps. `len` is the LEN value.
Project factory_sound_project(const FactorySound& row, std::int16_t len);

// Records the row, writes "<dir>/<name>.wav" and returns the line that reports
// it (with its line break). Errors: "<name>: no LEN for <steps> steps", and
// "<path>: <reason>" when the file cannot be written (also when `dir` is not
// an existing folder: it is never created). The row must not be name-only.
// Thread: UI (start-up; runs its own engine)
Result<std::string> record_factory_sound(const FactorySound& row, const std::filesystem::path& dir);

// Records every row of FACTORY_SOUNDS that is not name-only, in table order,
// into the existing folder `dir`, printing each report line to standard
// output. The first failure ends the run; files already written stay.
// Thread: UI (start-up; runs its own engine)
Status make_factory_samples(const std::filesystem::path& dir);

}  // namespace quill
