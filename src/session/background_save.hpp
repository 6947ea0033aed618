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
// by it, and its file is not moved). A save that throws, or for which no
// thread can be had, ends with the error's text in its outcome, the file as
// it was (a damaged one it moved aside before stays aside). A save that
// could not write the file ends with the write's error in its outcome
// (`written`), the file as it was too. A save dropped unfinished is abandoned
// and not waited for (its thread is counted until it ends,
// util/counted_threads.hpp). A process that ends while the file is written
// leaves the old file whole.
// Thread: made, polled, waited for and dropped on one thread (UI); the work
// runs beside it (util/work_beside.hpp).
#pragma once

#include <chrono>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "session/session.hpp"
#include "session/storage_file.hpp"
#include "util/result.hpp"
#include "util/work_beside.hpp"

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
        // The save stopped on an error it threw, with this text ("out of
        // memory" for a failed allocation), or had no thread to run on (the
        // thread library's error); the file is as it was.
        std::optional<std::string> failed;
    };

    // Starts the save of `session` under "session" among the keys of `others`.
    // The text is formatted into `buffer`, whose memory is used again (it is
    // the outcome's text).
    BackgroundSave(Session session, StorageFile others, std::string buffer = {});
    ~BackgroundSave();
    BackgroundSave(const BackgroundSave&) = delete;
    BackgroundSave& operator=(const BackgroundSave&) = delete;

    // A damaged storage file the save moved aside: where it went, nothing when
    // it was gone already.
    struct MovedAside {
        std::optional<std::filesystem::path> to;
    };

    bool done() const;
    // Waits until done, at most `bound`; true when done.
    bool wait_for(std::chrono::milliseconds bound) const;
    // From now on the file is not replaced by this save. Waits only while the
    // file is being renamed. Returns the move of a damaged file that the save
    // made before (the storage the copy was made from must learn of it, or
    // its next write moves the file again).
    std::optional<MovedAside> abandon();
    // The outcome, once done (an empty one before).
    Outcome take();

private:
    // What the save and its owner share; the rename is made under the mutex,
    // which polls never take.
    struct Shared {
        std::mutex mutex;
        bool abandoned = false;
        std::optional<MovedAside> moved_aside;
    };
    struct Input {
        Session session;
        StorageFile file;
        std::string buffer;
    };
    static Outcome run(Shared& shared, Input& input);

    std::shared_ptr<Shared> shared_;
    WorkBeside<Outcome> work_;  // last, so that it is dropped first
};

}  // namespace quill
