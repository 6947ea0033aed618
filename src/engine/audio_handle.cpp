/*
 * Wires an engine to its user interface by making each ring, giving one end to the engine and the
 * other to the handle, and letting both hold the same EngineShared.
 */
#include "engine/audio_handle.hpp"

#include <utility>

#include "util/num.hpp"

namespace quill {

bool AudioHandle::send_command(EngineCommand command) noexcept {
    return commands.push(std::move(command));
}

void AudioHandle::free_retired() noexcept {
    // Each popped entry is a temporary that ends with the loop test, which releases its object on
    // this thread.
    while (retired.pop()) {
    }
}

EngineConnection connect_engine(std::unique_ptr<PlaySnapshot> initial, std::uint32_t rate,
                                std::uint64_t command_capacity, bool with_midi) {
    if (!initial) initial = std::make_unique<PlaySnapshot>();
    auto [cmd_tx, cmd_rx] = new_commands(command_capacity);
    auto [ret_tx, ret_rx] = new_retired();
    auto [rec_tx, rec_rx] = new_records();
    // The pattern has to be read before initial is moved into the engine below.
    auto shared = std::make_shared<EngineShared>(narrow_clamp<std::int32_t>(initial->pattern));
    std::optional<MidiProducer> midi_tx;
    std::optional<MidiConsumer> midi_rx;
    if (with_midi) {
        auto [tx, rx] = new_midi();
        midi_tx.emplace(std::move(tx));
        midi_rx.emplace(std::move(rx));
    }
    // shared is copied here and moved only into the handle, so both sides keep it alive.
    auto engine = std::make_unique<Engine>(std::move(initial), float(rate), std::move(cmd_rx),
                                           std::move(ret_tx), std::move(rec_tx), shared,
                                           std::move(midi_tx));
    return EngineConnection{
        std::move(engine),
        AudioHandle{std::move(cmd_tx), std::move(ret_rx), std::move(rec_rx), std::move(shared),
                    std::move(midi_rx), rate},
    };
}

}  // namespace quill
