// One block of the engine: the block driver and the block render.
//
// [SECTIONS]
//   process_block   clocks and trigs, then the render
//   render_block    MIDI clock, tracks, inputs, send effects, compressor,
//                   master, taps, click, output, meters, recording
//   mix_input       the external input into the mixer, or dry monitoring
//   select_sidechain the compressor's sidechain source
#include <algorithm>
#include <cmath>
#include <numbers>

#include "dsp/tanh_lanes.hpp"
#include "engine/engine.hpp"
#include "engine/track_lfos.hpp"
#include "engine/track_render.hpp"
#include "fx/mixer.hpp"
#include "fx/send_effects.hpp"
#include "util/num.hpp"

namespace quill {

// Eight-lane vectors never cross a call: every function that takes or
// returns one is inlined.
#pragma GCC diagnostic ignored "-Wpsabi"

namespace {

constexpr float METER_DECAY = 0.95f;
constexpr float CLICK_FLOOR = 0.0001f;

// Routing word fields.
constexpr std::uint32_t usb_out_mode(std::uint32_t io) noexcept { return io & 0x3; }
constexpr bool usb_in_monitored(std::uint32_t io) noexcept { return (io >> 11) & 1; }
constexpr std::uint32_t usb_monitor_db(std::uint32_t io) noexcept { return (io >> 12) & 0x1F; }
constexpr bool main_to_output(std::uint32_t io) noexcept { return (io >> 17) & 1; }

void add_into(StereoBus& to, const StereoBus& from) noexcept {
    for (std::size_t i = 0; i < BLOCK_FRAMES; ++i) {
        to.l[i] += from.l[i];
        to.r[i] += from.r[i];
    }
}

// tanh(x g) of a block, eight frames at a time (tanh8 gives std::tanh's
// values), in 256-bit registers where the processor has them.
static_assert(BLOCK_FRAMES % 8 == 0);
QUILL_WIDE_LOOPS void tanh_scaled(const BlockBuffer& x, float g, BlockBuffer& out) noexcept {
    for (std::size_t i = 0; i < BLOCK_FRAMES; i += 8) store8(out.data() + i, tanh8(load8(x.data() + i) * g));
}

// The output stage: tanh(a ga + b gb), as tanh_scaled.
QUILL_WIDE_LOOPS void tanh_mixed(const BlockBuffer& a, float ga, const BlockBuffer& b,
                                                          float gb, BlockBuffer& out) noexcept {
    for (std::size_t i = 0; i < BLOCK_FRAMES; i += 8)
        store8(out.data() + i, tanh8(load8(a.data() + i) * ga + load8(b.data() + i) * gb));
}

float peak(const BlockBuffer& b) noexcept {
    float p = 0.0f;
    for (float x : b) p = std::max(p, std::fabs(x));
    return p;
}

}  // namespace

void Engine::process_block() noexcept {
    audio_thread_.check();
    // Clocks and trigs (sequencer.cpp): the count-in and the step clocks run
    // only while playing; delayed trigs and retrigs also when stopped, so
    // that what was scheduled still sounds.
    if (running) {
        bool start_now = count_in_steps == 0;
        if (!start_now) count_in_block(start_now);
        if (start_now) sequence_block();
    }
    fire_pending_trigs();
    fire_retrigs();
    store(shared->fill_active, std::uint8_t(fill || fill_armed == 2 ? 1 : 0));
    BlockBuffer left{}, right{};
    render_block(left, right);
    out_left = left;
    out_right = right;
    frame_index = 0;
}

void Engine::read_input(StereoConsumer* ring, BlockBuffer& l, BlockBuffer& r) noexcept {
    if (!ring) return;
    // Bound the latency: skip the oldest frames beyond 0.1 s plus one block.
    const auto limit = sat_cast<std::uint64_t>(0.1 * double(rate)) + BLOCK_FRAMES;
    const std::uint64_t size = ring->size();
    for (std::uint64_t skip = size > limit ? size - limit : 0; skip > 0; --skip) (void)ring->pop();
    for (std::size_t i = 0; i < BLOCK_FRAMES; ++i) {
        auto f = ring->pop();
        if (!f) break;
        l[i] = f->left;
        r[i] = f->right;
    }
}

void Engine::render_block(BlockBuffer& left, BlockBuffer& right) noexcept {
    MixBlock bus;

    const std::uint32_t io = load(shared->routing);
    const MixRouting mix{load(shared->routing_masks)};
    const RecordSource source = recording && recording->source_mode != RECORD_NONE
                                    ? RecordSource{recording->source_mode, recording->source_index}
                                    : record_source;
    const FxValues& fx = current->fx;
    const TrackRouting routing{mix,
                               io,
                               static_cast<std::uint16_t>(fx[fxid::COMP_TRK]),
                               fx[fxid::SCS],
                               source.mode,
                               source.index,
                               usb_out_ring != nullptr,
                               tempo()};
    const unsigned comp_oth = static_cast<std::uint16_t>(fx[fxid::COMP_OTH]);
    const float main_volume = float(current->master) / 100.0f;
    const float main_gain = main_volume * main_volume;

    midi_clock();

    // Tracks. A MIDI-machine track runs its LFOs, sends its controller
    // changes and due note-offs and makes no sound.
    // The sounding tracks' filters run together between the two halves of
    // their chains; the tracks join the buses in their order.
    std::array<TrackBlock, TRACK_COUNT> blocks;
    std::array<FilterState::Chain, TRACK_COUNT> chains;
    std::array<std::uint8_t, TRACK_COUNT> sounding;
    std::size_t count = 0;
    for (std::size_t t = 0; t < TRACK_COUNT; ++t) {
        if (current->tracks[t].machine != Machine::Midi) {
            if (render_track(*this, t, routing, bus, blocks[t])) {
                chains[count] = blocks[t].filter_chain(*voices[t]);
                sounding[count++] = std::uint8_t(t);
            }
            continue;
        }
        step_lfos(*voices[t], current->tracks[t], rate, routing.tempo);
        midi_machine_output(t, false);
        midi_note_off_queue(*voices[t]);
    }
    FilterState::process_chains({chains.data(), count}, &deferred_svf);
    for (std::size_t k = 0; k < count; ++k) finish_track_chain(*voices[sounding[k]], blocks[sounding[k]], bus, deferred_svf);
    deferred_svf.run();

    // External input: taps, then the mixer (or dry monitoring).
    read_input(input_ring.get(), bus.input.l, bus.input.r);
    if (source.mode == RECORD_INPUT) bus.record_tap = bus.input;
    if (usb_out_mode(io) == 2) bus.usb_out = bus.input;
    if (input_ring) mix_input(bus);
    read_input(usb_in_ring.get(), bus.usb_in.l, bus.usb_in.r);
    if (source.mode == RECORD_USB_IN) bus.record_tap = bus.usb_in;

    // Send effects and their returns.
    EffectOutputs effects;
    run_send_effects(fx_state, fx, routing.tempo, mix, bus.sends, effects, bus.returns);
    StereoBus& returns_to = (comp_oth >> 2) & 1 ? bus.compressor : bus.direct;
    add_into(returns_to, bus.returns);

    // Compressor, then the direct bus joins: the main mix.
    select_sidechain(bus, fx[fxid::SCS]);
    const float reduction = run_compressor(comp_state, fx, rate, bus.sidechain, bus.compressor);
    store(shared->comp_reduction, std::max(reduction, 0.9f * load(shared->comp_reduction)));
    StereoBus& main = bus.compressor;
    add_into(main, bus.direct);
    run_master(fx, main);

    if (source.mode == RECORD_MAIN) {
        const float m = main_gain * 0.5f;
        tanh_scaled(main.l, m, bus.record_tap.l);
        tanh_scaled(main.r, m, bus.record_tap.r);
    }

    if (usb_out_mode(io) == 1) {
        tanh_scaled(main.l, 0.5f, bus.usb_out.l);  // 0.5 x: the product either way round
        tanh_scaled(main.r, 0.5f, bus.usb_out.r);
    }
    if (usb_out_ring) {
        for (std::size_t i = 0; i < BLOCK_FRAMES; ++i)
            (void)usb_out_ring->push(StereoFrame{bus.usb_out.l[i], bus.usb_out.r[i]});
    }

    // Metronome click, on the main mix only.
    if (click_amp > CLICK_FLOOR) {
        const float step = 2.0f * std::numbers::pi_v<float> * click_freq / rate;
        const float decay = std::exp(-1.0f / (rate * 0.012f));
        for (std::size_t i = 0; i < BLOCK_FRAMES && click_amp > CLICK_FLOOR; ++i) {
            const float c = std::sin(click_phase) * click_amp;
            main.l[i] += c;
            main.r[i] += c;
            click_phase += step;
            click_amp *= decay;
        }
    }

    // Main output.
    const float s = main_to_output(io) ? main_gain * 0.5f : 0.0f;
    const float d = usb_in_monitored(io)
                        ? std::pow(10.0f, float(usb_monitor_db(io)) / 20.0f) * main_gain
                        : 0.0f;
    tanh_mixed(bus.usb_in.l, d, main.l, s, left);
    tanh_mixed(bus.usb_in.r, d, main.r, s, right);

    update_meters(left, right, source.mode != RECORD_NONE, bus.record_tap.l, bus.record_tap.r);
    record_block(bus.record_tap.l, bus.record_tap.r);
}

void Engine::mix_input(MixBlock& bus) noexcept {
    const FxValues& fx = current->fx;
    if (load(shared->input_monitor)) {
        // Dry monitoring: straight to the direct bus; the input channels stay
        // silent.
        const float in = std::max<float>(fx[fxid::IN], 0.0f) / 127.0f;
        const float g = in * in;
        for (std::size_t i = 0; i < BLOCK_FRAMES; ++i) {
            bus.direct.l[i] += bus.input.l[i] * g;
            bus.direct.r[i] += bus.input.r[i] * g;
        }
        return;
    }
    mix_external_input(fx, MixRouting{load(shared->routing_masks)}, bus.input,
                       InputTargets{bus.compressor, bus.direct, bus.sends, bus.input_1, bus.input_2});
}

void Engine::select_sidechain(MixBlock& bus, int scs) noexcept {
    switch (scs) {
        case SCS_COMPRESSOR_BUS: bus.sidechain = bus.compressor; break;
        case SCS_DIRECT_BUS: bus.sidechain = bus.direct; break;
        case SCS_MAIN:
            bus.sidechain = bus.compressor;
            add_into(bus.sidechain, bus.direct);
            break;
        case SCS_INPUTS:
        case SCS_INPUT_1:
        case SCS_INPUT_2:
            for (std::size_t i = 0; i < BLOCK_FRAMES; ++i) {
                const float x = (scs != SCS_INPUT_2 ? bus.input_1[i] : 0.0f) +
                                (scs != SCS_INPUT_1 ? bus.input_2[i] : 0.0f);
                bus.sidechain.l[i] = bus.sidechain.r[i] = x;
            }
            break;
        default: break;  // a track: filled by the track itself
    }
}

void Engine::update_meters(const BlockBuffer& left, const BlockBuffer& right, bool has_tap,
                           const BlockBuffer& tap_l, const BlockBuffer& tap_r) noexcept {
    const float out = std::max(peak(left), peak(right));
    store(shared->output_level, std::max(out, METER_DECAY * load(shared->output_level)));
    const float in_l = has_tap ? peak(tap_l) : 0.0f;
    const float in_r = has_tap ? peak(tap_r) : 0.0f;
    store(shared->input_level_l, std::max(in_l, METER_DECAY * load(shared->input_level_l)));
    store(shared->input_level_r, std::max(in_r, METER_DECAY * load(shared->input_level_r)));
}

void Engine::record_block(const BlockBuffer& tap_l, const BlockBuffer& tap_r) noexcept {
    if (recording) {
        RecordBuffer& rec = *recording;
        assert(rec.length <= rec.left.size() && rec.left.size() == rec.right.size() &&
               "a recording never asks for more frames than its buffers hold");
        std::size_t first = 0;
        bool write = true;
        if (rec.armed) {
            write = false;
            for (std::size_t i = 0; i < BLOCK_FRAMES; ++i) {
                if (std::max(std::fabs(tap_l[i]), std::fabs(tap_r[i])) >= rec.threshold) {
                    first = i;
                    write = true;
                    rec.armed = false;
                    store(shared->record_armed, std::uint8_t{0});
                    store(shared->recording, std::uint8_t{1});
                    break;
                }
            }
        }
        if (write) {
            const std::uint64_t left_to_do = rec.length > rec.written ? rec.length - rec.written : 0;
            const std::size_t n = std::min<std::uint64_t>(BLOCK_FRAMES - first, left_to_do);
            std::copy_n(tap_l.begin() + first, n, rec.left.begin() + rec.written);
            std::copy_n(tap_r.begin() + first, n, rec.right.begin() + rec.written);
            rec.written += n;
            store(shared->recorded_frames, narrow_clamp<std::uint32_t>(rec.written));
            if (rec.written >= rec.length) {
                if (finished_recording) retire(std::move(finished_recording));
                finished_recording = std::move(recording);
                store(shared->recording, std::uint8_t{0});
                store(shared->record_armed, std::uint8_t{0});
            }
        }
    }
    publish_recording();
}

}  // namespace quill
