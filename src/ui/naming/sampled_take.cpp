// YES on the naming screen for a recorded take: the marked range written as
// a WAV file into the recordings folder, then put into the first free slot.
#include <filesystem>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <system_error>
#include <utility>

#include <fmt/format.h>

#include "model/folders.hpp"
#include "sample/resample.hpp"
#include "ui/app/app.hpp"
#include "ui/samples/samples.hpp"
#include "wav/wav_writer.hpp"

namespace quill {

namespace fs = std::filesystem;

// The file is written first, at the rate of the recording, and the pool changes only at the end.
// An early return leaves the screen as it is, so after a name clash another name can be tried.
void App::save_sampled_take() {
    if (!sampler_view || !sampler_view->take) return;
    const std::string name = naming_text(name_buffer);
    if (name.empty()) {
        set_status_message("The name is empty");
        return;
    }
    const fs::path folder = recorded_dir();
    const fs::path file = folder / (name + ".wav");
    const auto exists_message = [&] {
        set_status_message_owned(fmt::format("{} exists already in the +Rivur folder: change the name", name));
    };
    std::error_code ec;
    // The status of the link itself is asked for, so a link that points nowhere also counts as a
    // taken name. The error code keeps a failed look-up from throwing; the write below then
    // decides.
    if (fs::exists(fs::symlink_status(file, ec))) {
        exists_message();
        return;
    }

    const SamplerView& view = *sampler_view;
    TakeChannels channels = take_recorded_range(view);
    std::optional<std::span<const float>> right;
    // A mono take hands the writer no right channel.
    if (view.stereo) right = std::span<const float>(channels.right);
    // The file takes its name only when nothing is there: a file that came
    // after the look-up above is never written over.
    const Result<fs::path> written = write_wav_new(
        folder, [&](std::size_t n) { return n == 0 ? std::optional<fs::path>(file) : std::nullopt; },
        channels.left, right, view.sample_rate);
    // The callback offers the chosen path once and then nothing, so a taken name ends in this
    // exact error text instead of a numbered variant.
    if (!written) {
        if (written.error() == "no free file name") exists_message();
        else set_status_message_owned(fmt::format("Save failed: {}", written.error()));
        return;
    }
    const std::string path_text = written->native();

    // Only the copy for the pool is converted to the device's rate; the WAV file keeps its own.
    if (view.sample_rate != static_cast<std::int32_t>(sample_rate)) {
        Result<std::vector<float>> left = resample_cubic(channels.left, view.sample_rate, sample_rate);
        Result<std::vector<float>> right_at_rate = resample_cubic(channels.right, view.sample_rate, sample_rate);
        if (!left || !right_at_rate) {
            set_status_message_owned(fmt::format("Save failed: {}", left ? right_at_rate.error() : left.error()));
            return;
        }
        channels.left = std::move(*left);
        channels.right = std::move(*right_at_rate);
    }

    const std::optional<std::uint64_t> slot = free_sample_slot(project, std::nullopt);
    // Ends the sampling view, also when the slots are full, since the take is on disk by now.
    // `view` refers into it and must not be used from here on.
    sampler_view.reset();
    if (!slot) {
        screen = Screen::Sampling;
        set_status_message_owned(fmt::format("Saved {}, but the 1016 sample slots are full", path_text));
        return;
    }
    // The channels are moved into the shared sample and are empty afterwards; the name is copied
    // because the slot's reference needs it too.
    auto sample = std::make_shared<const SampleData>(SampleData{std::move(channels.left), std::move(channels.right), name});
    set_pool_sample(*slot, SampleRef{name, path_text}, std::move(sample));
    saved_sample_slot = slot;
    dirty = true;
    screen = Screen::Assign;
    set_status_message_owned(fmt::format("Saved {}", path_text));
}

}  // namespace quill
