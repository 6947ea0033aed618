// The status-bar messages of the panel keys. The texts with {} fields are
// {fmt} format strings.
#pragma once

#include <string_view>

namespace quill::key_msg {

// ---- mode keys
inline constexpr std::string_view MUTE_ON = "MUTE mode: trig keys mute tracks";
inline constexpr std::string_view MUTE_OFF = "MUTE mode off";
inline constexpr std::string_view BANK_CHOICE = "BANK: press trig key 9-16 (A-H), then a pattern key 1-16";
// The choice falls at release: once the last trig key is up, trig_key_released makes a chain of
// two or more picks, else selects bank * PATTERNS_PER_BANK + k, where k counts from 0 (key 3 is k
// = 2).
inline constexpr std::string_view PATTERN_SELECT =
    "PATTERN: press a trig key (1-16). LEFT/RIGHT = bank. Red = active, white = has trigs";
inline constexpr std::string_view KEYBOARD_ON = "KEYBOARD mode: trig keys 9-16 = C D E F G A B C. UP/DOWN = octave";
inline constexpr std::string_view KEYBOARD_OFF = "KEYBOARD mode off";
inline constexpr std::string_view PERFORM_KIT_ON =
    "PERFORM KIT mode ON: kit changes are not saved, pattern changes keep the kit";
inline constexpr std::string_view PERFORM_KIT_OFF = "PERFORM KIT mode OFF";
inline constexpr std::string_view KIT_RELOADED = "KIT RELOADED";
// update_pending keeps the value from before the first turn: SAMP turned from 3 to 4 and on to 5
// still has 3 as old_value. Turning back to 3 by hand drops the pending confirmation.
inline constexpr std::string_view SAMPLE_NOT_SELECTED = "SAMPLE not selected: the old sample is back";
inline constexpr std::string_view DEST_NOT_CONFIRMED = "DEST not confirmed: the old destination is back";
// Texts with fields go through routes::say, whose fmt::format_string parameter needs a
// compile-time constant, so they must stay constexpr.
inline constexpr std::string_view TAP = "TAP {}";
inline constexpr std::string_view TAP_TEMPO = "TAP TEMPO {:.1f}";

// ---- transport keys
inline constexpr std::string_view GRID_ON = "GRID RECORDING: trig keys add/remove trigs";
inline constexpr std::string_view GRID_OFF = "GRID RECORDING off";
inline constexpr std::string_view LIVE_QUANTIZED = "LIVE RECORDING: QUANTIZED (trigs go to the nearest step)";
inline constexpr std::string_view LIVE_NOT_QUANTIZED =
    "LIVE RECORDING: NOT QUANTIZED (trigs keep their micro timing)";
// The two literals join into one text; without the space that ends the first, "off." and "PLAY"
// would run together.
inline constexpr std::string_view LIVE_ON =
    "LIVE RECORDING ({}): play the trig keys. PLAY again with REC held = quantize on/off. "
    "PLAY = stop recording, STOP = stop all";
inline constexpr std::string_view QUANTIZED = "QUANTIZED";
inline constexpr std::string_view NOT_QUANTIZED = "NOT QUANTIZED";
inline constexpr std::string_view LIVE_OFF_PLAYING = "LIVE RECORDING off (the pattern keeps playing)";
// Without an output, whose start is kept for the next one to open.
inline constexpr std::string_view LIVE_OFF_WAITING =
    "LIVE RECORDING off (the pattern starts as soon as an output opens)";
inline constexpr std::string_view LIVE_OFF = "LIVE RECORDING off";
inline constexpr std::string_view STEP_OFF = "STEP RECORDING off";
// PLAY without an output: why there is no sound, and when it starts. The
// why is the audio system's own words when it did not answer the output's
// last try, or its server answered that it has no output device, else
// NO_OUTPUT_ADVICE.
inline constexpr std::string_view NO_OUTPUT_PLAY =
    "No audio output, so PLAY is silent: {}. The sound starts as soon as an output opens";
// Lower case and no full stop, because the text has to fit the field of NO_OUTPUT_PLAY, between a
// colon and a full stop.
inline constexpr std::string_view NO_OUTPUT_ADVICE =
    "start the sound server (JACK) or set the system's default output";

// ---- page keys, PAGE and FILL
inline constexpr std::string_view FILL_ARMED = "FILL: on for the next pattern cycle";
inline constexpr std::string_view FILL_OFF = "FILL off";
// Needs YES still down when PAGE is released: key_up_routes clears fill_latch_armed at the release
// of YES, so letting go of YES first gives no latch.
inline constexpr std::string_view FILL_LATCHED = "FILL latched: press PAGE to stop";
// The page comes first, then the count; both are integers, so a swap would still compile. From
// step_page 3 of 4 pages, (3 + 1) % 4 = 0 and the text reads PAGE 1/4.
inline constexpr std::string_view PAGE_OF = "PAGE {}/{}";
inline constexpr std::string_view ONE_PAGE = "The pattern has one page. FUNC + PAGE sets the length (up to 128 steps)";
inline constexpr std::string_view PAGE_LOOP_OFF = "PAGE LOOP off: all pages play";

// ---- YES, NO and the arrows
inline constexpr std::string_view SAMPLE_SELECTED = "SAMPLE selected";
inline constexpr std::string_view DEST_CONFIRMED = "DEST confirmed";
inline constexpr std::string_view TRIM_NO = "FUNC + NO discards the recording";
// The plus sign is printed for zero too, as +0, and the argument must be a signed number.
inline constexpr std::string_view KB_OCTAVE = "KB OCTAVE {:+}";
inline constexpr std::string_view BANK_PICKED = "BANK {}: press a trig key (1-16)";
inline constexpr std::string_view SAMPLE_ON_TRACK = "{} is on track {}";
inline constexpr std::string_view CHAIN_CANCELLED = "CHAIN cancelled";
inline constexpr std::string_view CHAIN_EMPTY = "CHAIN: no patterns";
inline constexpr std::string_view CHAIN_TO_SONG = "SONG {}: {} rows from the chain";
// The field shows the stored NOTE_LENGTHS entry, not the raw time. Half a second at tempo 120 is
// 0.5 * 120 / 60 * 4 = 4 steps, and end_note_take locks the nearest finite length to that.
inline constexpr std::string_view LEN_HELD = "LEN {} (held time)";

// ---- SONG and SONG EDIT
inline constexpr std::string_view SONG_SELECT =
    "SONG: press a trig key (1-16) to select a song. Red = the active song, white = a song with rows";
inline constexpr std::string_view ROW_LOOPS = "SONG: the row loops (SONG + LEFT again to continue the song)";
inline constexpr std::string_view SONG_PLAYS_ON = "SONG: normal song play";
// Two digits is the least width, not a limit: row 7 reads 07 and row 100 reads 100.
inline constexpr std::string_view ROW_NEXT = "SONG: row {:02} plays next";
inline constexpr std::string_view PLAYHEAD_ON = "SONG: playhead on row {:02}";
inline constexpr std::string_view ROW_MUTE_ON =
    "ROW MUTE: trig keys mute and unmute the tracks of the row. YES or NO = done";
inline constexpr std::string_view ROW_COPIED = "ROW {:02} copied";
inline constexpr std::string_view ROW_REFRESHED = "ROW {:02}: the pattern's length, tempo and mutes";
inline constexpr std::string_view NO_ROW_COPIED = "No row copied: FUNC + REC copies the selected row";
inline constexpr std::string_view ROW_PASTED = "ROW {:02} pasted";

}  // namespace quill::key_msg
