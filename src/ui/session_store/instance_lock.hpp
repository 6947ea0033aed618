// One program at a time saves into a data folder: the first takes a lock on
// the folder that the system lets go when the process ends, however it ends
// (no file is left behind to say so). A second program on the same folder
// finds the lock taken and saves no session and no storage file, so that the
// two never write over each other's.
// Thread: UI
#pragma once

#include <filesystem>
#include <string_view>

namespace quill {

inline constexpr std::string_view ANOTHER_INSTANCE_MESSAGE =
    "Another Quillbeat is using this data folder: this window does not save the session";

class InstanceLock {
public:
    // Takes the lock of `folder` (created when missing) without waiting.
    explicit InstanceLock(const std::filesystem::path& folder);
    ~InstanceLock();
    InstanceLock(const InstanceLock&) = delete;
    InstanceLock& operator=(const InstanceLock&) = delete;

    // False when another program holds the folder. A folder that cannot be
    // opened for locking counts as held: saving then goes on as before.
    bool held() const noexcept { return held_; }

private:
    int fd_ = -1;
    bool held_ = true;
};

}  // namespace quill
