// When the session is saved in a window run: every 30 seconds while the frame
// loop runs, and once more when the window closes. The window's run loop owns
// one beside the App:
//
//   SessionSaver saver(*app, SaveWay::Beside);   // right after App::create
//   while (!window.close_requested()) {
//       ... app->update(input) ...
//       saver.tick(app->now());                  // after every frame
//   }
//   SessionSaver::Closed closed = saver.close(); // before the App is dropped
//
// Each save is App::save into the App's storage, which writes the storage
// file; a run without a storage saves nothing, a screenshot run writes
// nothing (App::save returns at once).
//
// Saved beside the frames (SaveWay::Beside, with the program's storage file):
// the frame that saves only copies the session (sharing the stored patterns
// with the live project) and sets the two flags; the
// session text is formatted and the file written on a thread of its own
// (session/background_save.hpp), and a later tick puts the new text into the
// storage. At most one such save is under way: a save that falls due meanwhile
// waits for it.
//
// A project whose path the session cannot hold (its name is not UTF-8,
// App::session_path) is saved without its path: the work is kept, and the
// save that first leaves that path out says so on the status bar
// (path_left_out_text); later saves leaving the same path out say nothing,
// another such path is said again.
//
// A save that fails, whatever stops it (a full disk, a file that may not be
// written, no memory, no thread for it), leaves the file as it was and says
// so on the status bar ("Session not saved: {error}"), once for a run of
// failures: again only after a save succeeded. The closing save waits first
// for the project files written beside the interface
// (App::finish_file_work_now), then for the save under way, both together at
// most CLOSE_WAIT (util/time_limits.hpp; a save still unfinished then never
// replaces the file), and is made in place, so it completes before the
// program ends; its failure, or the path it left out, is the caller's to
// say.
// Thread: UI
#pragma once

#include <chrono>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "session/background_save.hpp"
#include "ui/app/app.hpp"
#include "util/result.hpp"
#include "util/time_limits.hpp"

namespace quill {

// Time between two saves of a running program.
inline constexpr std::chrono::seconds AUTO_SAVE_INTERVAL{30};

// What a failed save says before its error.
inline constexpr std::string_view SESSION_NOT_SAVED = "Session not saved: ";

// What a save says when it kept the project without `path`, which the
// session cannot hold; the path is shown with its bytes that are not UTF-8
// replaced.
std::string path_left_out_text(const std::filesystem::path& path);

enum class SaveWay : std::uint8_t { InFrame, Beside };

class SessionSaver {
public:
    // The first save comes AUTO_SAVE_INTERVAL after now. The App must outlive
    // the saver.
    explicit SessionSaver(App& app, SaveWay way = SaveWay::InFrame);
    ~SessionSaver();

    // Saves when AUTO_SAVE_INTERVAL has passed since the last save (or since
    // the saver was made); true when it saved or started a save.
    bool tick(SteadyTime now);

    // What the closing save did.
    struct Closed {
        Status saved;  // its error when it failed (the file stays as it was)
        // When it saved the session without the project's path: what to say.
        std::optional<std::string> path_left_out;
    };
    // The save when the window closes; later calls, and ticks after it, do
    // nothing (and return an empty Closed).
    Closed close();

    // Whether a save beside the frames is under way.
    bool saving() const noexcept { return under_way_ != nullptr; }
    // Waits for the save under way (at most `bound`) and takes it over; true
    // when none is left under way.
    bool finish(std::chrono::milliseconds bound);

private:
    // The save in place: the storage's write error, or the error it threw.
    Status save();
    void start_beside();
    void take_over();
    // The project's path when a save now would leave it out of the session.
    std::optional<std::filesystem::path> path_left_out() const;
    // Says a failed save, the first of a run of failures; or a save that left
    // `left_out` out of the session, when that path was not said last.
    void tell(const Status& saved, const std::optional<std::filesystem::path>& left_out = std::nullopt);

    App& app_;
    SaveWay way_;
    SteadyTime last_save_;
    bool closed_ = false;
    bool failing_ = false;  // the last save failed, and that was said
    // The path whose leaving out was said last; none after a save that kept
    // the project's path.
    std::optional<std::filesystem::path> told_left_out_;

    std::unique_ptr<BackgroundSave> under_way_;
    std::optional<std::filesystem::path> under_way_left_out_;  // the path it leaves out
    // The session text the last take-over replaced: the next save formats
    // into its memory, so that large texts are neither freed nor set up anew
    // on this thread.
    std::string spare_;
};

}  // namespace quill
