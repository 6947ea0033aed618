// MIDI input in the frame: sample dumps and SysEx dumps are stored, the clock
// sets the tempo, transport messages drive the engine, program changes select
// patterns, notes play tracks and controllers change parameters.
#include <algorithm>
#include <chrono>
#include <cmath>

#include <fmt/format.h>

#include "audio/midi/midi_sysex_dump.hpp"
#include "engine/packed_midi.hpp"
#include "midimap/apply_control.hpp"
#include "midimap/cc_lookup.hpp"
#include "midimap/cc_map.hpp"
#include "midimap/cc_scale.hpp"
#include "midimap/nrpn.hpp"
#include "model/folders.hpp"
#include "model/labels.hpp"
#include "model/library_files.hpp"
#include "model/library_slots.hpp"
#include "model/project_files.hpp"
#include "model/project_slots.hpp"
#include "params/fx_defs.hpp"
#include "params/tempo_range.hpp"
#include "sds/sds_messages.hpp"
#include "ui/app/app.hpp"
#include "util/out_of_memory.hpp"

namespace quill {

namespace {

// handle_short_midi puts one of these four in the last field of SetPerformValue to tell which
// controller the value came from, so they must stay distinct.
constexpr std::uint64_t PERFORM_AFTERTOUCH = 2;
constexpr std::uint64_t PERFORM_PITCH_BEND = 3;
constexpr std::uint64_t PERFORM_MOD_WHEEL = 4;
constexpr std::uint64_t PERFORM_BREATH = 5;

// A message with the program's dump header that does not decode: a byte was
// lost or slipped in on the way.
constexpr const char* DUMP_DAMAGED = "SYSEX RECEIVE: a dump arrived damaged and was dropped";

}  // namespace

// Empties the receiver on every call, so messages are taken in the order they arrived and none is
// left for the next frame. Without ports or a receiver there is nothing to do.
void App::handle_midi_input() {
    if (!midi_ports || !midi_ports->receiver) return;
    while (auto message = midi_ports->receiver->try_recv()) handle_midi_message(std::move(*message));
}

namespace {

constexpr std::uint8_t CC_MOD_WHEEL = 1;
constexpr std::uint8_t CC_BREATH = 2;

// Whether a message edits the project or moves the screen, and so waits
// with the panel's input while a file operation is in flight. Sample dumps
// (their packets want an answer at once), transport, notes that only play
// and the performance controls act at once.
bool edits_the_project(const App& app, const IncomingMidi& message) {
    if (message.sysex_fault != SysexFault::None) return true;  // its message, in order
    if (message.bytes.empty()) return false;
    const std::uint8_t status = message.bytes[0];
    // Sample dumps and other SysEx share this first byte, so the second one decides:
    // SDS_NON_REAL_TIME goes through at once, while anything else, also a message of a single
    // byte, waits.
    if (status == SDS_START) return message.bytes.size() < 2 || message.bytes[1] != SDS_NON_REAL_TIME;
    if (status == MIDI_CLOCK) return true;  // the clock sets the tempo
    if (status >= 0xF0) return false;
    const std::uint8_t data1 = message.bytes.size() > 1 ? message.bytes[1] : 0;
    // The mask drops the channel, so 0x93 counts as 0x90. Notes wait only during live recording,
    // because handle_short_midi then also records a trig for a note on.
    switch (status & 0xF0) {
    case 0xC0: return true;
    case 0xB0: return data1 != CC_MOD_WHEEL && data1 != CC_BREATH;
    case 0x80:
    case 0x90: return app.live_recording;
    default: return false;
    }
}

}  // namespace

// The message sits behind a shared pointer because std::function needs a callable that can be
// copied, and a copy should not duplicate a long dump. When wait_in_order declines, the message is
// taken back out and handled at once. The waiting callback calls handle_midi_message_now directly,
// so it is not put in the queue a second time.
void App::handle_midi_message(IncomingMidi message) {
    if (edits_the_project(*this, message)) {
        auto kept = std::make_shared<IncomingMidi>(std::move(message));
        std::function<void(App&)> later = [kept](App& app) { app.handle_midi_message_now(std::move(*kept)); };
        if (wait_in_order(later)) return;
        message = std::move(*kept);
    }
    handle_midi_message_now(std::move(message));
}

void App::handle_midi_message_now(IncomingMidi message) {
    // A dump that arrived broken is said so, not lost in silence.
    switch (message.sysex_fault) {
    case SysexFault::None: break;
    case SysexFault::Cut:
        set_status_message("SYSEX RECEIVE: a SysEx message broke off before its end and was dropped");
        return;
    case SysexFault::TooLong:
        set_status_message("SYSEX RECEIVE: a SysEx message too long to receive was dropped");
        return;
    }
    // Both branches below rely on this test: the first byte is read here and again in
    // handle_short_midi without another check of the size.
    if (message.bytes.empty()) return;
    if (message.bytes[0] == MIDI_SYSEX) {
        // A dump too large for the memory left is that dump's failure only.
        if (ran_out_of_memory([&] { handle_sysex(std::move(message.bytes)); })) set_status_message("SYSEX RECEIVE: out of memory");
    } else {
        handle_short_midi(message.bytes, message.time);
    }
}

// ---------------------------------------------------------------- SysEx

// A project dump, as large as a project file, is decoded, read and stored in
// the first free slot beside the interface.
void App::receive_project_dump(std::vector<std::uint8_t> message) {
    // The job owns the bytes and the slot paths, which are fetched while the closure is built, so
    // it reads nothing from the App while it runs. What it has to tell goes back as a FileFinish.
    start_file_work([bytes = std::move(message),
                     paths = project_slot_paths()]() -> FileFinish {
        FileFinish finish;
        // The returns inside leave only this inner lambda. Each way out has set finish first, and
        // running out of memory replaces it with its own text.
        if (ran_out_of_memory([&] {
                const std::optional<SysexDump> dump = parse_sysex_dump(bytes);
                if (!dump) {
                    finish = status_finish(DUMP_DAMAGED);
                    return;
                }
                Result<Project> read = Project::from_json(dump->text);
                if (!read) {
                    finish = status_finish(fmt::format("SYSEX RECEIVE: bad project ({})", read.error()));
                    return;
                }
                read->normalize();
                // A slot is free only when nothing is there: a file that does
                // not read is never written over.
                std::optional<std::size_t> slot;
                // The loop ends at the first absent file. Slots count from 0 here and from 1 in
                // the message, so slot 0 is shown as 001.
                for (std::size_t s = 0; s < paths.size() && !slot; ++s)
                    if (project_file_is_absent(paths[s])) slot = s;
                if (!slot) {
                    finish = status_finish("SYSEX RECEIVE: no free project slot");
                    return;
                }
                const Status saved = save_project_file(paths[*slot], *read);
                if (saved)
                    finish = status_finish(fmt::format(
                        "SYSEX RECEIVE: project stored in slot {:03} (LOAD PROJECT to open it)", *slot + 1));
                else finish = status_finish(fmt::format("SYSEX RECEIVE: {}", saved.error()));
            }))
            finish = status_finish("SYSEX RECEIVE: out of memory");
        return finish;
    }, status_failure("SYSEX RECEIVE: "));
}

void App::handle_sysex(std::vector<std::uint8_t> message) {
    // Sample dumps get the first look at every SysEx message. The transfer's progress lives in sds
    // between calls, since a dump comes as many messages. The chosen upload folder holds until the
    // transfer finishes and is then cleared, so the next dump does not inherit it.
    SdsResult sds_result = sds_receive(sds, message, samples_browser.upload_folder, now());
    if (sds_result.is_sds) {
        if (sds_result.reply && midi_ports) midi_send(*midi_ports, *sds_result.reply);
        if (sds_result.text) set_status_message_owned(std::move(*sds_result.text));
        if (sds_result.finished) samples_browser.upload_folder.reset();
        if (sds_result.saved) samples_browser.refresh();
        return;
    }

    // Only the type is looked at here, before the full parse below, so that the costly decoding of
    // a project happens in the file work and not in this frame.
    if (sysex_dump_type(message) == static_cast<std::uint8_t>(SysexDumpType::Project)) {
        receive_project_dump(std::move(message));
        return;
    }
    const std::optional<SysexDump> dump = parse_sysex_dump(message);
    if (!dump) {
        // Another maker's SysEx is not ours to judge.
        if (has_sysex_dump_header(message)) set_status_message(DUMP_DAMAGED);
        return;
    }
    switch (static_cast<SysexDumpType>(dump->type)) {
    case SysexDumpType::Project:
        return;  // taken above
    case SysexDumpType::Pattern: {
        // A pattern overwrites the slot it goes to, so it is taken only while the receive screen
        // has named a target with kind 0. A preset needs no such target, because it goes to a free
        // slot.
        if (!sysex_listen || sysex_listen->kind != 0) {
            set_status_message("A pattern came in by SysEx: open SYSEX RECEIVE > PATTERN to store it");
            return;
        }
        Result<Pattern> read = Pattern::from_json(dump->text);
        if (!read) {
            set_status_message_owned(fmt::format("SYSEX RECEIVE: bad pattern ({})", read.error()));
            return;
        }
        for (Track& t : read->tracks) t.fit_lists();
        const std::uint64_t target = std::min<std::uint64_t>(sysex_listen->index, PATTERN_COUNT - 1);
        // The order matters when the target is the current pattern: storing the working pattern
        // after the dump was set would write over the dump. Loading it again then brings the dump
        // into the working copy, which would otherwise still hold the old pattern.
        project.store_pattern();
        project.patterns.set(target, std::move(*read));
        if (target == project.current) project.load_pattern(project.patterns[target]);
        // A dump with fewer tracks or fx values than a pattern has is made whole.
        project.normalize();
        dirty = true;
        // One request takes one pattern. The error returns above leave the request standing, so
        // the sender can try again.
        sysex_listen.reset();
        set_status_message_owned(fmt::format("SYSEX RECEIVE: pattern stored in {}", pattern_label(target)));
        return;
    }
    case SysexDumpType::Preset: {
        Result<Preset> read = preset_from_json(dump->text);
        if (!read) {
            set_status_message_owned(fmt::format("SYSEX RECEIVE: bad preset ({})", read.error()));
            return;
        }
        const std::filesystem::path folder = presets_dir();
        const std::vector<std::size_t> used = list_library_slots(folder, PRESET_SLOTS_PER_BANK);
        std::size_t first = 0;
        std::size_t end = LIBRARY_BANK_COUNT * PRESET_SLOTS_PER_BANK;
        // The bank in index counts from 1: bank 1 starts at slot 0 and bank 2 at
        // PRESET_SLOTS_PER_BANK. With index 0, a number past the last bank or no preset request,
        // all banks are searched. The request is not cleared after a preset, so several sent in a
        // row fill the free slots of the same bank.
        if (sysex_listen && sysex_listen->kind == 1 && sysex_listen->index >= 1 &&
            sysex_listen->index <= LIBRARY_BANK_COUNT) {
            first = (sysex_listen->index - 1) * PRESET_SLOTS_PER_BANK;
            end = first + PRESET_SLOTS_PER_BANK;
        }
        std::optional<std::size_t> slot;
        // The binary search needs the used slots in ascending order.
        for (std::size_t s = first; s < end && !slot; ++s)
            if (!std::binary_search(used.begin(), used.end(), s)) slot = s;
        if (!slot) {
            set_status_message("SYSEX RECEIVE: no free preset slot");
            return;
        }
        const Preset preset = read->upgraded();
        const Status saved = save_preset(folder, *slot, preset);
        if (saved) {
            set_status_message_owned(
                fmt::format("SYSEX RECEIVE: preset {} stored in {}", preset.name, preset_slot_label(*slot)));
        } else {
            set_status_message_owned(fmt::format("SYSEX RECEIVE: {}", saved.error()));
        }
        return;
    }
    }
}

// ---------------------------------------------------------------- short messages

namespace {

// Sets fx value `fx` of the working pattern from a 7-bit value; false when
// its row has no definition.
bool set_fx_from_midi(Project& project, std::size_t fx, std::uint8_t value) {
    const SendRow row = fx_row(fx);
    // The row is tested before its range is read, and fx against the length of the list before it
    // is written.
    if (!row || !row->name || fx >= project.fx.size()) return false;
    project.fx[fx] = scale_cc_value(row->min, row->max, value);
    return true;
}

}  // namespace

// The message must not be empty. Missing data bytes read as 0, so a note on cut short before its
// velocity acts as a note off.
void App::handle_short_midi(std::span<const std::uint8_t> message, SteadyTime time) {
    const Settings& s = settings();
    const std::uint8_t status = message[0];
    const std::uint8_t d1 = message.size() > 1 ? message[1] : 0;
    const std::uint8_t d2 = message.size() > 2 ? message[2] : 0;

    if (status >= 0xF0) {
        switch (status) {
        case 0xF8: {
            if (!s.clock_recv) return;
            // The stamps form a sliding window: once it is full, each new clock pushes out the
            // oldest, and no tempo is set before that. The time from the oldest to the newest
            // counts as one beat, so 0.5 s gives 60 / 0.5 = 120 bpm.
            if (clock_stamps.size() == CLOCK_STAMP_COUNT) clock_stamps.erase(clock_stamps.begin());
            clock_stamps.push_back(time);
            if (clock_stamps.size() != CLOCK_STAMP_COUNT) return;
            const double beat = std::chrono::duration<double>(clock_stamps.back() - clock_stamps.front()).count();
            // Clocks stamped with the same time would give a division by zero.
            if (!(beat > 0.0)) return;
            const double bpm = std::clamp(60.0 / beat, double{MIN_TEMPO}, double{MAX_TEMPO});
            const bool pattern_tempo = project.ptn_tempo;
            const float compared = pattern_tempo && project.pbpm ? *project.pbpm : project.bpm;
            // Half the rounding step of 0.1 is ignored, so jitter in the clock does not mark the
            // pattern as changed on every message. Against 120.0, a measured 120.03 is dropped,
            // while 120.07 is rounded to 120.1 and stored.
            if (std::fabs(bpm - double{compared}) < 0.05) return;
            const float tempo = std::clamp(static_cast<float>(std::round(bpm * 10.0) / 10.0), MIN_TEMPO, MAX_TEMPO);
            if (pattern_tempo) project.pbpm = tempo;
            else project.bpm = tempo;
            dirty = true;
            return;
        }
        case 0xFA:
            if (!s.transport_recv) return;
            // StartOrPause would pause an engine that is playing, so a start message stops it
            // first. Continue, below, sends the command only when the engine is not playing, for
            // the same reason.
            if (engine_playing()) send_command(cmd::StopPlayback{});
            send_command(cmd::StartOrPause{});
            return;
        case 0xFB:
            if (s.transport_recv && !engine_playing()) send_command(cmd::StartOrPause{});
            return;
        case 0xFC:
            if (s.transport_recv) send_command(cmd::StopPlayback{});
            return;
        default:
            return;
        }
    }
    if (status < 0x80) return;  // a data byte without a status

    // Channels count from 1, as in the settings: 0x90 is channel 1 and 0x9F channel 16. nrpn_state
    // is indexed from 0, hence the channel - 1 there.
    const int channel = (status & 0x0F) + 1;
    const std::uint8_t kind = status & 0xF0;
    const auto tracks = midi_channel_tracks(s, track, channel);
    const auto machine_of = [&](std::uint8_t t) { return project.tracks[t].machine; };

    switch (kind) {
    case 0xC0: {
        // A program channel of 0 falls back to the auto channel.
        const int program_channel = s.prg_in_ch != 0 ? s.prg_in_ch : s.auto_ch;
        if (s.prg_recv && channel == program_channel) select_pattern(d1);
        return;
    }
    case 0xB0: {
        // Controllers 99 and 98 choose a parameter number and controller 6 sets its value. The
        // number is kept for each channel, so repeated values keep moving the same parameter. It
        // is noted even while recv_cc is off.
        NrpnNumber& nrpn = nrpn_state[channel - 1];
        if (d1 == 99) {
            nrpn.msb = d2;
            return;
        }
        if (d1 == 98) {
            nrpn.lsb = d2;
            return;
        }
        // The fine half of the value is not used, as values have 7 bits here. Returning keeps it
        // from being looked up as an ordinary controller.
        if (d1 == 38) return;
        if (d1 == 6) {
            if (!s.recv_cc) return;
            // On the fx channel this number belongs to the effects even if its low part matches no
            // row, so it never reaches the tracks. Other numbers on that channel go on to them.
            if (nrpn.msb == FX_NRPN_MSB && channel == s.fx_ch) {
                if (const auto row = fx_midi_row_of_lsb(nrpn.lsb); row && set_fx_from_midi(project, row->fx, d2))
                    dirty = true;
                return;
            }
            for (const std::uint8_t t : tracks)
                if (const auto target = nrpn_to_target(nrpn.msb, nrpn.lsb, machine_of(t)))
                    if (apply_midi_control(project, t, *target, d2)) dirty = true;
            return;
        }
        // The effects come first on their channel. A controller without an fx row falls through to
        // the tracks.
        if (channel == s.fx_ch && s.recv_cc) {
            if (const auto row = fx_midi_row_of_cc(d1)) {
                if (set_fx_from_midi(project, row->fx, d2)) dirty = true;
                return;
            }
        }
        for (const std::uint8_t t : tracks) {
            // The mod wheel and breath are performance controls, so they act even with recv_cc off
            // and do not mark the project as changed. The values 0 to 127 become 0.0 to 1.0.
            if (d1 == 1) {
                send_command(cmd::SetPerformValue{static_cast<float>(d2) / 127.0f, t, PERFORM_MOD_WHEEL});
            } else if (d1 == 2) {
                send_command(cmd::SetPerformValue{static_cast<float>(d2) / 127.0f, t, PERFORM_BREATH});
            } else if (s.recv_cc) {
                if (const auto target = cc_to_param(d1, machine_of(t)))
                    if (apply_midi_control(project, t, *target, d2)) dirty = true;
            }
        }
        return;
    }
    case 0x90:
        if (d2 > 0) {
            if (!s.recv_notes) return;
            for (const std::uint8_t t : tracks) {
                // Tracks with the Midi machine take no incoming notes, and the note off below
                // skips them too.
                if (machine_of(t) == Machine::Midi) continue;
                send_command(cmd::NoteOn{d1, d2, t});
                if (live_recording) live_record_trig(t, true, d1);
            }
            return;
        }
        [[fallthrough]];  // a note on with velocity 0 ends the note
    case 0x80:
        if (!s.recv_notes) return;
        for (const std::uint8_t t : tracks)
            if (machine_of(t) != Machine::Midi) send_command(cmd::NoteOff{d1, t});
        return;
    case 0xD0:
        for (const std::uint8_t t : tracks)
            send_command(cmd::SetPerformValue{static_cast<float>(d1) / 127.0f, t, PERFORM_AFTERTOUCH});
        return;
    case 0xE0: {
        // The two data bytes make a 14-bit number with its centre at 8192. With d2 = 64 and d1 = 0
        // the bend is 0, with both at 0 it is -1, and with both at 127 it is 8191 / 8192, just
        // under 1.
        const float bend = std::clamp((static_cast<float>(d2 * 128 + d1) - 8192.0f) / 8192.0f, -1.0f, 1.0f);
        for (const std::uint8_t t : tracks) send_command(cmd::SetPerformValue{bend, t, PERFORM_PITCH_BEND});
        return;
    }
    default:  // polyphonic pressure
        return;
    }
}

}  // namespace quill
