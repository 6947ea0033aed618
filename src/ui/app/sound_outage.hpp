// What the program waits for from the sound system, in one place: the main
// output that did not open or stopped, the audio input and the USB streams
// that stopped, and the MIDI ports the settings name that are missing (not
// opened, or gone with their server, their client or their peer's port).
// For each: why it was lost, on which system, and when it is tried next; for
// the output also the last try's error and what the transport does once it
// is back. A try of the MIDI ports opens only those that are missing.
//
// An output that stopped is tried again on the system it was on, and on no
// other (on ALSA, on the same device): a sound server restarted to change
// its buffer size gets the program back, where another system that answers
// meanwhile would keep it for good. The streams open on the same audio host
// after it; missing MIDI ports are tried on the system they were looked for
// on alone. An output that never opened is tried on any system, in the
// start-up's order.
//
// One rule times every try: a part that stopped is tried again one
// OUTPUT_RETRY_INTERVAL after it stopped, then one interval after each try
// began (a try that took longer, an audio system that answered late, is
// followed at once), until it is back. The output is tried by the same rule
// when it never opened. The streams need the output: they are tried only
// while it is open (those that stopped with it as soon as it is back), and
// once each; one whose try fails stays closed until its setting changes. A
// try that the audio system did not answer in time, or whose sound server
// could not be reached, failed nothing: that stream is tried again by the
// same rule until it opens or fails otherwise, and why it waits is said once.
//
// The App keeps one (App::outage). The transport keys tell it what the
// transport is to do when an output opens, after a loss or for the first
// time; the frame asks it which part is due.
// Thread: UI
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>

#include "audio/sound_system.hpp"
#include "engine/audio_stream.hpp"
#include "ui/app/platform.hpp"
#include "util/result.hpp"

namespace quill {

class SoundOutage {
public:
    enum class Part : std::uint8_t { Output, Input, UsbOut, UsbIn, Midi };

    // The output opened on `system` (none: the host cannot tell), on the
    // device named `device`: it is back, and after a loss it is tried there.
    void output_opened(std::optional<SoundSystem> system, std::string device);
    // The output stopped on its own with `reason` at `now`, `playing` or
    // not, having lost what `loss` says (its sound server, its device): the
    // streams stop with it (they are tried once it is back). Lost twice
    // before it came back, it plays again when it played at either.
    void lose_output(std::string reason, StreamLoss loss, bool playing, SteadyTime now);
    // Another part stopped on its own with `reason` at `now`, on `system`
    // when the layer tells (the MIDI ports).
    void lose(Part part, std::string reason, SteadyTime now, std::optional<SoundSystem> system = std::nullopt);
    bool lost(Part part) const noexcept { return losses_[index(part)].has_value(); }
    // Why the part stopped, as the device layer said; empty when it did not.
    const std::string& reason(Part part) const noexcept;
    // The part is back (or no longer wanted): nothing is waited for from it.
    void back(Part part) noexcept;

    // ---- where each part is tried: none, any system
    std::optional<SoundSystem> kept_to(Part part) const noexcept {
        return lost(part) ? systems_[index(part)] : std::nullopt;
    }
    // The output device to look for by name: the ALSA device the lost output
    // was on; none: the system's default output.
    std::optional<std::string> output_device() const;
    // What the lost output waits for ("the JACK server", "the PulseAudio
    // server", "the ALSA device \"hw:0,0\""); none when its system is not known.
    std::optional<std::string> waited_for() const;
    // What the toolbar says while the lost output is waited for: "waiting
    // for the JACK server", or for an output device of a server that ended
    // the output when its device went away ("waiting for an output device
    // of the PulseAudio server"); none when its system is not known.
    std::optional<std::string> waiting_text() const;
    // What the status bar says when the output stops: why, and what the
    // sound waits for. An output that lost the server of a known system says
    // that the server went away, one that lost its device on a server that
    // its device went away; the device layer's words for it are the reason,
    // under the pointer.
    std::string output_loss_text() const;
    // The open output's cycles stalled (its server paused): what its sound
    // waits for, in waited_for()'s words (none when its system is not
    // known), and what the status bar says, in the words of a loss. The
    // output is kept: nothing is tried.
    std::optional<std::string> stalled_output_waits_for() const;
    std::string output_stall_text() const;

    // ---- when each part is tried
    // Whether the output (open or not, lost or never opened) is to be tried
    // now; one try runs at a time, so the caller asks only while none runs.
    bool output_due(SteadyTime now) const noexcept { return now >= next_try_[index(Part::Output)]; }
    // A try of the part begins at `began`: the next one is due an interval later.
    void trying(Part part, SteadyTime began) noexcept;
    // A stream that stopped and is due now, while the output plays: true
    // once, and the stream counts as back (its try is the caller's).
    bool take_stream_due(Part part, SteadyTime now) noexcept;
    // A stream's try that began at `began` got no answer from the audio
    // system, or reached no sound server, which `why` says: it is tried
    // again by the rule above.
    void stream_unanswered(Part part, std::string why, SteadyTime began) { lose(part, std::move(why), began); }
    // Whether the audio system's silence to a stream's tries is to be said:
    // true once, until a try of that stream is answered.
    bool say_unanswered(Part part) noexcept { return !std::exchange(silence_said_[index(part)], true); }
    // A try of the stream was answered (it opened or failed for good), or
    // another device is asked for: nothing is waited for from it, and its
    // next silence is said.
    void stream_answered(Part part) noexcept {
        back(part);
        silence_said_[index(part)] = false;
    }
    // Whether the lost MIDI ports are to be tried now.
    bool midi_due(SteadyTime now) const noexcept {
        return lost(Part::Midi) && now >= next_try_[index(Part::Midi)];
    }

    // ---- the output's tries
    // A try failed with `failure`: after a loss the toolbar shows its words
    // with the reason of the loss. One that the audio system or its server
    // did not answer, or whose server answered without an output device,
    // says why there is no output (output_silence(), below).
    void output_try_failed(const Error& failure);
    const std::optional<std::string>& output_try_error() const noexcept { return output_try_error_; }
    // The try that runs has gone unanswered for longer than the start may
    // take, which `words` say: the output's silence too.
    void output_try_late(std::string words) { output_silence_ = std::move(words); }
    // Why no output is open while the audio system or its server does not
    // answer, or its server has no output device: the words of the last try
    // that it did not answer or that its server answered so; none when that
    // try failed otherwise (no server, a device refused), or an output opened
    // since.
    const std::optional<std::string>& output_silence() const noexcept { return output_silence_; }

    // ---- what the transport does when the output is back
    // PLAY while no output is open, lost or never opened yet: the next output
    // plays, after `preroll` bars of count-in (LIVE RECORDING's; 0: none).
    // `promise` is what the status bar said of it.
    void keep_start(std::uint64_t preroll, std::string promise);
    // STOP, PLAY again, or anything else that stops the transport while no
    // output is open: the next output stays stopped. Returns the promise of
    // the start it cancelled; none when no start was kept or nothing was
    // said of it.
    std::optional<std::string> drop_start();
    // Whether the output that opens now is to play, and its count-in bars.
    bool plays_on_return() const noexcept { return kept_start_.has_value(); }
    std::uint64_t preroll_on_return() const noexcept { return kept_start_ ? kept_start_->preroll : 0; }

private:
    static constexpr std::size_t PART_COUNT = 5;
    std::optional<std::string> waits_for(std::optional<SoundSystem> system) const;
    static constexpr std::size_t index(Part part) noexcept { return static_cast<std::size_t>(part); }

    std::array<std::optional<std::string>, PART_COUNT> losses_{};  // why each part stopped
    std::array<std::optional<SoundSystem>, PART_COUNT> systems_{};  // where
    std::optional<SoundSystem> output_system_;                      // where the last output opened
    std::string output_device_;
    StreamLoss output_loss_ = StreamLoss::Stream;
    std::array<SteadyTime, PART_COUNT> next_try_{};                // the output: at once at first
    std::optional<std::string> output_try_error_;
    std::optional<std::string> output_silence_;
    std::array<bool, PART_COUNT> silence_said_{};                  // of the streams' tries
    // The start the next output makes, with the status bar's promise of it;
    // none: it stays stopped.
    struct KeptStart {
        std::uint64_t preroll = 0;
        std::optional<std::string> promise;
    };
    std::optional<KeptStart> kept_start_;
};

}  // namespace quill
