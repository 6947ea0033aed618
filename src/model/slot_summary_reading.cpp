#include "model/slot_summary_reading.hpp"

namespace quill {

SlotSummaryReading::SlotSummaryReading() : state_(std::make_shared<State>()) {}

SlotSummaryReading::~SlotSummaryReading() = default;

void SlotSummaryReading::start() {
    if (state_->running.exchange(true)) return;
    jobs_.post([state = state_, paths = project_slot_paths()](const std::atomic<bool>& stopping) {
        // Ends the reading also when a file's reading throws.
        struct Done {
            State& state;
            ~Done() { state.running.store(false); }
        } done{*state};
        learn_project_slot_summaries(paths, stopping, &state->progress);
    });
}

bool SlotSummaryReading::running() const noexcept { return state_->running.load(); }

std::uint64_t SlotSummaryReading::files_done() const noexcept { return state_->progress.files_done.load(); }

}  // namespace quill
