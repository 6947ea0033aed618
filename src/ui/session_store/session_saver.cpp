#include "ui/session_store/session_saver.hpp"

#include <bit>
#include <cstdint>
#include <optional>

#include "session/session.hpp"
#include "ui/session_store/file_storage.hpp"

namespace quill {

SessionSaver::SessionSaver(App& app, SaveWay way) : app_(app), way_(way), last_save_(app.now()) {}

SessionSaver::~SessionSaver() = default;  // a save still under way is abandoned

bool SessionSaver::tick(SteadyTime now) {
    if (closed_) return false;
    if (under_way_ && under_way_->done()) take_over();
    if (now - last_save_ < AUTO_SAVE_INTERVAL || under_way_) return false;
    last_save_ = now;
    if (way_ == SaveWay::Beside) start_beside();
    else save();
    return true;
}

void SessionSaver::close() {
    if (closed_) return;
    closed_ = true;
    if (!finish(CLOSE_WAIT)) under_way_.reset();  // abandoned: the save below replaces the file
    save();
}

bool SessionSaver::finish(std::chrono::milliseconds bound) {
    if (!under_way_) return true;
    if (!under_way_->wait_for(bound)) return false;
    take_over();
    return true;
}

void SessionSaver::save() {
    if (app_.storage) app_.save(*app_.storage);
}

void SessionSaver::start_beside() {
    auto* storage = dynamic_cast<FileStorage*>(app_.storage.get());
    if (!storage || app_.screenshot_run()) {
        save();
        return;
    }
    app_.store_flags(*storage);
    Session session = session_sharing_patterns();
    under_way_ = std::make_unique<BackgroundSave>(std::move(session), storage->file().copy_without("session"),
                                                  kept_patterns_, std::move(spare_));
    spare_ = {};
}

namespace {

// Equal, and written alike: also the tempo's sign and bits (0.0 == -0.0).
bool same_pattern(const Pattern& a, const Pattern& b) {
    if (a.bpm.has_value() != b.bpm.has_value()) return false;
    if (a.bpm && std::bit_cast<std::uint32_t>(*a.bpm) != std::bit_cast<std::uint32_t>(*b.bpm)) return false;
    return a == b;
}

}  // namespace

Session SessionSaver::session_sharing_patterns() {
    Project& live = app_.project;
    // Everything but the stored patterns is copied, with the patterns lent
    // out for the time of the copy and given back also should it throw.
    struct Lent {
        Project& project;
        std::vector<Pattern> patterns;
        ~Lent() { project.patterns = std::move(patterns); }
    };
    std::optional<Session> session;
    {
        Lent lent{live, std::move(live.patterns)};
        session.emplace(Session{live, app_.project_path, app_.track, app_.page});
    }
    kept_patterns_.resize(live.patterns.size());
    for (std::size_t i = 0; i < live.patterns.size(); ++i) {
        auto& kept = kept_patterns_[i];
        if (i == live.current) {
            Pattern working = live.working_pattern();
            if (!kept || !same_pattern(*kept, working)) kept = std::make_shared<const Pattern>(std::move(working));
        } else if (!kept || !same_pattern(*kept, live.patterns[i])) {
            kept = std::make_shared<const Pattern>(live.patterns[i]);
        }
    }
    return std::move(*session);
}

void SessionSaver::take_over() {
    BackgroundSave::Outcome outcome = under_way_->take();
    under_way_.reset();
    auto* storage = dynamic_cast<FileStorage*>(app_.storage.get());
    if (!storage) return;
    // A session that cannot be written as text keeps its old text; the save
    // in place writes the file with it and the flags.
    if (!outcome.formatted) save();
    else spare_ = storage->take("session", std::move(outcome.text));
}

}  // namespace quill
