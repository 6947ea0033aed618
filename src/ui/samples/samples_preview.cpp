// Previews of the samples browser: the sample of a path (a file that no slot
// holds is decoded beside the user-interface thread and taken over in a later
// frame) and the preview commands.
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

// The sample of the first slot with this path, when that slot holds one.
SharedSample slot_sample_for_path(const App& app, const std::string& path) {
    for (std::size_t i = 0; i < app.project.samples.size(); ++i) {
        if (!app.project.samples[i] || app.project.samples[i]->path != path) continue;
        if (i < app.sample_buffers.size()) return app.sample_buffers[i];
        break;
    }
    return nullptr;
}

void preview_on(App& app, SharedSample sample, std::uint64_t track) {
    if (!sample) {
        app.set_status_message("This sample cannot be read");
        return;
    }
    if (app.preview_track) app.send_command(cmd::StopPreview{*app.preview_track});
    const std::uint64_t end = std::min<std::uint64_t>(PREVIEW_SECONDS * app.sample_rate, sample->left.size());
    app.send_command(cmd::PreviewSample{false, track, 0, end, std::move(sample)});
    app.preview_track = track;
}

}  // namespace

std::function<SharedSample()> decode_for_preview(const App& app, SampleRef ref) {
    return [loader = app.sample_loader, ref = std::move(ref), rate = app.sample_rate]() -> SharedSample {
        if (loader) return load_sample_ref(ref, rate, *loader);
        DecodingSampleLoader decoder(load_sample_cached);
        return load_sample_ref(ref, rate, decoder);
    };
}

SharedSample no_decoded_sample(const std::string&) { return nullptr; }

void App::with_samples_for_paths(const std::vector<std::string>& paths,
                                 std::function<void(App&, const SamplesByPath&)> then) {
    auto found = std::make_shared<SamplesByPath>();
    std::vector<std::pair<std::string, std::function<SharedSample()>>> decodings;
    for (const std::string& path : paths) {
        if (found->contains(path)) continue;
        SharedSample held = slot_sample_for_path(*this, path);
        (*found)[path] = held;
        if (!held) decodings.emplace_back(path, decode_for_preview(*this, SampleRef{"", path}));
    }
    auto hand_over = [found, then = std::move(then)]() -> FileFinish {
        return [found, then](App& app) {
            if (app.finish_on_own_project()) then(app, *found);  // another project opened meanwhile stays
        };
    };
    // A decoding that throws leaves its sample, and those not decoded yet,
    // as samples that cannot be read: `then` tells as it tells of those.
    start_file_work(
        [found, decodings = std::move(decodings), hand_over]() -> FileFinish {
            for (const auto& [path, decode] : decodings) (*found)[path] = decode();
            return hand_over();
        },
        [hand_over](const std::string&) { return hand_over(); });
}

SharedSample App::sample_for_path(const std::string& path) {
    if (SharedSample held = slot_sample_for_path(*this, path)) return held;
    return decode_for_preview(*this, SampleRef{"", path})();
}

void App::preview_sample(SharedSample sample) {
    preview_decode.cancel();
    decoding_preview = std::monostate{};
    preview_on(*this, std::move(sample), track);
}

void App::preview_sample_under_cursor() {
    const SamplesBrowser& b = samples_browser;
    if (b.view == SamplesView::Drive) {
        if (b.list_cursor >= b.rows.size()) return;
        const auto* file = std::get_if<sample_row::File>(&b.rows[b.list_cursor]);
        if (!file) return;
        if (SharedSample held = slot_sample_for_path(*this, file->path)) {
            preview_sample(std::move(held));
            return;
        }
        preview_decode.start(decode_for_preview(*this, SampleRef{"", file->path}), no_decoded_sample);
        decoding_preview = SamplesPreview{track};
    } else if (b.view == SamplesView::Ram) {
        const std::uint64_t n = b.ram_cursor;
        if (n >= 1 && n <= sample_buffers.size() && sample_buffers[n - 1]) preview_sample(sample_buffers[n - 1]);
    }
}

void App::stop_preview() {
    preview_decode.cancel();
    decoding_preview = std::monostate{};
    if (!preview_track) return;
    send_command(cmd::StopPreview{*preview_track});
    preview_track.reset();
}

void App::take_decoded_preview() {
    std::optional<SharedSample> decoded = preview_decode.take();
    if (!decoded) return;
    auto done = std::exchange(decoding_preview, std::monostate{});
    if (const auto* p = std::get_if<SamplesPreview>(&done)) {
        // Leaving the screen stops previews; one that comes later stays silent.
        if (screen == Screen::Samples) preview_on(*this, std::move(*decoded), p->track);
    } else if (auto* l = std::get_if<LibraryPreview>(&done)) {
        library.preview_path = l->path;
        library.preview_sample = *decoded;
        if (screen != Screen::Library) return;
        l->trigger.sample = std::move(*decoded);
        send_command(EngineCommand{std::move(l->trigger)});
    }
}

}  // namespace quill
