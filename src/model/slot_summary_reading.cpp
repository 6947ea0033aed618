#include "model/slot_summary_reading.hpp"

namespace quill {

SlotSummaryReading::SlotSummaryReading() : progress_(std::make_shared<SummaryProgress>()) {}

SlotSummaryReading::~SlotSummaryReading() = default;

void SlotSummaryReading::start() {
    if (reading_.busy()) return;
    // Without a thread the reading just ends, as one that throws does: what
    // waits for the slots then says which was not read.
    reading_.post([progress = progress_, paths = project_slot_paths()](const std::atomic<bool>& stopping) {
        learn_project_slot_summaries(paths, stopping, progress.get());
    });
}

bool SlotSummaryReading::running() const noexcept { return reading_.busy(); }

std::uint64_t SlotSummaryReading::files_done() const noexcept { return progress_->files_done.load(); }

}  // namespace quill
