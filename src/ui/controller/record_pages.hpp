// The pages of a new recording mapped ahead of the engine, beside the
// interface.
#pragma once

#include "engine/record_buffer.hpp"
#include "util/work_beside.hpp"

namespace quill {

// Has the kernel map a new buffer's pages before the engine writes them: the
// first second here, the rest by `jobs` (far ahead of the engine, which
// writes one second a second). The job stops when the buffer is freed.
// Thread: UI
void map_record_pages(const RecordBuffer& buffer, WorkBeside<void>& jobs);

}  // namespace quill
