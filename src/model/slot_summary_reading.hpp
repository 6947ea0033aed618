// The project slots' summaries read beside the user interface: a reading
// of every slot file whose summary is not known yet, on a thread of its own.
// The App starts one at start-up and whenever an opening of the slot list
// (or of a page that counts the slots) finds the summaries known to lack a
// file; the frame takes the summaries over once they are all known.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>

#include "model/project_files.hpp"
#include "util/work_beside.hpp"

namespace quill {

class SlotSummaryReading {
public:
    SlotSummaryReading();
    // Tells a reading that runs to stop; it ends within a piece of a file.
    ~SlotSummaryReading();
    SlotSummaryReading(const SlotSummaryReading&) = delete;
    SlotSummaryReading& operator=(const SlotSummaryReading&) = delete;

    // Starts a reading unless one runs.
    // Thread: UI
    void start();
    // A reading runs (or waits to).
    bool running() const noexcept;
    // Files the readings have gone through, counted on from one to the next.
    std::uint64_t files_done() const noexcept;

private:
    std::shared_ptr<SummaryProgress> progress_;
    WorkBeside<void> reading_;  // last, so that its thread is told to stop first
};

}  // namespace quill
