// Previews of presets and pool entries, and preset locks stepped with
// LEVEL/DATA over held trigs.
#include "library_ui/library_fixture.hpp"

namespace quill {
namespace {

using library_testing::LibraryRig;
using library_testing::make_preset;
using test_support::RigEngine;

// Drives the library screen through a rig and judges each preview by the trigger commands left for
// the engine. This helper takes the waiting commands, moves out the triggers with locks and drops
// the rest, so a call sees just what was sent since the previous one. The tests therefore empty
// the queue after opening a list and before pressing the key they care about. The preset lock
// tests send nothing of interest there: their fixture keeps two trigs held, and they read the
// locks back from the project's steps.
std::vector<cmd::TriggerWithLocks> triggers(LibraryRig& r) {
    std::vector<cmd::TriggerWithLocks> out;
    for (EngineCommand& c : r.rig->take_commands())
        if (auto* t = std::get_if<cmd::TriggerWithLocks>(&c.payload)) out.push_back(std::move(*t));
    return out;
}

TEST(LibraryPreview, SendsTheUpgradedValuesAtTheTrigKeysNote) {
    LibraryRig r;
    App& app = r.app();
    Preset old = make_preset("OLD");
    old.version = 1;
    // Shorter than PARAM_COUNT, so a preview that sent the stored values as they are could not
    // fill the command.
    old.values.resize(20);  // an old preset with few values
    old.values[0] = 50;
    r.put_preset(0, old);
    r.put_kit(0, "KIT");
    // Any track but the first, so that the track in the command must come from the app and not
    // from a default.
    app.track = 3;
    r.open(LibraryKind::Presets, LibraryMode::Load);
    (void)r.rig->take_commands();

    r.key(PanelKind::Yes, true);  // FUNC + YES
    auto sent = triggers(r);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].track, 3u);
    EXPECT_EQ(sent[0].values.size(), PARAM_COUNT);
    EXPECT_EQ(sent[0].values[0], 50);
    // Compared whole, so the entries past the 20 stored ones must be those that upgraded()
    // supplies.
    EXPECT_EQ(std::vector<std::int16_t>(sent[0].values.begin(), sent[0].values.end()), old.upgraded().values);
    EXPECT_FALSE(sent[0].sample);

    // KEYBOARD off: only the active track's trig key plays, at the preset's note.
    app.library_trig_key(2);
    // Key 2 is not the active track 3, so nothing may be queued. This also relies on the earlier
    // call having drained the queue.
    EXPECT_TRUE(triggers(r).empty());
    app.library_trig_key(3);
    EXPECT_EQ(triggers(r).at(0).values[0], 50);

    // KEYBOARD on: every key with a note plays it (key 9 is the root, C4).
    app.keyboard_mode = true;
    app.library_trig_key(8);
    // Value 0 is the note: the key's 60 replaces the preset's stored 50 for this trigger.
    EXPECT_EQ(triggers(r).at(0).values[0], 60);
    app.library_trig_key(0);  // no note on this key
    EXPECT_TRUE(triggers(r).empty());

    // Not in a SAVE list, not in the kit list.
    r.open(LibraryKind::Presets, LibraryMode::Save);
    // Key 8 sounded a moment ago and KEYBOARD is still on, so silence here can only come from the
    // kind of list that is open.
    app.library_trig_key(8);
    r.open(LibraryKind::Kits, LibraryMode::Load);
    app.library_trig_key(8);
    r.key(PanelKind::Yes, true);
    // One check covers all three attempts, because triggers would have piled up in the queue.
    EXPECT_TRUE(triggers(r).empty());
}

TEST(LibraryPreview, SamplesComeFromTheSlotOrAreDecodedOnce) {
    LibraryRig r;
    App& app = r.app();
    auto in_project = std::make_shared<const SampleData>(SampleData{{0.5f}, {0.5f}, "kick"});
    app.set_pool_sample(3, SampleRef{"kick", "/s/kick.wav"}, in_project);
    Preset a = make_preset("A");
    a.sample = SampleRef{"kick", "/s/kick.wav"};
    Preset b = make_preset("B");
    b.sample = SampleRef{"pad", "/s/pad.wav"};
    Preset c = make_preset("C");
    // Another name but the same path as B: a decoded sample is found again by its path, not by its
    // name.
    c.sample = SampleRef{"pad too", "/s/pad.wav"};
    app.project.pool[0] = a;
    app.project.pool[1] = b;
    app.project.pool[2] = c;
    r.open(LibraryKind::Pool, LibraryMode::Manage);
    (void)r.rig->take_commands();

    r.key(PanelKind::Yes, true);
    // Compares shared pointers, so the trigger must carry the very object in slot 3 and not an
    // equal copy.
    EXPECT_EQ(triggers(r).at(0).sample, in_project);
    EXPECT_TRUE(r.loader->decoded.empty());

    r.key(PanelKind::Down);
    r.key(PanelKind::Yes, true);
    const SharedSample first = triggers(r).at(0).sample;
    ASSERT_TRUE(first);
    r.key(PanelKind::Down);
    r.key(PanelKind::Yes, true);
    // Again pointer identity: C reuses what was decoded for B.
    EXPECT_EQ(triggers(r).at(0).sample, first);
    // Equality of the whole map also shows that the kick, which a slot holds, was never decoded.
    EXPECT_EQ(r.loader->decoded, (std::map<std::string, int>{{"/s/pad.wav", 1}}));

    // An empty pool entry plays nothing.
    r.key(PanelKind::Down);
    r.key(PanelKind::Yes, true);
    EXPECT_TRUE(triggers(r).empty());
}

// A preset's sample that no slot holds is decoded beside the interface: the
// key sends nothing, a later frame plays the newest request only, and nothing
// plays once the list was left.
TEST(LibraryPreview, ASampleNoSlotHoldsPlaysFromALaterFrameForTheNewestRequestOnly) {
    LibraryRig r;
    App& app = r.app();
    for (std::size_t i = 0; i < 3; ++i) {
        Preset p = make_preset("P" + std::to_string(i));
        // A path of its own for each entry, so that preview_path can tell below which request was
        // played.
        p.sample = SampleRef{"s", "/s/" + std::to_string(i) + ".wav"};
        app.project.pool[i] = p;
    }
    r.open(LibraryKind::Pool, LibraryMode::Manage);
    (void)r.rig->take_commands();

    // Calls the app directly, since after r.key the decoded sample is already in the trigger and
    // the wait in between could not be seen.
    app.library_key(PanelKind::Yes, true);
    EXPECT_TRUE(triggers(r).empty()) << "decoded and sent within the key";
    app.library_key(PanelKind::Down, false);
    app.library_key(PanelKind::Yes, true);  // supersedes the first
    EXPECT_TRUE(triggers(r).empty()) << "decoded and sent within the key";
    r.take_decoded_preview();
    auto sent = triggers(r);
    // Two requests but one trigger: the result for entry 0 is dropped, and preview_path names
    // entry 1.
    ASSERT_EQ(sent.size(), 1u);
    ASSERT_TRUE(sent[0].sample);
    EXPECT_EQ(sent[0].sample->left, (std::vector<float>{0.25f, -0.25f}));
    EXPECT_EQ(app.library.preview_path, std::optional<std::string>("/s/1.wav"));

    app.library_key(PanelKind::Down, false);
    app.library_key(PanelKind::Yes, true);
    // The screen changes between the request for entry 2 and the frame that collects it, so the
    // finished sample must be discarded.
    app.screen = Screen::Main;
    r.take_decoded_preview();
    EXPECT_TRUE(triggers(r).empty());
}

TEST(LibraryPreview, WithoutAnAudioDeviceNothingIsDecodedOrShown) {
    test_support::RigOptions o = LibraryRig::empty_project();
    o.engine = RigEngine::None;
    LibraryRig r(o);
    Preset a = make_preset("A");
    a.sample = SampleRef{"pad", "/s/pad.wav"};
    r.app().project.pool[0] = a;
    r.open(LibraryKind::Pool, LibraryMode::Manage);
    // Cleared after opening the list, so that an empty status at the end shows the key itself
    // wrote no message.
    r.app().status_message.reset();
    r.key(PanelKind::Yes, true);
    EXPECT_TRUE(r.loader->decoded.empty());
    EXPECT_EQ(r.status(), "");
}

// Holds trig keys 1 and 3 on step page 1, which are steps 16 + 1 = 17 and 16 + 3 = 19 of track 0.
// Only pool entries 4 and 9 are filled, so a turn has gaps to skip.
class PresetLockTest : public ::testing::Test {
protected:
    void SetUp() override {
        App& app = r.app();
        app.project.pool[4] = make_preset("FOUR");
        app.project.pool[9] = make_preset("NINE");
        app.grid_recording = true;
        app.step_page = 1;
        for (std::size_t s : {17, 19}) app.project.tracks[0].steps[s].on = true;
        // Pressed and not released: the lock functions work on the trigs held at the time of the
        // turn.
        r.rig->press(PanelKind::Trig, 1);
        r.rig->press(PanelKind::Trig, 3);
    }
    // The pool index a step is locked to, or nullopt when it has no lock.
    std::optional<std::uint8_t> lock(std::size_t step) { return r.app().project.tracks[0].steps[step].preset; }

    LibraryRig r;
};

TEST_F(PresetLockTest, TurnsStepThroughThePoolAndBackToNoLock) {
    App& app = r.app();
    EXPECT_EQ(app.held_note_trig_steps(), (HeldSteps{17, 19}));
    app.dirty = false;
    // From no lock, one step up lands on the first filled entry, 4, and not on index 0.
    app.turn_preset_lock(1);
    EXPECT_EQ(lock(17), std::optional<std::uint8_t>(4));
    EXPECT_EQ(lock(19), std::optional<std::uint8_t>(4));
    EXPECT_TRUE(app.pool_popup);
    EXPECT_TRUE(app.dirty);
    // Indexed by trig key within the page, not by step: keys 1 and 3 are marked, and key 2, which
    // is not held, stays clear.
    EXPECT_TRUE(app.trig_edited[1]);
    EXPECT_TRUE(app.trig_edited[3]);
    EXPECT_FALSE(app.trig_edited[2]);
    // Turns move over filled entries and stop at the last: 5 up from entry 4 ends on 9.
    app.turn_preset_lock(5);
    EXPECT_EQ(lock(17), std::optional<std::uint8_t>(9));
    EXPECT_EQ(lock(19), std::optional<std::uint8_t>(9));
    // Ten down from 9 passes 4 and stops at no lock; it does not wrap round to the top.
    app.turn_preset_lock(-10);
    EXPECT_FALSE(lock(17));
    EXPECT_FALSE(lock(19));

    // The first held step rules; a lock whose entry went counts as no lock.
    app.project.tracks[0].steps[17].preset = 77;
    // Entry 77 is empty, so the turn starts from no lock and gives 4. Step 19 takes that result
    // too, as held steps are set together.
    app.turn_preset_lock(1);
    EXPECT_EQ(lock(19), std::optional<std::uint8_t>(4));
}

TEST_F(PresetLockTest, NeedsANoteTrigAndAFilledPool) {
    App& app = r.app();
    // Step 17 stays on but is a lock trig, and step 19 is off, so neither held step counts as a
    // note trig.
    app.project.tracks[0].steps[17].lock_trig = true;
    app.project.tracks[0].steps[19].on = false;
    EXPECT_TRUE(app.held_note_trig_steps().empty());
    app.turn_preset_lock(1);
    EXPECT_FALSE(lock(17));
    EXPECT_FALSE(app.pool_popup);

    // Makes step 19 a note trig again; otherwise the turn would end for want of a trig and never
    // get to the empty pool.
    app.project.tracks[0].steps[19].on = true;
    app.project.pool[4].reset();
    app.project.pool[9].reset();
    app.turn_preset_lock(1);
    EXPECT_EQ(r.status(), "The pool is empty: add presets with PRESET MANAGE, LEFT, ADD TO PRESET POOL");
    EXPECT_FALSE(lock(19));
    EXPECT_FALSE(app.pool_popup);
}

}  // namespace
}  // namespace quill
