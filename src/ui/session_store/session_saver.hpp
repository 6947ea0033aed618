// When the session is saved in a window run: every 30 seconds while the frame
// loop runs, and once more when the window closes. The window's run loop owns
// one beside the App:
//
//   SessionSaver saver(*app);          // right after App::create
//   while (!window.close_requested()) {
//       ... app->update(input) ...
//       saver.tick(app->now());        // after every frame
//   }
//   saver.close();                     // before the App is dropped
//
// Each save is App::save into the App's storage, which writes the storage
// file; a run without a storage saves nothing, a screenshot run writes
// nothing (App::save returns at once).
// Thread: UI
#pragma once

#include <chrono>

#include "ui/app/app.hpp"

namespace quill {

// Time between two saves of a running program.
inline constexpr std::chrono::seconds AUTO_SAVE_INTERVAL{30};

class SessionSaver {
public:
    // The first save comes AUTO_SAVE_INTERVAL after now. The App must outlive
    // the saver.
    explicit SessionSaver(App& app);

    // Saves when AUTO_SAVE_INTERVAL has passed since the last save (or since
    // the saver was made); true when it saved.
    bool tick(SteadyTime now);

    // The save when the window closes; later calls, and ticks after it, do
    // nothing.
    void close();

private:
    void save();

    App& app_;
    SteadyTime last_save_;
    bool closed_ = false;
};

}  // namespace quill
