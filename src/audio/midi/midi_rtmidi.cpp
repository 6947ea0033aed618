#include "audio/midi/midi_rtmidi.hpp"

#include "audio/midi/midi_jack.hpp"

#include <RtMidi.h>

#include <algorithm>
#include <mutex>
#include <utility>

#include <unistd.h>

namespace quill {

namespace {


// RtMidi reports problems through this callback (it would otherwise throw or
// print them); the last text is kept for the caller.
struct ErrorSink {
    std::mutex mutex;
    std::string text;
    bool any = false;

    void clear() {
        std::lock_guard lock(mutex);
        text.clear();
        any = false;
    }
    std::optional<std::string> take() {
        std::lock_guard lock(mutex);
        if (!any) return std::nullopt;
        any = false;
        return std::exchange(text, {});
    }
};

void record_error(RtMidiError::Type, const std::string& text, void* user) {
    auto* sink = static_cast<ErrorSink*>(user);
    std::lock_guard lock(sink->mutex);
    sink->text = text;
    sink->any = true;
}

// Builds an RtMidi object on `api` with its errors going to `sink`, or the
// error that prevented it.
template <class Midi>
Result<std::unique_ptr<Midi>> make_midi(RtMidi::Api api, ErrorSink& sink) {
    try {
        auto midi = std::make_unique<Midi>(api, MIDI_CLIENT_NAME);
        midi->setErrorCallback(record_error, &sink);
        return midi;
    } catch (const RtMidiError& e) {
        return Error{e.getMessage()};
    } catch (const std::exception& e) {
        return Error{e.what()};
    }
}

bool compiled(RtMidi::Api api) {
    std::vector<RtMidi::Api> apis;
    RtMidi::getCompiledApi(apis);
    return std::find(apis.begin(), apis.end(), api) != apis.end();
}

template <class Midi>
std::vector<std::optional<std::string>> list_ports(RtMidi::Api api) {
    ErrorSink sink;
    auto midi = make_midi<Midi>(api, sink);
    std::vector<std::optional<std::string>> ports;
    if (!midi) return ports;
    const unsigned count = (*midi)->getPortCount();
    for (unsigned i = 0; i < count; ++i) {
        sink.clear();
        std::string name = (*midi)->getPortName(i);
        if (sink.take() || name.empty()) ports.emplace_back();
        else ports.emplace_back(std::move(name));
    }
    return ports;
}

class RtOutConnection final : public MidiOutConnection {
public:
    static Result<std::unique_ptr<MidiOutConnection>> open(RtMidi::Api api, std::size_t index) {
        auto connection = std::unique_ptr<RtOutConnection>(new RtOutConnection());
        auto midi = make_midi<RtMidiOut>(api, connection->errors_);
        if (!midi) return Error{midi.error()};
        connection->midi_ = std::move(*midi);
        connection->errors_.clear();
        connection->midi_->openPort(static_cast<unsigned>(index), MIDI_OUT_PORT_NAME);
        if (auto error = connection->errors_.take()) return Error{std::move(*error)};
        if (!connection->midi_->isPortOpen()) return Error{"the port did not open"};
        return std::unique_ptr<MidiOutConnection>(std::move(connection));
    }

    ~RtOutConnection() override {
        if (midi_) midi_->closePort();
    }

    Status send(std::span<const std::uint8_t> bytes) override {
        if (bytes.empty()) return {};
        if (auto error = send_now(bytes)) return Error{std::move(*error)};
        return {};
    }

    void reset() override {
        // All Notes Off on every channel.
        for (std::uint8_t channel = 0; channel < 16; ++channel) {
            const std::uint8_t off[3] = {static_cast<std::uint8_t>(0xB0 | channel), 123, 0};
            (void)send_now(off);
        }
    }

private:
    RtOutConnection() = default;

    // The service's error text for this message, if it gave one.
    std::optional<std::string> send_now(std::span<const std::uint8_t> bytes) {
        errors_.clear();
        try {
            midi_->sendMessage(bytes.data(), bytes.size());
        } catch (const RtMidiError& e) {
            return e.getMessage();
        } catch (const std::exception& e) {
            return std::string(e.what());
        }
        return errors_.take();
    }

    ErrorSink errors_;
    std::unique_ptr<RtMidiOut> midi_;
};

class RtInConnection final : public MidiInConnection {
public:
    static Result<std::unique_ptr<MidiInConnection>> connect(RtMidi::Api api, std::size_t index,
                                                            MidiInHandler handler) {
        auto connection = std::unique_ptr<RtInConnection>(new RtInConnection(std::move(handler)));
        auto midi = make_midi<RtMidiIn>(api, connection->errors_);
        if (!midi) return Error{midi.error()};
        connection->midi_ = std::move(*midi);
        connection->errors_.clear();
        connection->midi_->ignoreTypes(false, false, false);
        connection->midi_->setCallback(deliver, connection.get());
        connection->midi_->openPort(static_cast<unsigned>(index), MIDI_IN_PORT_NAME);
        if (auto error = connection->errors_.take()) return Error{std::move(*error)};
        if (!connection->midi_->isPortOpen()) return Error{"the port did not open"};
        return std::unique_ptr<MidiInConnection>(std::move(connection));
    }

    ~RtInConnection() override {
        // Closing stops the service's thread from calling deliver before the
        // handler goes away with this object.
        if (midi_) {
            midi_->closePort();
            midi_->cancelCallback();
            midi_.reset();
        }
    }

private:
    explicit RtInConnection(MidiInHandler handler) : handler_(std::move(handler)) {}

    static void deliver(double stamp, std::vector<unsigned char>* message, void* user) {
        auto* self = static_cast<RtInConnection*>(user);
        if (message) self->handler_(stamp, std::span<const std::uint8_t>(*message), 0);
        else self->handler_(stamp, {}, 0);
    }

    MidiInHandler handler_;
    ErrorSink errors_;
    std::unique_ptr<RtMidiIn> midi_;
};

// The ALSA sequencer's device node: without it RtMidi can only fail there,
// and says so on standard error, which a program waiting for its sound server
// to come back would repeat at every try.
bool alsa_sequencer_present() { return ::access("/dev/snd/seq", F_OK) == 0; }

constexpr const char* NO_MIDI_SYSTEM = "no MIDI system is available";

class RtMidiLayer final : public MidiPortLayer {
public:
    std::vector<std::optional<std::string>> input_ports() override {
        choose_service();
        if (api_ == RtMidi::UNIX_JACK) inputs_ = jack_.sources();
        else if (api_ == RtMidi::LINUX_ALSA) inputs_ = list_ports<RtMidiIn>(api_);
        else inputs_.clear();
        return inputs_;
    }

    std::vector<std::optional<std::string>> output_ports() override {
        choose_service();
        if (api_ == RtMidi::UNIX_JACK) outputs_ = jack_.destinations();
        else if (api_ == RtMidi::LINUX_ALSA) outputs_ = list_ports<RtMidiOut>(api_);
        else outputs_.clear();
        return outputs_;
    }

    // On JACK the program's own client carries the bytes as they are (see
    // midi_jack.hpp); RtMidi serves the ALSA sequencer.
    Result<std::unique_ptr<MidiOutConnection>> open_output(std::size_t index) override {
        if (api_ == RtMidi::UNSPECIFIED) return Error{NO_MIDI_SYSTEM};
        if (api_ != RtMidi::UNIX_JACK) return RtOutConnection::open(api_, index);
        if (index >= outputs_.size() || !outputs_[index]) return Error{"no such port"};
        return jack_.open_output(*outputs_[index]);
    }

    Result<std::unique_ptr<MidiInConnection>> connect_input(std::size_t index,
                                                            MidiInHandler handler) override {
        if (api_ == RtMidi::UNSPECIFIED) return Error{NO_MIDI_SYSTEM};
        if (api_ != RtMidi::UNIX_JACK) return RtInConnection::connect(api_, index, std::move(handler));
        if (index >= inputs_.size() || !inputs_[index]) return Error{"no such port"};
        return jack_.connect_input(*inputs_[index], std::move(handler));
    }

    void release() override { jack_.release(); }

    void serve_only(std::optional<SoundSystem> only) override { only_ = only; }

    // On JACK, or kept to JACK while no JACK server serves: why the program
    // has no client there.
    std::optional<Error> unavailable() override {
        const bool kept_to_jack = api_ == RtMidi::UNSPECIFIED && only_ == SoundSystem::Jack;
        return api_ == RtMidi::UNIX_JACK || kept_to_jack ? jack_.unavailable() : std::nullopt;
    }

    std::optional<SoundSystem> system() override {
        if (api_ == RtMidi::UNIX_JACK) return SoundSystem::Jack;
        if (api_ == RtMidi::LINUX_ALSA) return SoundSystem::Alsa;
        return std::nullopt;
    }

private:
    // JACK when a server takes the program's client (kept from one call to
    // the next, so asking costs no new connection), else the ALSA sequencer
    // where there is one, else none (no ports); only the system the layer is
    // kept to, when it is.
    void choose_service() {
        const auto allowed = [this](SoundSystem s) { return !only_ || *only_ == s; };
        if (allowed(SoundSystem::Jack) && jack_.serves()) api_ = RtMidi::UNIX_JACK;
        else if (allowed(SoundSystem::Alsa) && compiled(RtMidi::LINUX_ALSA) && alsa_sequencer_present())
            api_ = RtMidi::LINUX_ALSA;
        else api_ = RtMidi::UNSPECIFIED;
    }

    JackMidi jack_{JACK_MIDI_CLIENT_NAME};
    RtMidi::Api api_ = RtMidi::UNSPECIFIED;
    std::optional<SoundSystem> only_;
    // The ports of the last listing, by position.
    std::vector<std::optional<std::string>> inputs_;
    std::vector<std::optional<std::string>> outputs_;
};

}  // namespace

MidiPortLayer& system_midi_layer() {
    static RtMidiLayer layer;
    return layer;
}

}  // namespace quill
