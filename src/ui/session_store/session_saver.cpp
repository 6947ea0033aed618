#include "ui/session_store/session_saver.hpp"

namespace quill {

SessionSaver::SessionSaver(App& app) : app_(app), last_save_(app.now()) {}

bool SessionSaver::tick(SteadyTime now) {
    if (closed_ || now - last_save_ < AUTO_SAVE_INTERVAL) return false;
    last_save_ = now;
    save();
    return true;
}

void SessionSaver::close() {
    if (closed_) return;
    closed_ = true;
    save();
}

void SessionSaver::save() {
    if (app_.storage) app_.save(*app_.storage);
}

}  // namespace quill
