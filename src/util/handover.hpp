// A result that work on another thread hands over to its owner, who takes it
// in a later frame. It belongs to the calls with a time limit
// (util/call_runner.hpp): work posted to a call runner, which must run on the
// runner's thread in order with the calls (opening the main output or the
// MIDI ports), hands its result over here. Work beside the interface that
// needs no runner is a WorkBeside or a NewestJob (util/work_beside.hpp).
//
//   Handover<Result<AudioHandle>> opening;
//   host.beside([giver = opening.giver()](AudioHost& h) { giver.give(open(h)); });
//   ... a later frame: if (auto done = opening.take()) use(std::move(*done));
//
// The owner and the work share one slot. What is handed over after the owner
// has dropped its end is dropped where it was handed over; what the owner
// drops untaken is dropped on the owner's thread.
#pragma once

#include <memory>
#include <mutex>
#include <optional>
#include <utility>

namespace quill {

template <class T>
class Handover {
    struct Slot {
        std::mutex mutex;
        std::optional<T> value;
    };

public:
    // The work's end: copyable, so that it fits in a std::function.
    class Giver {
    public:
        // Thread: the work's
        void give(T value) const {
            std::lock_guard lock(slot_->mutex);
            slot_->value.emplace(std::move(value));
        }

    private:
        friend class Handover;
        explicit Giver(std::shared_ptr<Slot> slot) : slot_(std::move(slot)) {}
        std::shared_ptr<Slot> slot_;
    };

    Handover() : slot_(std::make_shared<Slot>()) {}

    Giver giver() const { return Giver(slot_); }

    // What was handed over, once; nothing before.
    // Thread: the owner's
    std::optional<T> take() {
        std::lock_guard lock(slot_->mutex);
        std::optional<T> out = std::move(slot_->value);
        slot_->value.reset();
        return out;
    }

private:
    std::shared_ptr<Slot> slot_;
};

}  // namespace quill
