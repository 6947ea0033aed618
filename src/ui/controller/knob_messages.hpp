// The status-bar messages of the trig keys, the knobs, the lengths and the
// machine list. The texts with {} fields are {fmt} format strings.
#pragma once

#include <string_view>

namespace quill::knob_msg {

// ---- trig keys
inline constexpr std::string_view CHAIN_FULL = "CHAIN: {} patterns is the maximum";
inline constexpr std::string_view CHAIN_PICKS = "CHAIN: {}";
inline constexpr std::string_view PAGE_LOOP = "PAGE LOOP: page {} (PAGE + NO = all pages)";
// The second field is only the plural ending, set directly against "page": nothing for one page,
// an s for more. The count alone does not fill the format.
inline constexpr std::string_view PAGES = "The pattern has {} page{}. FUNC + PAGE sets the length";
inline constexpr std::string_view EUCLID_GRID = "EUCLIDEAN mode: the generators place the trigs (FUNC + AMP)";
inline constexpr std::string_view PAST_LENGTH = "Step is past the pattern length (FUNC+PAGE)";
inline constexpr std::string_view NOTE_TRIG = "NOTE TRIG (red)";
// live_lock also makes such a trig when the playing step has none and param_all_steps is set. It
// clears the step's old locks first, so they do not come back with the new trig.
inline constexpr std::string_view LOCK_TRIG = "LOCK TRIG (yellow): changes parameters, plays no note";

// ---- knobs on the main screen
inline constexpr std::string_view TRIG_PARAM = "{}: hold a trig in GRID or STEP RECORDING to set it (a conditional lock)";
// The value is read back through effective_param after the turn has been applied, so the message
// shows the result and not the knob's steps.
inline constexpr std::string_view FLTR_DEL = "FLTR DEL {}";

// ---- knobs on the other screens
inline constexpr std::string_view TEMPO_PATTERN = "TEMPO: PATTERN (each pattern has its own tempo and swing)";
// The mode also decides where a tapped tempo goes: apply_tapped_tempo writes pbpm when ptn_tempo
// is set, else bpm.
inline constexpr std::string_view TEMPO_PROJECT = "TEMPO: PROJECT (one tempo and swing for all patterns)";
inline constexpr std::string_view METRONOME_ON = "METRONOME on";
inline constexpr std::string_view METRONOME_OFF = "METRONOME off";
inline constexpr std::string_view MON_ONLY_IN = "MON acts only on SRC = IN (manual 13.1.5)";
inline constexpr std::string_view PREVIEW = "PREVIEW: {}";

// ---- EUCLID and MIXER
inline constexpr std::string_view LEN_PER_TRACK = "LEN: only in PER TRACK mode (FUNC + PAGE, then FUNC + YES)";
// While the mode is on, live_lock can put locks on a step whose trig is off without switching that
// trig on, so live knob turns add no grid trigs.
inline constexpr std::string_view EUCLID_ON =
    "EUCLIDEAN mode on: the grid trigs of the track are hidden until you turn it off";
inline constexpr std::string_view EUCLID_OFF =
    "EUCLIDEAN mode off: the grid trigs are back. FUNC + turn = keep the generated trigs";
inline constexpr std::string_view EUCLID_BAKED = "EUCLIDEAN mode off: the generated trigs are now grid trigs";
inline constexpr std::string_view NOT_COMP =
    "NOT COMP: the sources that COMPRESSOR ROUTING (FUNC + FLTR) does not send to the compressor";
inline constexpr std::string_view INPUT_CLOSED = "The audio input of the PC opens when an IN level is above 0";
inline constexpr std::string_view SCS = "SCS (sidechain source): {}";

// ---- lengths and machines
inline constexpr std::string_view LENGTH = "{} {} ({} page{})";
// Four fields in order: a label, the length in steps, the page count and the plural ending. With
// LENGTH_LABEL, 64 steps on 4 pages read LENGTH 64 (4 pages).
inline constexpr std::string_view TRACK_LENGTH_LABEL = "TRACK {} LENGTH";
inline constexpr std::string_view LENGTH_LABEL = "LENGTH";
inline constexpr std::string_view MIDI_NO_FILTER = "A MIDI track has no filter (manual A.2.7)";
inline constexpr std::string_view FLTR_MACHINE = "FLTR MACHINE: {}";
inline constexpr std::string_view SRC_MACHINE = "SRC MACHINE: {}";
inline constexpr std::string_view SRC_MIDI =
    "SRC MACHINE: MIDI. Set CHAN (knob A) and a MIDI output (SETTINGS > MIDI CONFIG > PORT CONFIG)";
inline constexpr std::string_view LOAD_SAMPLE_HINT = "Load a sample with FUNC + SAMPLING (Tab+F3)";

}  // namespace quill::knob_msg
