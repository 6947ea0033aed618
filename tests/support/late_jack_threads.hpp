// The test hook that starts threads of the JACK library late
// (late_jack_threads.cpp, preloaded into a program).
#pragma once

namespace quill::test_support {

// The environment variable that names the hook's file of late threads: a line
// "N MS" for each, read anew at each thread the library makes.
inline constexpr const char* LATE_JACK_THREADS_VARIABLE = "QUILL_LATE_JACK_THREADS";

// How the hook's lines on standard error begin: the thread's number follows,
// then " made at {what}" when the library makes it, or " began {ms} ms late"
// when a late one begins.
inline constexpr const char* LATE_JACK_THREAD_LINE = "test hook: JACK library thread ";

}  // namespace quill::test_support
