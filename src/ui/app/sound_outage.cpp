/*
 * Keeps, for each part of the sound, a loss reason, the system it was on and the time of its next
 * try, in arrays indexed by Part. A part counts as lost while its reason slot holds a value, even
 * an empty string. lose() fills the slots, trying() moves the next try on, and back() clears the
 * reason. The output has extra state from which the status texts are built, and while it is lost
 * it holds back the three streams.
 */
#include "ui/app/sound_outage.hpp"

#include <utility>

#include <fmt/format.h>

#include "audio/cycle_watch.hpp"
#include "util/time_limits.hpp"

namespace quill {

namespace {

constexpr SoundOutage::Part STREAMS[] = {SoundOutage::Part::Input, SoundOutage::Part::UsbOut,
                                         SoundOutage::Part::UsbIn};

bool is_stream(SoundOutage::Part part) noexcept {
    return part == SoundOutage::Part::Input || part == SoundOutage::Part::UsbOut || part == SoundOutage::Part::UsbIn;
}

}  // namespace

void SoundOutage::output_opened(std::optional<SoundSystem> system, std::string device) {
    // back() also drops the kept start, so plays_on_return() and preroll_on_return() have to be
    // read before this call.
    back(Part::Output);
    output_system_ = system;
    output_device_ = std::move(device);
}

void SoundOutage::lose_output(std::string reason, StreamLoss loss, bool playing, SteadyTime now) {
    // Has to run before lose() below marks the output as lost: only a first loss while stopped
    // clears the kept start. Lost while playing and then again while stopped, the start survives.
    // A loss while playing replaces an earlier start, so its count-in becomes 0.
    if (playing) kept_start_ = KeptStart{};
    else if (!lost(Part::Output)) kept_start_.reset();
    output_loss_ = loss;
    output_try_error_.reset();
    lose(Part::Output, std::move(reason), now, output_system_);
    // What fed the engine or took from it goes with it, and is tried as soon
    // as the output is back.
    for (const Part stream : STREAMS) {
        // An empty reason still marks the stream as lost. Its try is due at once, but
        // take_stream_due() refuses it until the output is back.
        losses_[index(stream)].emplace();
        next_try_[index(stream)] = now;
        silence_said_[index(stream)] = false;
    }
}

void SoundOutage::lose(Part part, std::string reason, SteadyTime now, std::optional<SoundSystem> system) {
    losses_[index(part)] = std::move(reason);
    systems_[index(part)] = system;
    next_try_[index(part)] = now + OUTPUT_RETRY_INTERVAL;
}

std::optional<std::string> SoundOutage::output_device() const {
    // kept_to() gives none unless the output is lost, so an open output names no device here.
    if (kept_to(Part::Output) != SoundSystem::Alsa) return std::nullopt;
    return output_device_;
}

std::optional<std::string> SoundOutage::waits_for(std::optional<SoundSystem> system) const {
    if (!system) return std::nullopt;
    if (*system == SoundSystem::Alsa) return fmt::format("the ALSA device \"{}\"", output_device_);
    return sound_server_name(*system);
}

std::optional<std::string> SoundOutage::waited_for() const { return waits_for(kept_to(Part::Output)); }

std::optional<std::string> SoundOutage::stalled_output_waits_for() const { return waits_for(output_system_); }

namespace {

bool is_server(std::optional<SoundSystem> system) {
    return system == SoundSystem::Jack || system == SoundSystem::Pulse;
}

std::string output_stopped_text(const std::string& why, const std::optional<std::string>& waited_for) {
    return fmt::format("The audio output stopped ({}). The sound comes back as soon as {} answers again", why,
                       waited_for.value_or("the audio system"));
}

}  // namespace

std::optional<std::string> SoundOutage::waiting_text() const {
    const std::optional<SoundSystem> system = kept_to(Part::Output);
    if (is_server(system) && output_loss_ == StreamLoss::Device)
        return fmt::format("waiting for an output device of {}", sound_server_name(*system));
    if (const std::optional<std::string> place = waited_for()) return "waiting for " + *place;
    return std::nullopt;
}

std::string SoundOutage::output_loss_text() const {
    const std::optional<SoundSystem> system = kept_to(Part::Output);
    if (is_server(system) && output_loss_ == StreamLoss::Device)
        return fmt::format(
            "The audio output stopped (its output device went away). The sound comes back as soon as {} has an "
            "output device again",
            sound_server_name(*system));
    // Only a lost server of a known kind gets its own wording; any other loss shows the reason
    // stored by lose_output().
    const std::string why =
        output_loss_ == StreamLoss::Server && is_server(system) ? server_went_away(*system) : reason(Part::Output);
    return output_stopped_text(why, waited_for());
}

std::string SoundOutage::output_stall_text() const {
    return output_stopped_text(STREAM_CYCLES_STOPPED, stalled_output_waits_for());
}

const std::string& SoundOutage::reason(Part part) const noexcept {
    static const std::string none;
    const auto& loss = losses_[index(part)];
    return loss ? *loss : none;
}

// The system and the next try time stay as they were; kept_to() hides the system once the part is
// no longer lost.
void SoundOutage::back(Part part) noexcept {
    losses_[index(part)].reset();
    if (part == Part::Output) {
        output_try_error_.reset();
        output_silence_.reset();
        kept_start_.reset();
    }
}

void SoundOutage::trying(Part part, SteadyTime began) noexcept { next_try_[index(part)] = began + OUTPUT_RETRY_INTERVAL; }

bool SoundOutage::take_stream_due(Part part, SteadyTime now) noexcept {
    // Output and Midi are refused here. Streams lost with the output at 10 s and an output back at
    // 25 s give true on the first call after that, then false, because back() clears the loss.
    if (!is_stream(part) || !lost(part) || lost(Part::Output) || now < next_try_[index(part)]) return false;
    back(part);
    return true;
}

void SoundOutage::output_try_failed(const Error& failure) {
    // Without a loss there is no reason to show the error beside, so it is stored only after one.
    // The silence below is recorded either way, and a failure of another kind clears it.
    if (lost(Part::Output)) output_try_error_ = failure.text;
    if (failure.not_answering || failure.no_device) output_silence_ = failure.text;
    else output_silence_.reset();
}

void SoundOutage::keep_start(std::uint64_t preroll, std::string promise) {
    kept_start_ = KeptStart{preroll, std::move(promise)};
}

std::optional<std::string> SoundOutage::drop_start() {
    // The exchange leaves no start behind, so a second call returns none. A start kept by a loss
    // while playing has no promise and also returns none, though it is cancelled.
    std::optional<KeptStart> dropped = std::exchange(kept_start_, std::nullopt);
    return dropped ? std::move(dropped->promise) : std::nullopt;
}

}  // namespace quill
