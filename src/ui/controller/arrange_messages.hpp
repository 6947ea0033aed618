// The status-bar messages of recording, the sampler, patterns, chains and
// songs. The texts with {} fields are {fmt} format strings.
#pragma once

#include <string_view>

#include "ui/controller/knob_messages.hpp"

namespace quill::arrange_msg {

// ---- LIVE and STEP RECORDING
inline constexpr std::string_view STEP_ON =
    "STEP RECORDING ({}): trig key = active step, FUNC + trig key = trig on that track, NO = rest, REC = exit";
using knob_msg::PAST_LENGTH;
// There is no {} field here, so the text can be shown as it stands, without a formatting call.
inline constexpr std::string_view EUCLID_NO_NOTE_TRIGS = "EUCLIDEAN mode: the track takes no note trigs";
inline constexpr std::string_view EUCLID_NO_RECORDING = "EUCLIDEAN mode: the track records no note trigs";

// ---- the sampler
inline constexpr std::string_view INPUT_NOT_OPEN = "The audio input is not open yet";
inline constexpr std::string_view USB_NOT_OPEN =
    "SRC = USB: set SETTINGS > SYSTEM > USB CONFIG to USB AUDIO/MIDI, and select PC USB IN in AUDIO ROUTING";
inline constexpr std::string_view NO_DEVICE = "No audio device: the sampler cannot record";
// The one {} field has to be filled by a formatting call before the text is shown.
inline constexpr std::string_view RECORD_NOW = "RECORD NOW: {}";
inline constexpr std::string_view ARM_OFF = "ARM off";
inline constexpr std::string_view DISCARDED = "Recording discarded";

// ---- patterns
inline constexpr std::string_view SAVED_TEMPORARY = "PATTERN {} SAVED (TEMPORARY)";
inline constexpr std::string_view RELOADED = "PATTERN {} RELOADED";
inline constexpr std::string_view PER_PATTERN = "PAGE SETUP: PER PATTERN mode";
inline constexpr std::string_view PER_TRACK = "PAGE SETUP: PER TRACK mode (each track has its own length and speed)";

// ---- chains
inline constexpr std::string_view CHAIN_OPEN =
    "CHAIN: trig keys add patterns, LEFT/RIGHT = bank, FUNC + LEFT = remove the last, YES = OK, NO = cancel";
// commit_chain fills the two fields in this order: the number of entries, then their pattern
// labels joined by single spaces. A chain of three patterns shows the count 3 and three labels,
// repeats included.
inline constexpr std::string_view CHAIN_IN_FORCE = "CHAIN ({}): {}";
// Shown when commit_chain gets an empty list; it returns at once, so a chain already in force
// stays as it was.
inline constexpr std::string_view CHAIN_NONE = "CHAIN: no patterns";

// ---- songs
inline constexpr std::string_view SONG_EMPTY_EDIT = "SONG {}: empty. Select INSERT ROW or CREATE ROWS FROM CHAIN";
// {:02} pads the row number with a zero to at least two digits, so row 7 reads ROW 07; the
// argument has to be an integer.
inline constexpr std::string_view ROW_TEMPO =
    "ROW {:02} TEMPO: knobs A/B = BPM, D = SWING of the row. FUNC + knob E = one tempo for the whole song";
inline constexpr std::string_view ROWS_MAXIMUM = "SONG: {} rows is the maximum";
inline constexpr std::string_view ROW_TEMPO_EACH = "ROW TEMPO: each row has its own tempo";
inline constexpr std::string_view SONG_TEMPO_ONE = "SONG TEMPO: one tempo for the whole song";

}  // namespace quill::arrange_msg
