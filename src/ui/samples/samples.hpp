// The samples browser: the SAMPLES screen's +Rivur listing, its PROJECT RAM
// view of the 1016 sample slots, the SAMPLE ACTION pop-up and its actions.
// The state is App::samples_browser (ui/app/menu_state.hpp); the App's
// members of ui/app/app.hpp are defined in these files:
//   samples_listing.cpp  SamplesBrowser::refresh, the folder, slot labels
//   samples_keys.cpp     open_samples, the keys, cursors, knob, QUICK ASSIGN
//   samples_preview.cpp  previews and the samples of paths
//   samples_actions.cpp  the pop-up's rows and labels, the actions
//   samples_naming.cpp   YES on the naming screen for RENAME and CREATE FOLDER
// Thread: UI, all of it.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <string_view>

#include "model/sample_ref.hpp"
#include "model/sample_source.hpp"
#include "ui/app/menu_state.hpp"

namespace quill {

struct App;
struct Project;

// The RAM banks: 8 of 127 slots, A..H.
inline constexpr std::uint64_t RAM_BANK_SLOTS = 127;
inline constexpr std::uint8_t RAM_BANK_COUNT = 8;

// "A001" .. "H127" for slots 1..1016 (bank letter and the slot's number in
// its bank, three digits); "A000" for 0.
std::string sample_slot_label(std::uint64_t slot);

// The pop-up row's text of an action; LOAD TO TRK names the active track
// (0-15) as 01..16.
std::string sample_action_labels(SampleAction action, std::uint64_t track);

// The slots (1..1016) the project uses: the SAMP value of every working and
// stored track, the first SAMP lock of each of their trigs, and for each pool
// preset with a sample the first slot holding a sample of that path.
std::set<std::uint64_t> used_sample_slots(const Project& project);

// The first free slot (an empty entry or one past the end of the list) of
// RAM bank `bank`, or of all 1016 slots without one.
std::optional<std::uint64_t> free_sample_slot(const Project& project, std::optional<std::uint8_t> bank);

// YES on the DELETE or UNLOAD question: the ticked files deleted (never a
// "factory:" one), or the ticked slots emptied.
void run_samples_confirmation(App& app, SamplesConfirm::Kind kind);

// YES on the naming screen for RenameFile and NewFolder: the file renamed,
// or the folder made and opened; the browser shows again either way (an
// empty name keeps the naming screen).
void rename_sample_file(App& app);
void make_sample_folder(App& app);

// The command line's samples screens: "samples" the top menu, "drive" the
// +RIVUR browser in `folder` ("/" between names, the root when none) with
// the cursor on row `cursor` (at most the last) ticked when it is a file,
// "ram" PROJECT RAM with the cursor on slot `cursor` ticked when it holds a
// sample; `open_actions` opens the SAMPLE ACTION pop-up in "drive" and
// "ram". Other words change nothing.
void open_samples_screen(App& app, std::string_view word, const std::optional<std::string>& folder,
                         std::uint64_t cursor, bool open_actions);

// The decoding of a reference at the engine's rate with the App's sample
// loader, as a job that owns what it needs (it may run on another thread);
// none when the sample cannot be read.
std::function<SharedSample()> decode_for_preview(const App& app, SampleRef ref);
// What such a decoding gives should it throw: none, as for a sample that
// cannot be read.
SharedSample no_decoded_sample(const std::string& error);

}  // namespace quill
