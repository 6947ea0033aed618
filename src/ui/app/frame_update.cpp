// The order of one frame.
//
//      the main output and the MIDI ports opened beside the interface
//      taken over; an output, stream or port that stopped with its sound
//      server given up and tried again              (audio_start.cpp, settings_apply.cpp)
//   1  focus: the window procedure's mouse-focus flag
//   2  PC keys to panel keys and knob turns (frame_keys.cpp)
//   3  toolbar, status bar and device panel          (the window's FrameView)
//   4  window geometry, not in screenshot runs       (the window's FrameView)
//   5  key-map conflict and confirmation dialogs     (the window's FrameView)
//   6  pattern advance along songs and chains        (frame_patterns.cpp)
//   7  TRACK SWAP hold                               (frame_patterns.cpp)
//   8  MIDI, SysEx and sample-dump input             (frame_midi.cpp)
//      a preview decoded beside the interface        (samples_preview.cpp)
//   9  SAMPLES screen NO hold                        (frame_patterns.cpp)
//      the answer of a file dialog shown beside it   (file_dialog_use.cpp)
//      project files read and written beside it      (file_work.cpp)
//      the project slots' summaries read beside it   (slot_list_wait.cpp)
//      the input that waited for them acts           (input_order.cpp)
//  10  audio devices, record source, recordings      (frame_devices.cpp)
//  11  pattern hand-over to the engine               (frame_patterns.cpp)
//  12  retired engine objects freed                  (frame_patterns.cpp)
//  13  command-line script and screenshot
//  14  the next frame requested
#include <chrono>

#include "ui/app/app.hpp"

namespace quill {

void App::update(const FrameInput& input) {
    follow_output_opening();
    follow_midi_opening();
    follow_midi_ends();
    WINDOW_MOUSE_FOCUS = mouse_focus && !screenshot_run();
    frame_pc_keys(input);
    if (view) {
        view->panels(*this);
        if (!screenshot_run()) view->window_geometry(*this);
        view->dialogs(*this, input);
    }
    advance_patterns();
    time_track_swap();
    handle_midi_input();
    take_decoded_preview();
    time_samples_no_hold();
    follow_file_dialog();
    follow_help_opener();
    follow_file_work();
    follow_slot_summaries();
    let_waiting_input_act();
    follow_storage_figures();
    follow_audio_devices();
    hand_over_pattern();
    free_retired();
    run_script();
    request_next_frame();
}

void App::request_next_frame() {
    if (!ui_context) return;
    const bool engine_busy =
        audio && audio->shared && (load(audio->shared->playing) != 0 || load(audio->shared->recording) != 0);
    if (map_target || screen == Screen::Sampling || engine_busy) ui_context->request_repaint();
    else ui_context->request_repaint_after(std::chrono::milliseconds(100));
}

}  // namespace quill
