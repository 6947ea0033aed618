// MIDI out of the engine: clock, the MIDI machine's controller values and its
// note-off queue. Every message goes into the MIDI ring; a full or absent
// ring drops it without notice.
#include <array>

#include "engine/engine.hpp"
#include "params/param_defs.hpp"
#include "util/num.hpp"

namespace quill {

namespace {

// The 23 controller slots of a MIDI-machine track: BANK, SBNK, PROG, PB, AT,
// MW, BC, then VAL1..VAL16.
constexpr std::size_t FIRST_VAL_SLOT = 7;
// SLOT_PARAMS finds a parameter id by adding the slot number to BANK, so the ids from BANK to BC
// must run without a gap. The check also makes the sixteen VAL slots fill the rest of the table
// exactly.
static_assert(pid::BC - pid::BANK + 1 == FIRST_VAL_SLOT && FIRST_VAL_SLOT + 16 == MIDI_CONTROLLER_SLOTS);
constexpr std::array<std::size_t, MIDI_CONTROLLER_SLOTS> SLOT_PARAMS = [] {
    std::array<std::size_t, MIDI_CONTROLLER_SLOTS> ids{};
    for (std::size_t slot = 0; slot < MIDI_CONTROLLER_SLOTS; ++slot)
        ids[slot] = slot < FIRST_VAL_SLOT ? pid::BANK + slot : pid::VAL1 + (slot - FIRST_VAL_SLOT);
    return ids;
}();
constexpr std::size_t SLOT_PROG = 2;
constexpr std::size_t SLOT_PB = 3;
constexpr std::size_t SLOT_AT = 4;

}  // namespace

void Engine::midi_clock() noexcept {
    if (!running || !(load(shared->midi_send_flags) & SEND_MIDI_CLOCK)) {
        // Dropping the partial count means the first clock after a restart comes one full tick
        // later, not at a leftover fraction.
        midi_clock_acc = 0.0;
        return;
    }
    midi_clock_acc += double(BLOCK_FRAMES);
    // MIDI clock runs at 24 ticks per quarter note. At 48000 frames per second and 120 BPM a tick
    // is 60 * 48000 / 120 / 24 = 1000 frames.
    const double tick = 60.0 * double(rate) / double(tempo()) / 24.0;
    // Written as a negation so that NaN leaves here too; a tick of 0 would keep the loop below
    // from ending.
    if (!(tick > 0.0)) return;
    // What remains after the last tick stays in the accumulator, so rounding to whole blocks never
    // adds up to drift. A block longer than a tick sends several clocks.
    while (midi_clock_acc >= tick) {
        midi_clock_acc -= tick;
        send_midi(PackedMidi::one(MIDI_CLOCK));
    }
}

void Engine::midi_machine_output(std::size_t track, bool force) noexcept {
    const std::int32_t ch = param_int(track, pid::CHAN, 0, 16);
    if (ch == 0) return;
    const auto status_ch = static_cast<std::uint8_t>(ch - 1);
    TrackVoice& v = *voices[track];

    std::array<PackedMidi, MIDI_CONTROLLER_SLOTS> out{};
    std::size_t count = 0;
    for (std::size_t slot = 0; slot < MIDI_CONTROLLER_SLOTS; ++slot) {
        const std::size_t p = SLOT_PARAMS[slot];
        const ParamDef& def = PARAM_DEFS[p];
        const std::int32_t value = param_int(track, p, def.min, def.max);
        if (value <= def.min) continue;  // off
        // Bank and program go out only with a forced call, as trigger_voice makes before its
        // notes. The test stands before the comparison with midi_sent, so a change seen in between
        // is still unsent when the next note comes.
        if (slot <= SLOT_PROG && !force) continue;
        if (value == v.midi_sent[slot]) continue;
        v.midi_sent[slot] = static_cast<std::int16_t>(value);
        const auto data = static_cast<std::uint8_t>(clamp_int(value, 0, 127));
        switch (slot) {
            case 0: out[count++] = PackedMidi::three(0xB0 | status_ch, 0, data); break;
            case 1: out[count++] = PackedMidi::three(0xB0 | status_ch, 32, data); break;
            case SLOT_PROG: out[count++] = PackedMidi::two(0xC0 | status_ch, data); break;
            case SLOT_PB: {
                // Pitch bend has 14 bits with its centre at 8192. A value of 64 would give 16384,
                // one too many, hence the cap; a value of 1 gives 8320, sent as low part 0 and
                // high part 65.
                const std::int32_t bend = std::min(8192 + 128 * value, 16383);
                out[count++] = PackedMidi::three(0xE0 | status_ch, std::uint8_t(bend & 0x7F),
                                                 std::uint8_t((bend >> 7) & 0x7F));
                break;
            }
            case SLOT_AT: out[count++] = PackedMidi::two(0xD0 | status_ch, data); break;
            case 5: out[count++] = PackedMidi::three(0xB0 | status_ch, 1, data); break;
            case 6: out[count++] = PackedMidi::three(0xB0 | status_ch, 2, data); break;
            default: {
                // The CC number is the pattern track's SEL value: no lock, no LFO.
                const std::int32_t cc = clamp_int<std::int32_t>(
                    current->tracks[track].values[pid::SEL1 + slot - FIRST_VAL_SLOT], 0, 127);
                out[count++] = PackedMidi::three(0xB0 | status_ch, std::uint8_t(cc), data);
                break;
            }
        }
    }
    // Slot order is sending order: both bank selects precede the program change, which a receiver
    // needs to pick the program from the right bank.
    for (std::size_t i = 0; i < count; ++i) send_midi(out[i]);
}

// Counts every queued note-off down by one block and closes the gaps in place. With three entries
// of which the second expires, the third moves to index 1 and the count becomes 2; `kept` never
// passes `i`, so no unread entry is overwritten.
void Engine::midi_note_off_queue(TrackVoice& v) noexcept {
    std::size_t kept = 0;
    for (std::size_t i = 0; i < v.midi_note_off_count; ++i) {
        MidiNoteOff off = v.midi_note_offs[i];
        off.frames_left -= double(BLOCK_FRAMES);
        if (off.frames_left <= 0.0) {
            send_midi(PackedMidi::three(std::uint8_t(0x80 | (off.channel & 0x0F)), off.note, 0));
        } else {
            v.midi_note_offs[kept++] = off;
        }
    }
    v.midi_note_off_count = kept;
}

}  // namespace quill
