#include "audio/audio_jack.hpp"

#include "audio/jack_client.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cerrno>
#include <cstddef>
#include <span>
#include <utility>
#include <vector>

namespace quill {

namespace {

// The device's audio ports of one direction (`flags`: JackPortIsInput for
// the ports an output plays into), by full name, in the server's order.
std::vector<std::string> device_ports(jack_client_t* jack, const std::string& device, unsigned long flags) {
    std::vector<std::string> out;
    const std::string prefix = device + ":";
    if (const char** names = jack_get_ports(jack, nullptr, JACK_DEFAULT_AUDIO_TYPE, flags)) {
        for (const char** n = names; *n; ++n) {
            const std::string_view name(*n);
            if (name.starts_with(prefix)) out.emplace_back(name);
        }
        jack_free(names);
    }
    return out;
}

class JackAudioStream final : public AudioStream, JackCycle {
public:
    JackAudioStream(std::uint32_t channels, std::unique_ptr<OutputCallback> output,
                    std::unique_ptr<InputCallback> input, StreamErrorCallback error)
        : channels_(channels), output_(std::move(output)), input_(std::move(input)), error_(std::move(error)) {}

    // Closes the client first: no cycle runs after that, and the callbacks
    // and the buffers it used go after it.
    ~JackAudioStream() override { client_.reset(); }

    Status open(const std::string& device, std::uint32_t rate) {
        // An output counts its late cycles as underflows.
        Result<std::unique_ptr<JackClient>> opened = JackClient::open(AUDIO_CLIENT_NAME, *this, output_ != nullptr);
        if (!opened) return opened.failure();
        client_ = std::move(*opened);
        jack_client_t* jack = client_->get();
        const std::uint32_t server_rate = jack_get_sample_rate(jack);
        if (server_rate != rate)
            return Error{fmt::format("the JACK server runs at {} Hz, not at {} Hz", server_rate, rate)};
        const bool output = output_ != nullptr;
        peers_ = device_ports(jack, device, output ? JackPortIsInput : JackPortIsOutput);
        if (peers_.size() < channels_)
            return Error{fmt::format("the JACK device {} has {} {} ports, fewer than {}", device, peers_.size(),
                                     output ? "input" : "output", channels_)};
        peers_.resize(channels_);
        for (std::uint32_t c = 0; c < channels_; ++c) {
            const std::string name = fmt::format("{} {}", output ? "outport" : "inport", c);
            jack_port_t* port = jack_port_register(jack, name.c_str(), JACK_DEFAULT_AUDIO_TYPE,
                                                   output ? JackPortIsOutput : JackPortIsInput, 0);
            if (!port) return Error{fmt::format("could not create the JACK port {}", name)};
            ports_.push_back(port);
        }
        buffers_.assign(channels_, nullptr);
        interleaved_.assign(std::size_t(JACK_STREAM_PIECE_FRAMES) * channels_, 0.0f);
        return {};
    }

    Status play() override {
        if (!client_) return Error{"the audio stream is not open"};
        if (Status s = client_->activate(); !s) return s;
        jack_client_t* jack = client_->get();
        for (std::size_t c = 0; c < ports_.size(); ++c) {
            const char* ours = jack_port_name(ports_[c]);
            const bool output = output_ != nullptr;
            const int rc = output ? jack_connect(jack, ours, peers_[c].c_str())
                                  : jack_connect(jack, peers_[c].c_str(), ours);
            if (rc != 0 && rc != EEXIST) return Error{fmt::format("could not connect to the JACK port {}", peers_[c])};
        }
        played_.store(true, std::memory_order_release);
        return {};
    }

    std::uint64_t underflows() const noexcept override {
        return client_ && output_ ? client_->late_cycles() : 0;
    }

    // The end is reported to the error callback once, in the words it is
    // said in. A client that cannot run for a cause of its own has ended
    // too: it would stay silent for good, and another one takes its place.
    // One whose cycles stop for any other cause (a peer upstream that hangs,
    // a paused server) is in a stall: it stays, with its routes.
    std::optional<std::string> ended() const override {
        if (!client_ || !played_.load(std::memory_order_acquire)) return std::nullopt;
        std::string why;
        if (client_->gone()) why = server_went_away(SoundSystem::Jack);
        else if (stuck_.load() || client_->stuck(std::chrono::steady_clock::now())) why = JACK_CLIENT_STUCK;
        else return std::nullopt;
        stuck_.store(!client_->gone());
        if (error_ && !end_reported_.exchange(true)) error_(why);
        return why;
    }

    StreamLoss loss() const override { return client_ && client_->gone() ? StreamLoss::Server : StreamLoss::Stream; }

    std::optional<std::uint64_t> cycles() const noexcept override {
        if (!client_ || !played_.load(std::memory_order_acquire)) return std::nullopt;
        return client_->cycles();
    }

private:
    // Thread: JACK process
    void process(jack_nframes_t frames) noexcept override {
        const std::size_t channels = channels_;
        for (std::size_t c = 0; c < channels; ++c)
            buffers_[c] = static_cast<float*>(jack_port_get_buffer(ports_[c], frames));
        for (std::size_t at = 0; at < frames;) {
            const std::size_t n = std::min<std::size_t>(frames - at, JACK_STREAM_PIECE_FRAMES);
            const std::span<float> piece(interleaved_.data(), n * channels);
            if (output_) {
                (*output_)(OutputBuffer(piece));
                for (std::size_t c = 0; c < channels; ++c)
                    for (std::size_t f = 0; f < n; ++f) buffers_[c][at + f] = piece[f * channels + c];
            } else {
                for (std::size_t c = 0; c < channels; ++c)
                    for (std::size_t f = 0; f < n; ++f) piece[f * channels + c] = buffers_[c][at + f];
                (*input_)(InputBuffer(std::span<const float>(piece)));
            }
            at += n;
        }
    }

    const std::uint32_t channels_;
    std::unique_ptr<OutputCallback> output_;
    std::unique_ptr<InputCallback> input_;
    StreamErrorCallback error_;
    mutable std::atomic<bool> end_reported_{false};
    mutable std::atomic<bool> stuck_{false};  // once seen, for good
    std::vector<std::string> peers_;    // the device's ports, one per channel
    std::vector<jack_port_t*> ports_;   // ours, one per channel
    std::vector<float*> buffers_;       // the cycle's port buffers
    std::vector<float> interleaved_;    // one piece, interleaved
    std::atomic<bool> played_{false};
    // Last: closed first.
    std::unique_ptr<JackClient> client_;
};

}  // namespace

Result<std::unique_ptr<AudioStream>> build_jack_stream(const std::string& device, StreamConfig config,
                                                       SampleFormat format, std::unique_ptr<OutputCallback> output,
                                                       std::unique_ptr<InputCallback> input,
                                                       StreamErrorCallback error) {
    // Nothing fails while the stream runs but its server: ended() says so,
    // and reports it to `error`.
    if (format != SampleFormat::F32)
        return Error{fmt::format("unsupported sample format {}", sample_format_name(format))};
    auto stream = std::make_unique<JackAudioStream>(std::max<std::uint32_t>(config.channels, 1), std::move(output),
                                                    std::move(input), std::move(error));
    if (Status opened = stream->open(device, config.rate); !opened) return opened.failure();
    std::unique_ptr<AudioStream> out = std::move(stream);
    return out;
}

}  // namespace quill
