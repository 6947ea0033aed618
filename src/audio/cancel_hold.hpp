// Holding off thread cancellation while the engine runs on a device's thread.
//
// The JACK client library stops its process thread with an asynchronous
// pthread_cancel when a client deactivates or closes. A cancel that lands
// while the engine's noexcept code is on the stack unwinds into a noexcept
// frame, and the runtime ends the program. The device callbacks therefore run
// the engine with cancellation disabled; a cancel that came meanwhile acts
// when the state is restored, in the callback's own frame, which unwinds.
#pragma once

#include <pthread.h>

namespace quill {

// Runs `work` with the calling thread's cancellation disabled, then restores
// the previous state. No lock, no allocation, no system call. Not a guard
// object on purpose: a cancel acting in a destructor would end the program.
template <class Work>
void run_without_cancellation(Work&& work) {
    int previous = PTHREAD_CANCEL_ENABLE;
    pthread_setcancelstate(PTHREAD_CANCEL_DISABLE, &previous);
    work();
    pthread_setcancelstate(previous, nullptr);
}

}  // namespace quill
