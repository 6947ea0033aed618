// The messages between the user interface and the engine.
//
// EngineCommand goes from the user interface to the engine through the
// command ring; RetireEntry brings what the engine no longer needs back to the
// user-interface thread, which frees it there. Both are tagged unions: the
// kind (or tag) is the index of the payload's alternative. A message owns its
// payload; a snapshot, buffer or ring end moves with it, a shared sample is one
// reference. A command that is dropped unapplied releases what it owns on the
// thread that drops it.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <type_traits>
#include <utility>
#include <variant>

#include "engine/play_snapshot.hpp"
#include "engine/record_buffer.hpp"
#include "model/sample_source.hpp"
#include "engine/stereo_frame.hpp"
#include "params/counts.hpp"

namespace quill {

using StereoConsumer = RingConsumer<StereoFrame>;
using StereoProducer = RingProducer<StereoFrame>;

namespace cmd {

struct RefreshPattern { std::unique_ptr<PlaySnapshot> snapshot; };
struct StartOrPause {};
struct StopPlayback {};
struct TriggerTrack {
    std::optional<std::int16_t> note;
    std::optional<std::int16_t> velocity;
    std::uint64_t track = 0;
};
struct QueuePattern { std::unique_ptr<PlaySnapshot> snapshot; };
struct SkipStep {
    std::uint64_t track = 0;
    std::uint32_t step = 0;
};
struct StartRecording { std::unique_ptr<RecordBuffer> buffer; };
struct StopRecording {};
struct SetRecordSource {
    std::int64_t mode = -1;  // -1 none, 0 main mix, 1 track, 2 external input, 3 USB input
    std::int64_t index = 0;  // the track for mode 1
};
struct PreviewSample {
    bool loop = false;
    std::uint64_t track = 0;
    std::uint64_t start = 0;  // frames
    std::uint64_t end = 0;    // frames
    SharedSample sample;
};
struct StopPreview { std::uint64_t track = 0; };
struct SetFill { bool on = false; };
struct ArmFill {};
struct CancelQueuedPattern {};
struct SetPreroll { std::uint64_t bars = 0; };
struct TriggerWithLocks {
    std::uint64_t track = 0;
    std::array<std::int16_t, PARAM_COUNT> values{};  // index = parameter id
    SharedSample sample;                             // empty = none
};
struct NoteOn {
    std::int16_t note = 60;
    std::int16_t velocity = 100;
    std::uint64_t track = 0;
};
struct NoteOff {
    std::int16_t note = 60;
    std::uint64_t track = 0;
};
struct SetInputRing { std::unique_ptr<StereoConsumer> ring; };   // empty = none
struct SetUsbOutRing { std::unique_ptr<StereoProducer> ring; };  // empty = none
struct SetUsbInRing { std::unique_ptr<StereoConsumer> ring; };   // empty = none
struct SetPerformValue {
    float value = 0.0f;
    std::uint64_t track = 0;
    std::uint64_t source = 0;  // 0..5
};
// New settings for the recording that waits for its threshold, in the buffer
// it already has; ignored when no recording waits (it started, or none runs).
struct RearmRecording {
    std::int64_t source_mode = RECORD_NONE;
    std::int64_t source_index = 0;
    std::uint64_t length = 0;  // frames; at most the buffer's size
    float threshold = 0.0f;
};

}  // namespace cmd

enum class CommandKind : std::uint8_t {
    RefreshPattern, StartOrPause, StopPlayback, TriggerTrack, QueuePattern, SkipStep,
    StartRecording, StopRecording, SetRecordSource, PreviewSample, StopPreview, SetFill,
    ArmFill, CancelQueuedPattern, SetPreroll, TriggerWithLocks, NoteOn, NoteOff,
    SetInputRing, SetUsbOutRing, SetUsbInRing, SetPerformValue, RearmRecording,
};

// The alternatives are in kind order: index() is the kind byte.
using CommandPayload =
    std::variant<cmd::RefreshPattern, cmd::StartOrPause, cmd::StopPlayback, cmd::TriggerTrack,
                 cmd::QueuePattern, cmd::SkipStep, cmd::StartRecording, cmd::StopRecording,
                 cmd::SetRecordSource, cmd::PreviewSample, cmd::StopPreview, cmd::SetFill,
                 cmd::ArmFill, cmd::CancelQueuedPattern, cmd::SetPreroll,
                 cmd::TriggerWithLocks, cmd::NoteOn, cmd::NoteOff, cmd::SetInputRing,
                 cmd::SetUsbOutRing, cmd::SetUsbInRing, cmd::SetPerformValue,
                 cmd::RearmRecording>;

struct EngineCommand {
    CommandPayload payload;

    template <class T>
        requires(!std::is_same_v<std::remove_cvref_t<T>, EngineCommand> &&
                 std::is_constructible_v<CommandPayload, T &&>)
    EngineCommand(T&& p) noexcept(std::is_nothrow_constructible_v<CommandPayload, T&&>)
        : payload(std::forward<T>(p)) {}

    CommandKind kind() const noexcept { return static_cast<CommandKind>(payload.index()); }
};

static_assert(std::variant_size_v<CommandPayload> == 23);
static_assert(std::is_nothrow_move_constructible_v<EngineCommand>);

// An object on its way back to the user-interface thread to be freed there.
// Tags: 0 a replaced input ring end, 1 a replaced USB out ring end, 2 a
// snapshot, 3 one sample reference, 4 a recording.
using RetireEntry =
    std::variant<std::unique_ptr<StereoConsumer>, std::unique_ptr<StereoProducer>,
                 std::unique_ptr<PlaySnapshot>, SharedSample, std::unique_ptr<RecordBuffer>>;

enum class RetireTag : std::uint8_t { InputRing, UsbOutRing, Snapshot, Sample, Recording };

inline RetireTag retire_tag(const RetireEntry& e) noexcept {
    return static_cast<RetireTag>(e.index());
}

}  // namespace quill
