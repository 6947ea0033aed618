// One order of effects while files are read or written beside the interface:
// input that comes while a file operation is in flight waits in one queue, in
// arrival order, and acts once the operation's result is taken over, as if
// the operation had finished in its own frame. Drawing, the LEDs, the audio
// and the status bar go on meanwhile. The start-up's opening of the main
// output counts as such an operation while it is within its limit, and so
// does an opening of the audio input or a USB stream within the limit of a
// call (App::audio_opening_pending).
#include <iterator>
#include <utility>

#include "ui/app/app.hpp"

namespace quill {

namespace {

// Input kept while an operation runs without end (a reading that never
// finishes a file ends after its own limit, so this is far beyond any run):
// more is dropped rather than kept without bound.
constexpr std::size_t MAX_WAITING_INPUTS = 1u << 16;

}  // namespace

bool App::input_must_wait() const noexcept {
    if (file_work.busy() || slot_list_wait || file_dialog_shown() || audio_opening_pending()) return true;
    // While a waiting input acts, what it gives rise to acts with it.
    return !waiting_input.empty() && !acting_input_time;
}

bool App::wait_in_order(std::function<void(App&)>& act) {
    if (!input_must_wait()) return false;
    if (waiting_input.size() < MAX_WAITING_INPUTS) {
        WaitingInput input{now(), std::move(act)};
        if (acting_input_time) {
            // Input that an acting input gives rise to (a script's next step,
            // the keys let go at a focus loss) comes before what waits after it.
            const std::size_t at = std::min(nested_input_at, waiting_input.size());
            waiting_input.insert(waiting_input.begin() + static_cast<std::ptrdiff_t>(at), std::move(input));
            ++nested_input_at;
        } else {
            waiting_input.push_back(std::move(input));
        }
    }
    return true;
}

void App::act_in_order(std::function<void(App&)> act) {
    if (wait_in_order(act)) return;
    act(*this);
}

void App::let_waiting_input_act() {
    while (!waiting_input.empty() && !file_work.busy() && !slot_list_wait && !file_dialog_shown() &&
           !audio_opening_pending()) {
        WaitingInput input = std::move(waiting_input.front());
        waiting_input.pop_front();
        acting_input_time = input.at;
        nested_input_at = 0;
        input.act(*this);
        acting_input_time.reset();
    }
}

}  // namespace quill
