// Previews of the samples browser: the sample of a path, decoded here on the
// user-interface thread before the engine gets it, and the preview commands.
#include <algorithm>
#include <variant>

#include "factory/refs/sample_cache.hpp"
#include "sample/referenced_samples.hpp"
#include "ui/app/app.hpp"
#include "ui/samples/samples.hpp"

namespace quill {

namespace {

// The longest preview, in seconds.
constexpr std::uint64_t PREVIEW_SECONDS = 10;

}  // namespace

SharedSample App::sample_for_path(const std::string& path) {
    for (std::size_t i = 0; i < project.samples.size(); ++i) {
        if (!project.samples[i] || project.samples[i]->path != path) continue;
        if (i < sample_buffers.size() && sample_buffers[i]) return sample_buffers[i];
        break;
    }
    const SampleRef ref{"", path};
    if (sample_loader) return load_sample_ref(ref, sample_rate, *sample_loader);
    DecodingSampleLoader decoder(load_sample_cached);
    return load_sample_ref(ref, sample_rate, decoder);
}

void App::preview_sample(SharedSample sample) {
    if (!sample) {
        set_status_message("This sample cannot be read");
        return;
    }
    if (preview_track) send_command(cmd::StopPreview{*preview_track});
    const std::uint64_t end = std::min<std::uint64_t>(PREVIEW_SECONDS * sample_rate, sample->left.size());
    send_command(cmd::PreviewSample{false, track, 0, end, std::move(sample)});
    preview_track = track;
}

void App::preview_sample_under_cursor() {
    const SamplesBrowser& b = samples_browser;
    if (b.view == SamplesView::Drive) {
        if (b.list_cursor >= b.rows.size()) return;
        const auto* file = std::get_if<sample_row::File>(&b.rows[b.list_cursor]);
        if (file) preview_sample(sample_for_path(file->path));
    } else if (b.view == SamplesView::Ram) {
        const std::uint64_t n = b.ram_cursor;
        if (n >= 1 && n <= sample_buffers.size() && sample_buffers[n - 1]) preview_sample(sample_buffers[n - 1]);
    }
}

void App::stop_preview() {
    if (!preview_track) return;
    send_command(cmd::StopPreview{*preview_track});
    preview_track.reset();
}

}  // namespace quill
