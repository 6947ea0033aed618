// The CPU time of one frame of the whole window at 1060 x 900: the App's frame
// with the toolbar, the status bar and the panel laid out into draw lists
// (building_ms), and those lists drawn by OpenGL and presented (drawing_ms).
// Process CPU time, so that the threads of a software OpenGL count; the time
// column is their sum. drawing_wall_ms is the drawing's wall-clock time.
// BM_PanelFrame's changed tiles come from the window's kept tile pictures;
// BM_PanelFrameUnseen draws them all, as for a state not shown before.
// BM_FrameDamageUpdate times the finding of the changed tiles alone, on the
// draw lists of the panel's two frames. Needs a display (scripts/xvfb.sh;
// LIBGL_ALWAYS_SOFTWARE=1 for Mesa's software OpenGL).
// The argument of the frame benchmarks is 1 with the software renderer's kept
// glow pictures, as the window runs there, and 0 without.
#include <benchmark/benchmark.h>

#include <imgui.h>

#include <chrono>
#include <ctime>
#include <memory>
#include <vector>

#include "support/app_rig.hpp"
#include "ui/shell/window_shell.hpp"
#include "ui/toolkit/fonts.hpp"
#include "ui/toolkit_sdl/frame_damage.hpp"
#include "ui/toolkit_sdl/sdl_window.hpp"
#include "ui/toolkit_sdl/testing/inject.hpp"

namespace quill {
namespace {

struct Bench {
    std::unique_ptr<toolkit::Window> window;
    std::unique_ptr<test_support::AppRig> rig;
    std::shared_ptr<shell::ShellView> view;
    std::string error;
};

// The window and the App on the demo song with its sounds, opened once.
Bench& bench() {
    static Bench b = [] {
        Bench out;
        toolkit::WindowOptions o;
        o.inner_size = {1060, 900};
        o.min_frame_interval = 0.0;
        o.fonts = toolkit::program_fonts();
        auto w = toolkit::open_sdl_window(o);
        if (!w) {
            out.error = w.error();
            return out;
        }
        out.window = std::move(*w);
        out.rig = std::make_unique<test_support::AppRig>();
        out.view = std::make_shared<shell::ShellView>(*out.window);
        out.view->set_app(&out.rig->app());
        out.rig->app().view = out.view;
        // Textures, glyphs and the lit keys' glow pictures (a few are made a
        // frame, of a glow drawn before) made before measuring.
        for (int i = 0; i < 24; ++i) {
            if (i >= 3) {
                if (i % 2) out.rig->press(PanelKind::Func);
                else out.rig->release(PanelKind::Func);
            }
            out.window->request_repaint();
            out.window->wait_for_frame();
            shell::run_frame(*out.window, out.rig->app(), *out.view);
            out.rig->take_commands();
        }
        out.rig->release(PanelKind::Func);
        return out;
    }();
    return b;
}

// Process CPU time in seconds.
double cpu_seconds() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// The App's frame: input taken, toolbar, status bar and panel laid out into the
// toolkit's draw lists.
void build(Bench& b) {
    b.window->request_repaint();
    b.window->wait_for_frame();
    toolkit::Ui& ui = b.window->begin_frame();
    b.view->set_ui(&ui);
    b.rig->app().update(shell::frame_input(ui.input()));
    b.view->set_ui(nullptr);
}

// The draw lists drawn by OpenGL and presented.
void draw(Bench& b) {
    b.window->end_frame();
    b.window->present();
}

// Every frame differs from the one before (FUNC held, then let go), so that
// each is drawn: the window leaves out frames that would draw the same picture.
// The window keeps pictures of the tiles it drew, so the two states' changed
// tiles are copied from those; with `forget` it drops them before each frame
// and every changed tile is drawn, as for a state never shown before.
void panel_frames(benchmark::State& state, bool forget) {
    Bench& b = bench();
    if (!b.window) {
        state.SkipWithError(("no window: " + b.error).c_str());
        return;
    }
    toolkit::testing::use_stroke_pictures(*b.window, state.range(0) != 0);
    // Frames of both states drawn before measuring (and the glow pictures
    // made where they are on).
    for (int i = 0; i < 12; ++i) {
        if (i % 2) b.rig->press(PanelKind::Func);
        else b.rig->release(PanelKind::Func);
        build(b);
        draw(b);
        b.rig->take_commands();
    }
    b.rig->release(PanelKind::Func);
    double building = 0, drawing = 0, drawing_wall = 0;
    bool func = false;
    for (auto _ : state) {
        func = !func;
        if (func) b.rig->press(PanelKind::Func);
        else b.rig->release(PanelKind::Func);
        if (forget) toolkit::testing::forget_tile_pictures(*b.window);
        const double t0 = cpu_seconds();
        build(b);
        const double t1 = cpu_seconds();
        const auto w1 = std::chrono::steady_clock::now();
        draw(b);
        const double t2 = cpu_seconds();
        drawing_wall += std::chrono::duration<double>(std::chrono::steady_clock::now() - w1).count();
        b.rig->take_commands();
        building += t1 - t0;
        drawing += t2 - t1;
        state.SetIterationTime(t2 - t0);
    }
    toolkit::testing::use_stroke_pictures(*b.window, true);
    state.counters["building_ms"] = benchmark::Counter(building * 1e3, benchmark::Counter::kAvgIterations);
    state.counters["drawing_ms"] = benchmark::Counter(drawing * 1e3, benchmark::Counter::kAvgIterations);
    state.counters["drawing_wall_ms"] = benchmark::Counter(drawing_wall * 1e3, benchmark::Counter::kAvgIterations);
}

void BM_PanelFrame(benchmark::State& state) { panel_frames(state, false); }
BENCHMARK(BM_PanelFrame)->Arg(1)->Arg(0)->UseManualTime()->Iterations(200)->Unit(benchmark::kMillisecond);

void BM_PanelFrameUnseen(benchmark::State& state) { panel_frames(state, true); }
BENCHMARK(BM_PanelFrameUnseen)->Arg(1)->Arg(0)->UseManualTime()->Iterations(200)->Unit(benchmark::kMillisecond);

// A frame that draws the same picture as the one before: built, then left out.
void BM_UnchangedFrame(benchmark::State& state) {
    Bench& b = bench();
    if (!b.window) {
        state.SkipWithError(("no window: " + b.error).c_str());
        return;
    }
    for (auto _ : state) {
        const double t0 = cpu_seconds();
        build(b);
        draw(b);
        state.SetIterationTime(cpu_seconds() - t0);
        b.rig->take_commands();
    }
}
BENCHMARK(BM_UnchangedFrame)->UseManualTime()->Iterations(500)->Unit(benchmark::kMillisecond);

// A frame's draw lists, copied out of ImGui's draw data.
struct CapturedFrame {
    std::vector<ImDrawList*> lists;
    ImDrawData data;
    CapturedFrame() = default;
    CapturedFrame(const CapturedFrame&) = delete;
    CapturedFrame& operator=(const CapturedFrame&) = delete;
    ~CapturedFrame() {
        for (ImDrawList* l : lists) IM_DELETE(l);
    }
};

// The panel's two frames (FUNC held and let go), as the window last drew them.
std::vector<std::unique_ptr<CapturedFrame>>& panel_draw_data() {
    static std::vector<std::unique_ptr<CapturedFrame>> frames = [] {
        std::vector<std::unique_ptr<CapturedFrame>> out;
        Bench& b = bench();
        if (!b.window) return out;
        for (const bool func : {true, false}) {
            if (func) b.rig->press(PanelKind::Func);
            else b.rig->release(PanelKind::Func);
            build(b);
            draw(b);
            b.rig->take_commands();
            const ImDrawData& d = *ImGui::GetDrawData();
            auto f = std::make_unique<CapturedFrame>();
            for (int i = 0; i < d.CmdListsCount; ++i) f->lists.push_back(d.CmdLists[i]->CloneOutput());
            f->data = d;
            f->data.CmdLists = f->lists.data();
            out.push_back(std::move(f));
        }
        return out;
    }();
    return frames;
}

// Finding the changed tiles of the panel's frames, FUNC held and let go by turns.
void BM_FrameDamageUpdate(benchmark::State& state) {
    auto& frames = panel_draw_data();
    if (frames.size() != 2) {
        state.SkipWithError("no window");
        return;
    }
    const toolkit::sdl::FrameDamage::TextureVersion version = [](ImTextureID) { return std::uint64_t{1}; };
    toolkit::sdl::FrameDamage damage;
    std::size_t turn = 0, changed = 0;
    int triangles = 0;
    for (const ImDrawList* l : frames[0]->lists)
        for (const ImDrawCmd& c : l->CmdBuffer) triangles += static_cast<int>(c.ElemCount / 3);
    for (auto _ : state) {
        const ImDrawData& d = frames[turn++ % 2]->data;
        benchmark::DoNotOptimize(damage.update(d, 1060, 900, 0x2a2a2eff, version));
        changed += damage.changed_tiles().size();
    }
    state.counters["triangles"] = triangles;
    state.counters["changed_tiles"] = benchmark::Counter(static_cast<double>(changed), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_FrameDamageUpdate)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace quill
