// The test hook that starts the JACK library's threads of a program's first
// client activation late (late_jack_threads.cpp, preloaded into the program).
#pragma once

namespace quill::test_support {

// How the hook's line on standard error begins, once for each thread it
// started late; the milliseconds and " ms late" follow.
inline constexpr const char* LATE_JACK_THREAD_LINE = "test hook: a thread of the first JACK client activation started ";

}  // namespace quill::test_support
