// One session save made beside the user-interface thread: the session text is
// formatted from a copy of the session, with the project's working pattern
// put into its stored slot as a save in place puts it, put under "session"
// into a copy of the storage's other keys, and the storage file is written
// through a temporary file that takes the file's name only when complete. The
// file holds exactly the bytes StorageFile::write would write for the same
// keys. The copy shares its stored patterns with the live project
// (model/pattern_list.hpp), so taking it costs little.
//
//   BackgroundSave save(session_copy, storage.copy_without("session"));
//   ... later frames: if (save.done()) { auto out = save.take(); ... }
//   ... at exit:      if (!save.wait_for(bound)) save.abandon();
//
// A storage file that did not read is moved aside before anything is written,
// as StorageFile::write moves it; the outcome says so, for the storage the
// copy was made from. An abandoned save never replaces the file afterwards, nor
// moves it aside (a save made later on the interface thread is not overwritten
// by it, and its file is not moved); a save dropped unfinished is abandoned. A process that ends while the file is written leaves the old file
// whole.
// Thread: made, polled, waited for and dropped on one thread (UI); the work
// runs on a thread of its own.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include "session/session.hpp"
#include "session/storage_file.hpp"
#include "util/result.hpp"

namespace quill {

class BackgroundSave {
public:
    // What a finished save did.
    struct Outcome {
        bool formatted = false;  // false: the session could not be written as text; no file was written
        std::string text;        // the session text, when formatted
        Status written;          // the file's write, when formatted
        bool abandoned = false;  // abandoned before the file took its name
        // The storage's damaged file was moved aside (StorageFile::aside_made):
        // set_aside is where it went, nothing when it was gone already.
        bool aside_made = false;
        std::optional<std::filesystem::path> set_aside;
    };

    // Starts the save of `session` under "session" among the keys of `others`.
    // The text is formatted into `buffer`, whose memory is used again (it is
    // the outcome's text).
    BackgroundSave(Session session, StorageFile others, std::string buffer = {});
    ~BackgroundSave();
    BackgroundSave(const BackgroundSave&) = delete;
    BackgroundSave& operator=(const BackgroundSave&) = delete;

    bool done() const;
    // Waits until done, at most `bound`; true when done.
    bool wait_for(std::chrono::milliseconds bound) const;
    // From now on the file is not replaced by this save. Waits only while the
    // file is being renamed.
    void abandon();
    // The outcome, once done (an empty one before).
    Outcome take();

private:
    struct Shared {
        mutable std::mutex mutex;
        mutable std::condition_variable finished;
        // Set under the mutex; read without it, so that a poll never waits
        // for the rename.
        std::atomic<bool> done{false};
        bool abandoned = false;
        Outcome outcome;
    };
    static void run(const std::shared_ptr<Shared>& shared, Session session, StorageFile file, std::string buffer);

    std::shared_ptr<Shared> shared_;
    std::thread thread_;
};

}  // namespace quill
