// One block of the engine: the block driver and the block render.
//
// [SECTIONS]
//   process_block   clocks and trigs, then the render
//   render_block    MIDI clock, tracks, inputs, mix, taps, click, output,
//                   meters, recording
#include <algorithm>
#include <cmath>
#include <numbers>

#include "engine/engine.hpp"
#include "util/num.hpp"

namespace quill {

namespace {

constexpr float METER_DECAY = 0.95f;
constexpr float CLICK_FLOOR = 0.0001f;

// Routing word fields.
constexpr std::uint32_t usb_out_mode(std::uint32_t io) noexcept { return io & 0x3; }
constexpr bool usb_in_monitored(std::uint32_t io) noexcept { return (io >> 11) & 1; }
constexpr std::uint32_t usb_monitor_db(std::uint32_t io) noexcept { return (io >> 12) & 0x1F; }
constexpr bool main_to_output(std::uint32_t io) noexcept { return (io >> 17) & 1; }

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
    // `left`/`right` are the compressor bus and, after the compressor, the
    // main mix.
    left.fill(0.0f);
    right.fill(0.0f);
    BlockBuffer direct_l{}, direct_r{};
    BlockBuffer tap_l{}, tap_r{};
    BlockBuffer input_l{}, input_r{}, usb_in_l{}, usb_in_r{};
    BlockBuffer usb_out_l{}, usb_out_r{};

    const std::uint32_t io = load(shared->routing);
    const RecordSource source = recording && recording->source_mode != RECORD_NONE
                                    ? RecordSource{recording->source_mode, recording->source_index}
                                    : record_source;
    const float main_volume = float(current->master) / 100.0f;
    const float main_gain = main_volume * main_volume;

    midi_clock();

    // Tracks. A MIDI-machine track sends its controller changes and due
    // note-offs and makes no sound. Sound tracks render their voices here
    // (sources, envelope, filters, effects, pan, sends and the track taps)
    // once those renderers exist; until then they are silent.
    for (std::size_t t = 0; t < TRACK_COUNT; ++t) {
        if (current->tracks[t].machine != Machine::Midi) continue;
        midi_machine_output(t, false);
        midi_note_off_queue(*voices[t]);
    }

    // Inputs. Mixing the external input into the buses (and its dry
    // monitoring) belongs to the send-effect stage.
    read_input(input_ring.get(), input_l, input_r);
    if (source.mode == RECORD_INPUT) tap_l = input_l, tap_r = input_r;
    if (usb_out_mode(io) == 2) usb_out_l = input_l, usb_out_r = input_r;
    read_input(usb_in_ring.get(), usb_in_l, usb_in_r);
    if (source.mode == RECORD_USB_IN) tap_l = usb_in_l, tap_r = usb_in_r;

    // Send effects, the compressor and the master stage join here; the main
    // mix is the compressor bus plus the direct bus.
    for (std::size_t i = 0; i < BLOCK_FRAMES; ++i) {
        left[i] += direct_l[i];
        right[i] += direct_r[i];
    }

    if (source.mode == RECORD_MAIN) {
        const float m = main_gain * 0.5f;
        for (std::size_t i = 0; i < BLOCK_FRAMES; ++i) {
            tap_l[i] = std::tanh(left[i] * m);
            tap_r[i] = std::tanh(right[i] * m);
        }
    }

    if (usb_out_mode(io) == 1) {
        for (std::size_t i = 0; i < BLOCK_FRAMES; ++i) {
            usb_out_l[i] = std::tanh(0.5f * left[i]);
            usb_out_r[i] = std::tanh(0.5f * right[i]);
        }
    }
    if (usb_out_ring) {
        for (std::size_t i = 0; i < BLOCK_FRAMES; ++i)
            (void)usb_out_ring->push(StereoFrame{usb_out_l[i], usb_out_r[i]});
    }

    // Metronome click, on the main mix only.
    if (click_amp > CLICK_FLOOR) {
        const float step = 2.0f * std::numbers::pi_v<float> * click_freq / rate;
        const float decay = std::exp(-1.0f / (rate * 0.012f));
        for (std::size_t i = 0; i < BLOCK_FRAMES && click_amp > CLICK_FLOOR; ++i) {
            const float c = std::sin(click_phase) * click_amp;
            left[i] += c;
            right[i] += c;
            click_phase += step;
            click_amp *= decay;
        }
    }

    // Main output.
    const float s = main_to_output(io) ? main_gain * 0.5f : 0.0f;
    const float d = usb_in_monitored(io)
                        ? std::pow(10.0f, float(usb_monitor_db(io)) / 20.0f) * main_gain
                        : 0.0f;
    for (std::size_t i = 0; i < BLOCK_FRAMES; ++i) {
        left[i] = std::tanh(usb_in_l[i] * d + left[i] * s);
        right[i] = std::tanh(usb_in_r[i] * d + right[i] * s);
    }

    update_meters(left, right, source.mode != RECORD_NONE, tap_l, tap_r);
    record_block(tap_l, tap_r);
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
