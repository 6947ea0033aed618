// Previews: what reaches the engine, how long it plays, and which sample object
// it carries.
#include "samples_ui/samples_fixture.hpp"

namespace quill::samples_test {
namespace {

class Preview : public SamplesTest {
protected:
    void SetUp() override {
        fs::create_directories(drive() / "Set" / "Sub");
        write_test_wav(drive() / "Set" / "used.wav");
        write_test_wav(drive() / "Set" / "free.wav", 1000);
        write_junk(drive() / "Set" / "junk.wav");
        // 30 seconds at 48000 Hz in slot 3; slot 5 holds the file used.wav.
        long_sample_ = std::make_shared<const SampleData>(
            SampleData{std::vector<float>(30 * 48000, 0.1f), std::vector<float>(30 * 48000, 0.1f), "long"});
        app().set_pool_sample(3, SampleRef{"long", "/long.wav"}, long_sample_);
        used_sample_ = std::make_shared<const SampleData>(SampleData{{0.3f, 0.3f}, {0.3f, 0.3f}, "used"});
        app().set_pool_sample(5, SampleRef{"used", (drive() / "Set" / "used.wav").native()}, used_sample_);
        app().track = 6;
        rig_.take_commands();
    }

    // The previews and stops pushed since the last look.
    std::vector<EngineCommand> previews() {
        std::vector<EngineCommand> out;
        for (EngineCommand& c : rig_.take_commands())
            if (c.kind() == CommandKind::PreviewSample || c.kind() == CommandKind::StopPreview) out.push_back(std::move(c));
        return out;
    }

    SharedSample long_sample_;
    SharedSample used_sample_;
};

TEST_F(Preview, ASlotsSamplePlaysAtMostTenSecondsOnTheActiveTrack) {
    app().open_samples();
    browser().view = SamplesView::Ram;
    browser().ram_cursor = 3;
    key(PanelKind::Yes, true);
    auto sent = previews();
    ASSERT_EQ(sent.size(), 1u);
    const auto& p = std::get<cmd::PreviewSample>(sent[0].payload);
    EXPECT_EQ(p.track, 6u);
    EXPECT_EQ(p.start, 0u);
    EXPECT_EQ(p.end, 480000u);
    EXPECT_FALSE(p.loop);
    EXPECT_EQ(p.sample, long_sample_);
    EXPECT_EQ(app().preview_track, std::optional<std::uint64_t>(6));
    EXPECT_TRUE(browser().ram_selection.empty());

    // The second preview stops the first one, on the track it played on.
    app().track = 2;
    browser().ram_cursor = 5;
    key(PanelKind::Yes, true);
    sent = previews();
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(std::get<cmd::StopPreview>(sent[0].payload).track, 6u);
    const auto& second = std::get<cmd::PreviewSample>(sent[1].payload);
    EXPECT_EQ(second.track, 2u);
    EXPECT_EQ(second.end, 2u);
}

TEST_F(Preview, AFileASlotUsesSendsThatSlotsSampleAndOthersAreDecodedFirst) {
    open_drive({"Set"});
    browser().list_cursor = row_of("used");
    key(PanelKind::Yes, true);
    browser().list_cursor = row_of("free");
    key(PanelKind::Yes, true);
    const auto sent = previews();
    ASSERT_EQ(sent.size(), 3u);
    EXPECT_EQ(std::get<cmd::PreviewSample>(sent[0].payload).sample, used_sample_);
    const auto& decoded = std::get<cmd::PreviewSample>(sent[2].payload);
    ASSERT_TRUE(decoded.sample);
    EXPECT_EQ(decoded.sample->left.size(), 1000u);
    EXPECT_EQ(decoded.end, 1000u);
    EXPECT_TRUE(browser().drive_selection.empty());

    browser().list_cursor = row_of("junk");
    key(PanelKind::Yes, true);
    EXPECT_EQ(status(), "This sample cannot be read");
    EXPECT_TRUE(previews().empty());
}

TEST_F(Preview, AFileIsDecodedBesideTheInterfaceAndOnlyTheNewestRequestPlays) {
    write_test_wav(drive() / "Set" / "other.wav", 2000);
    open_drive({"Set"});
    // Asked for, not yet played: the file is decoded beside the interface.
    browser().list_cursor = row_of("free");
    app().samples_key(PanelKind::Yes, 0, true);
    browser().list_cursor = row_of("other");
    app().samples_key(PanelKind::Yes, 0, true);  // supersedes the first
    EXPECT_TRUE(app().preview_decoding());
    take_decoded_preview();
    auto sent = previews();
    ASSERT_EQ(sent.size(), 1u);
    const auto& p = std::get<cmd::PreviewSample>(sent[0].payload);
    EXPECT_EQ(p.track, 6u);
    EXPECT_EQ(p.end, 2000u);
    // The same sample the decoding on the interface thread gives.
    const SharedSample direct = app().sample_for_path((drive() / "Set" / "other.wav").native());
    ASSERT_TRUE(direct && p.sample);
    EXPECT_EQ(p.sample->left, direct->left);
    EXPECT_EQ(p.sample->right, direct->right);
    EXPECT_EQ(app().preview_track, std::optional<std::uint64_t>(6));

    // A preview of a slot's sample supersedes a decoding one; so does NO
    // (which stops previews), and a decoded preview never plays once the
    // screen was left.
    browser().list_cursor = row_of("free");
    app().samples_key(PanelKind::Yes, 0, true);
    app().preview_sample(used_sample_);
    take_decoded_preview();
    sent = previews();
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(std::get<cmd::PreviewSample>(sent[1].payload).sample, used_sample_);
    app().samples_key(PanelKind::Yes, 0, true);
    app().stop_preview();
    take_decoded_preview();
    EXPECT_EQ(previews().size(), 1u);  // the stop alone
    app().samples_key(PanelKind::Yes, 0, true);
    app().screen = Screen::Main;
    take_decoded_preview();
    EXPECT_TRUE(previews().empty());
}

TEST_F(Preview, AutoPreviewPlaysFilesAndFilledSlotsOnlyAndSaysNothingElse) {
    open_drive({"Set"});
    run(SampleAction::AutoPreview);
    EXPECT_TRUE(browser().auto_preview);
    EXPECT_TRUE(browser().popup_open);
    key(PanelKind::No);
    rig_.app().set_status_message("");
    browser().list_cursor = row_of("[Sub]") + 1;
    key(PanelKind::Up);  // onto the folder row
    EXPECT_TRUE(previews().empty());
    key(PanelKind::Down);  // onto a file
    EXPECT_EQ(previews().size(), 1u);

    app().open_samples();
    browser().view = SamplesView::Ram;
    browser().ram_cursor = 1;
    key(PanelKind::Up);  // onto A000
    key(PanelKind::Down);
    key(PanelKind::Down);  // onto the empty slot 2
    EXPECT_TRUE(previews().empty());
    EXPECT_EQ(status(), "");
    key(PanelKind::Down);  // slot 3
    EXPECT_EQ(previews().size(), 2u);  // the stop of the earlier one, then this
}

TEST_F(Preview, LeavingTheScreenStopsThePreview) {
    app().open_samples();
    browser().view = SamplesView::Ram;
    browser().ram_cursor = 5;
    key(PanelKind::Yes, true);
    previews();
    key(PanelKind::No);  // to the top menu: still playing
    EXPECT_TRUE(previews().empty());
    key(PanelKind::No);  // to the main screen
    const auto sent = previews();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(std::get<cmd::StopPreview>(sent[0].payload).track, 6u);
    EXPECT_FALSE(app().preview_track);
    EXPECT_EQ(app().screen, Screen::Main);
}

}  // namespace
}  // namespace quill::samples_test
