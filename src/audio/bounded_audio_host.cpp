#include "audio/bounded_audio_host.hpp"

#include <algorithm>
#include <utility>

#include "util/call_runner.hpp"

namespace quill {

struct BoundedAudioHost::Inner {
    explicit Inner(Factory f) : make(std::move(f)) {}
    // Thread: the runner's
    AudioHost& get() {
        if (!host) host = make();
        return *host;
    }
    Factory make;
    std::unique_ptr<AudioHost> host;
};

// The time a call may take now: the host's and its streams'.
struct BoundedAudioHost::Limits {
    std::chrono::milliseconds per_call;
    std::optional<Clock::time_point> deadline;

    std::chrono::milliseconds now() const {
        if (!deadline) return per_call;
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(*deadline - Clock::now());
        return std::clamp(left, std::chrono::milliseconds{0}, per_call);
    }
};

namespace {

using Limits = BoundedAudioHost::Limits;

// A stream of the wrapped host: started and dropped on the runner's thread.
class BoundedStream final : public AudioStream {
public:
    BoundedStream(std::shared_ptr<CallRunner> runner, std::unique_ptr<AudioStream> inner,
                  std::shared_ptr<const Limits> limits)
        : runner_(std::move(runner)), inner_(std::move(inner)), limits_(std::move(limits)) {}

    ~BoundedStream() override {
        // Closing waits on the server too. A stream that cannot be closed in
        // time stays with the runner's thread (or is kept when the runner is
        // stuck already); its callbacks own what they use.
        // The call holds the only reference, so the stream goes there.
        static_cast<void>(
            runner_->run([inner = std::move(inner_)]() mutable { inner.reset(); }, limits_->per_call));
    }

    Status play() override {
        auto played = runner_->call([inner = inner_] { return inner->play(); }, limits_->now());
        if (!played) return Error{AUDIO_NOT_ANSWERING};
        return std::move(*played);
    }

    std::uint64_t underflows() const noexcept override { return inner_->underflows(); }

private:
    std::shared_ptr<CallRunner> runner_;
    std::shared_ptr<AudioStream> inner_;
    std::shared_ptr<const Limits> limits_;
};

}  // namespace

BoundedAudioHost::BoundedAudioHost(Factory make, std::chrono::milliseconds limit)
    : runner_(std::make_shared<CallRunner>()),
      inner_(std::make_shared<Inner>(std::move(make))),
      limits_(std::make_shared<Limits>(Limits{limit, std::nullopt})) {}

BoundedAudioHost::~BoundedAudioHost() {
    // The call holds the only reference, so the host goes there.
    static_cast<void>(runner_->run([inner = std::move(inner_)]() mutable { inner.reset(); }, limits_->per_call));
}

void BoundedAudioHost::prepare() {
    runner_->post([inner = inner_] { static_cast<void>(inner->get()); });
}

void BoundedAudioHost::answer_by(std::optional<Clock::time_point> deadline) { limits_->deadline = deadline; }

bool BoundedAudioHost::stuck() const noexcept { return runner_->stuck(); }

// Runs f(host) on the runner's thread: its result, or nothing when the host
// did not answer in time.
template <class F>
auto BoundedAudioHost::ask(F f) {
    return runner_->call([inner = inner_, f = std::move(f)]() mutable { return f(inner->get()); }, limits_->now());
}

std::optional<std::string> BoundedAudioHost::unavailable() {
    if (stuck()) return AUDIO_NOT_ANSWERING;
    return std::nullopt;
}

std::optional<AudioDevice> BoundedAudioHost::default_output_device() {
    return ask([](AudioHost& h) { return h.default_output_device(); }).value_or(std::nullopt);
}

std::optional<AudioDevice> BoundedAudioHost::default_input_device() {
    return ask([](AudioHost& h) { return h.default_input_device(); }).value_or(std::nullopt);
}

Result<std::vector<AudioDevice>> BoundedAudioHost::devices() {
    if (auto r = ask([](AudioHost& h) { return h.devices(); })) return std::move(*r);
    return Error{AUDIO_NOT_ANSWERING};
}

std::optional<std::string> BoundedAudioHost::device_name(AudioDevice device) {
    return ask([device](AudioHost& h) { return h.device_name(device); }).value_or(std::nullopt);
}

bool BoundedAudioHost::is_output(AudioDevice device) {
    return ask([device](AudioHost& h) { return h.is_output(device); }).value_or(false);
}

bool BoundedAudioHost::is_input(AudioDevice device) {
    return ask([device](AudioHost& h) { return h.is_input(device); }).value_or(false);
}

Result<DeviceConfig> BoundedAudioHost::default_output_config(AudioDevice device) {
    if (auto r = ask([device](AudioHost& h) { return h.default_output_config(device); })) return std::move(*r);
    return Error{AUDIO_NOT_ANSWERING};
}

Result<DeviceConfig> BoundedAudioHost::default_input_config(AudioDevice device) {
    if (auto r = ask([device](AudioHost& h) { return h.default_input_config(device); })) return std::move(*r);
    return Error{AUDIO_NOT_ANSWERING};
}

Result<std::vector<ConfigRange>> BoundedAudioHost::output_ranges(AudioDevice device) {
    if (auto r = ask([device](AudioHost& h) { return h.output_ranges(device); })) return std::move(*r);
    return Error{AUDIO_NOT_ANSWERING};
}

Result<std::vector<ConfigRange>> BoundedAudioHost::input_ranges(AudioDevice device) {
    if (auto r = ask([device](AudioHost& h) { return h.input_ranges(device); })) return std::move(*r);
    return Error{AUDIO_NOT_ANSWERING};
}

Result<std::unique_ptr<AudioStream>> BoundedAudioHost::bounded(Result<std::unique_ptr<AudioStream>> built) {
    if (!built) return built;
    std::unique_ptr<AudioStream> stream = std::make_unique<BoundedStream>(runner_, std::move(*built), limits_);
    return stream;
}

Result<std::unique_ptr<AudioStream>> BoundedAudioHost::build_output_stream(AudioDevice device, StreamConfig config,
                                                                           SampleFormat format,
                                                                           std::unique_ptr<OutputCallback> data,
                                                                           StreamErrorCallback error) {
    auto built = ask([device, config, format, data = std::move(data), error = std::move(error)](AudioHost& h) mutable {
        return h.build_output_stream(device, config, format, std::move(data), std::move(error));
    });
    if (!built) return Error{AUDIO_NOT_ANSWERING};
    return bounded(std::move(*built));
}

Result<std::unique_ptr<AudioStream>> BoundedAudioHost::build_input_stream(AudioDevice device, StreamConfig config,
                                                                          SampleFormat format,
                                                                          std::unique_ptr<InputCallback> data,
                                                                          StreamErrorCallback error) {
    auto built = ask([device, config, format, data = std::move(data), error = std::move(error)](AudioHost& h) mutable {
        return h.build_input_stream(device, config, format, std::move(data), std::move(error));
    });
    if (!built) return Error{AUDIO_NOT_ANSWERING};
    return bounded(std::move(*built));
}

}  // namespace quill
