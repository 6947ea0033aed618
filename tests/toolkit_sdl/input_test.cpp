// Input through the real window: SDL events pushed into its queue come out of
// the frame as key events with the key map's names, pointer state and widget
// responses; a waker from another thread and requested repaints end a wait.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "support/display.hpp"
#include "ui/toolkit_sdl/testing/inject.hpp"

namespace quill::toolkit {
namespace {

using testing::InjectedKey;
using Clock = std::chrono::steady_clock;

class WindowInput : public test_support::WindowTest {
protected:
    void press_at(int x, int y) {
        ASSERT_TRUE(testing::inject_pointer_motion(window(), x, y));
        ASSERT_TRUE(testing::inject_pointer_button(window(), x, y, PointerButton::Primary, true));
    }
    void release_at(int x, int y) {
        ASSERT_TRUE(testing::inject_pointer_button(window(), x, y, PointerButton::Primary, false));
    }
    // One frame in which the widget claims `rect`; its response.
    Response widget_frame(const Rect& rect, Id id) {
        Response r;
        frame([&](Ui& ui) { r = ui.interact(rect, id); });
        return r;
    }
};

TEST_F(WindowInput, KeysCarryTheirLogicalAndPhysicalNames) {
    struct Case {
        const char* key;       // SDL's key name
        const char* scancode;  // SDL's scan code name ("" for the key's own)
        std::string_view logical;
        std::string_view physical;
    };
    const Case cases[] = {
        {"A", "", "A", "A"},
        {"A", "Q", "A", "Q"},  // an AZERTY "A" lies where the US "Q" does
        {"Z", "Y", "Z", "Y"},
        {"1", "", "1", "1"},
        {"0", "", "0", "0"},
        {"Keypad 1", "", "1", "1"},
        {"Return", "", "Enter", "Enter"},
        {"Keypad Enter", "", "Enter", "Enter"},
        {"-", "", "Minus", "Minus"},
        {"Keypad -", "", "Minus", "Minus"},
        {"=", "", "Equals", "Equals"},
        {"+", "", "Plus", ""},  // no key position of the US layout makes "+"
        {"[", "", "OpenBracket", "OpenBracket"},
        {"`", "", "Backtick", "Backtick"},
        {"'", "", "Quote", "Quote"},
        {"\\", "", "Backslash", "Backslash"},
        {"Space", "", "Space", "Space"},
        {"Escape", "", "Escape", "Escape"},
        {"Delete", "", "Delete", "Delete"},
        {"Left", "", "Left", "Left"},
        {"PageDown", "", "PageDown", "PageDown"},
        {"F1", "", "F1", "F1"},
        {"F24", "", "F24", "F24"},
        {"Left Shift", "", "ShiftLeft", "ShiftLeft"},
        {"Right Ctrl", "", "ControlRight", "ControlRight"},
        {"Left GUI", "", "SuperLeft", "SuperLeft"},
        {"Menu", "", "Menu", "Menu"},
        {"CapsLock", "", "CapsLock", "CapsLock"},
        {"AudioPlay", "", "MediaPlayPause", "MediaPlayPause"},
        {"A", "#100", "A", "IntlBackslash"},  // scan code 100: the ISO key beside left Shift
    };
    for (const Case& c : cases)
        ASSERT_TRUE(testing::inject_key(window(), InjectedKey{c.key, c.scancode})) << c.key;
    frame([&](Ui& ui) {
        const auto& keys = ui.input().keys;
        ASSERT_EQ(keys.size(), std::size(cases));
        for (std::size_t i = 0; i < keys.size(); ++i) {
            EXPECT_EQ(keys[i].logical, cases[i].logical) << cases[i].key;
            EXPECT_EQ(keys[i].physical, cases[i].physical) << cases[i].key << " at " << cases[i].scancode;
            EXPECT_TRUE(keys[i].pressed);
            EXPECT_FALSE(keys[i].repeat);
        }
    });
}

TEST_F(WindowInput, RepeatsReleasesAndModifiersKeepTheirOrder) {
    Modifiers shift;
    shift.shift = true;
    Modifiers ctrl_alt;
    ctrl_alt.ctrl = ctrl_alt.alt = true;
    ASSERT_TRUE(testing::inject_key(window(), {"-", "", true, false, shift}));
    ASSERT_TRUE(testing::inject_key(window(), {"-", "", true, true, shift}));
    ASSERT_TRUE(testing::inject_key(window(), {"-", "", false, false, shift}));
    ASSERT_TRUE(testing::inject_key(window(), {"=", "", true, false, ctrl_alt}));
    EXPECT_FALSE(testing::inject_key(window(), {"NoSuchKey", ""}));
    frame([&](Ui& ui) {
        const auto& in = ui.input();
        ASSERT_EQ(in.keys.size(), 4u);
        EXPECT_TRUE(in.keys[0].pressed && !in.keys[0].repeat && in.keys[0].modifiers.shift);
        EXPECT_TRUE(in.keys[1].pressed && in.keys[1].repeat);
        EXPECT_FALSE(in.keys[2].pressed);
        EXPECT_FALSE(in.keys[2].repeat);
        EXPECT_EQ(in.keys[3].logical, "Equals");
        EXPECT_TRUE(in.keys[3].modifiers.ctrl && in.keys[3].modifiers.alt && in.keys[3].modifiers.command);
        EXPECT_FALSE(in.keys[3].modifiers.shift);
        // As the last key left them (unless another test's window took the keyboard meanwhile).
        if (!in.focus_changed) {
            EXPECT_EQ(in.modifiers, in.keys[3].modifiers);
        }
    });
    // Losing the keyboard lets go of the modifiers. (Windows of other tests on the
    // same display may move the keyboard too: only what follows a loss is checked.)
    ASSERT_TRUE(testing::inject_key(window(), {"Left Shift", "", true, false, shift}));
    ASSERT_TRUE(testing::inject_focus(window(), false));
    frame([&](Ui& ui) {
        EXPECT_TRUE(ui.input().focus_changed);
        EXPECT_FALSE(ui.input().modifiers.any());
    });
    ASSERT_TRUE(testing::inject_focus(window(), true));
    frame([&](Ui& ui) {
        EXPECT_TRUE(ui.input().focused);
        EXPECT_TRUE(ui.input().focus_changed);
    });
}

TEST_F(WindowInput, APressHoldsTheWidgetAndTheReleaseOnItClicks) {
    const Rect key{{100, 100}, {180, 178}};
    const Id id = make_id("ctl", "Trig(4)");
    press_at(140, 140);
    Response r = widget_frame(key, id);
    EXPECT_TRUE(r.hovered && r.pressed && r.held);
    EXPECT_FALSE(r.clicked);
    r = widget_frame(key, id);
    EXPECT_TRUE(r.held);
    EXPECT_FALSE(r.pressed);
    // Dragging away keeps it held; the release away from it is no click.
    ASSERT_TRUE(testing::inject_pointer_motion(window(), 140, 128, 1));
    r = widget_frame(key, id);
    EXPECT_TRUE(r.held);
    EXPECT_EQ(r.drag_delta, (Vec2{0, -12}));
    release_at(140, 128);
    r = widget_frame(key, id);
    EXPECT_FALSE(r.held);
    EXPECT_TRUE(r.clicked);  // released on it: (140, 128) still lies on the key
    press_at(140, 140);
    ASSERT_TRUE(testing::inject_pointer_motion(window(), 300, 250, 1));
    release_at(300, 250);
    widget_frame(key, id);
    r = widget_frame(key, id);
    EXPECT_FALSE(r.held);
    EXPECT_FALSE(r.clicked);
}

TEST_F(WindowInput, AClickShorterThanAFrameStillCounts) {
    const Rect key{{10, 10}, {60, 60}};
    const Id id = make_id("knob", 0);
    press_at(20, 20);
    release_at(20, 20);
    Response r = widget_frame(key, id);
    EXPECT_TRUE(r.pressed && r.held);
    r = widget_frame(key, id);
    EXPECT_TRUE(r.clicked);
    EXPECT_FALSE(r.held);
}

TEST_F(WindowInput, PointerStateAndTheWheelInPoints) {
    ASSERT_TRUE(testing::inject_pointer_motion(window(), 50, 60));
    ASSERT_TRUE(testing::inject_wheel(window(), 0.0f, 1.0f));
    ASSERT_TRUE(testing::inject_wheel(window(), 0.0f, 1.0f));
    ASSERT_TRUE(testing::inject_pointer_button(window(), 50, 60, PointerButton::Secondary, true));
    frame([&](Ui& ui) {
        const PointerState& p = ui.input().pointer;
        ASSERT_TRUE(p.position);
        EXPECT_EQ(*p.position, (Vec2{50, 60}));
        EXPECT_EQ(p.scroll, (Vec2{0, 100}));  // 50 points a notch
        EXPECT_TRUE(p.down[1] && p.pressed[1] && !p.down[0]);
        EXPECT_TRUE(p.any_down());
    });
    frame([&](Ui& ui) {
        EXPECT_EQ(ui.input().pointer.scroll, (Vec2{0, 0}));
        EXPECT_FALSE(ui.input().pointer.pressed[1]);
        EXPECT_TRUE(ui.input().pointer.down[1]);
    });
}

TEST_F(WindowInput, ModalWindowsAskToCloseOnEscapeOrAClickOutside) {
    const Id dialog = make_id("confirm_reset_keys");
    const Rect beneath{{0, 0}, {400, 300}};
    const Id panel = make_id("panel");
    ModalResponse m;
    Response under;
    const auto show = [&] {
        frame([&](Ui& ui) {
            under = ui.interact(beneath, panel);
            m = ui.modal(dialog, ModalStyle{}, [&] {
                ui.label("Are you sure?", TextStyle{20});
                ui.min_width(380);
            });
        });
    };
    show();
    show();
    ASSERT_GE(m.rect.width(), 380.0f);
    EXPECT_FALSE(m.should_close);
    const Vec2 c = m.rect.center();
    press_at(static_cast<int>(c.x), static_cast<int>(c.y));
    show();
    EXPECT_FALSE(m.should_close) << "a click inside";
    EXPECT_FALSE(under.hovered) << "the dialog takes the pointer from what lies beneath";
    release_at(static_cast<int>(c.x), static_cast<int>(c.y));
    show();
    press_at(3, 3);
    show();
    EXPECT_TRUE(m.should_close) << "a click outside";
    release_at(3, 3);
    show();
    EXPECT_FALSE(m.should_close);
    ASSERT_TRUE(testing::inject_key(window(), {"Escape", ""}));
    show();
    EXPECT_TRUE(m.should_close) << "Escape";
    // Once it is no longer shown, the widgets beneath get the pointer again.
    ASSERT_TRUE(testing::inject_pointer_motion(window(), 200, 150));
    Response r = widget_frame(beneath, panel);
    r = widget_frame(beneath, panel);
    EXPECT_TRUE(r.hovered);
}

TEST_F(WindowInput, PopUpMenusOpenCloseFromTheirBodyAndOnAClickOutside) {
    const Id menu = make_id("episode_menu");
    bool open = false;
    bool chosen = false;
    const auto show = [&](bool ask_open) {
        frame([&](Ui& ui) {
            if (ask_open) ui.open_popup(menu);
            open = ui.popup(menu, {100, 100}, AreaStyle{true}, [&] {
                ButtonStyle b;
                b.min_size = {120, 26};
                if (ui.button("Tutorial 3", b)) {
                    chosen = true;
                    ui.close_popup();
                }
            });
        });
    };
    show(false);
    EXPECT_FALSE(open);
    show(true);
    EXPECT_TRUE(open);
    show(false);
    EXPECT_TRUE(open) << "it stays open by itself";
    // The button lies at the menu's top left, inside its margin.
    press_at(120, 115);
    show(false);
    release_at(120, 115);
    show(false);
    EXPECT_TRUE(chosen);
    show(false);
    EXPECT_FALSE(open);
    show(true);
    show(false);
    ASSERT_TRUE(open);
    press_at(380, 280);
    show(false);
    release_at(380, 280);
    show(false);
    EXPECT_FALSE(open) << "a click outside closes it";
}

TEST_F(WindowInput, AWakerFromAnotherThreadEndsAWait) {
    frame();
    auto waker = window().waker();
    std::atomic<bool> woken{false};
    std::thread midi([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(150));
        woken = true;
        waker->wake();
    });
    // Without input or a requested repaint the wait lasts until the wake-up;
    // events the window system still sends end a wait early and are taken in a frame.
    int waits = 0;
    for (; waits < 50; ++waits) {
        window().wait_for_frame();
        if (woken) break;
        window().begin_frame();
        window().end_frame();
    }
    midi.join();
    EXPECT_TRUE(woken);
    EXPECT_LT(waits, 50);
    // A waker that outlives the window does nothing.
    window_.reset();
    waker->wake();
}

TEST_F(WindowInput, ARequestedRepaintEndsTheWaitAtItsTime) {
    frame();
    const auto start = Clock::now();
    const auto due = start + std::chrono::milliseconds(250);
    for (int i = 0; i < 50 && Clock::now() < due; ++i) {
        // The later request loses to the earlier one.
        window().request_repaint_after(30.0);
        window().request_repaint_after(std::chrono::duration<double>(due - Clock::now()).count());
        window().wait_for_frame();
        if (Clock::now() >= due) break;
        window().begin_frame();  // an event of the window system: take it and wait on
        window().end_frame();
    }
    const auto waited = Clock::now() - start;
    EXPECT_GE(waited, std::chrono::milliseconds(240));
    EXPECT_LT(waited, std::chrono::seconds(5));
}

TEST_F(WindowInput, CloseRequestsEndTheWaitAtOnce) {
    frame();
    ASSERT_TRUE(testing::inject_quit(window()));
    const auto start = Clock::now();
    window().wait_for_frame();
    EXPECT_LT(Clock::now() - start, std::chrono::seconds(2));
    EXPECT_TRUE(window().close_requested());
    frame([](Ui& ui) { EXPECT_TRUE(ui.input().close_requested); });
}

// Mouse focus with the display's own pointer: the window sits in the screen's
// lower right corner, away from the other tests' windows, with another
// program's window left of it.
class MouseFocus : public test_support::WindowTest {
protected:
    toolkit::WindowOptions options() const override {
        toolkit::WindowOptions o = WindowTest::options();
        o.inner_size = {300, 200};
        o.position = Vec2{1560, 940};
        return o;
    }
    // Frames until `done` holds, at most `count` of them, 20 ms apart (events
    // reach the window and the X server in their own time).
    template <typename F>
    bool frames_until(F&& done, int count = 100) {
        for (int i = 0; i < count; ++i) {
            frame();
            if (done()) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return false;
    }
};

// A drag begun in another program that crosses the window, as a selection or
// a file dragged across it, leaves the keyboard where it is: SDL never saw the
// press, the X server did. Moved with no button held, the pointer brings the
// window the keyboard.
TEST_F(MouseFocus, ADragFromAnotherProgramLeavesTheKeyboardWhereItIs) {
    window().set_mouse_focus(true);
    const auto other = testing::OtherProgram::open(window());
    if (!other) {
        if (test_support::display_required()) FAIL() << "no second client with XTest on the display";
        GTEST_SKIP() << "no XTest";
    }
    // Tests beside this one may move the keyboard elsewhere; the window must not hold it.
    frames_until([&] { return other->has_keyboard(); });
    ASSERT_FALSE(other->window_has_keyboard());
    ASSERT_TRUE(other->move_to(-120, 100));  // over the other program's window
    ASSERT_TRUE(other->press(true));
    for (int x = 10; x < 300; x += 40) {
        ASSERT_TRUE(other->move_to(x, 100 + x / 10));
        frame();
    }
    // Given the time a raise takes to reach the X server, none came.
    EXPECT_FALSE(frames_until([&] { return other->window_has_keyboard(); }, 25));

    ASSERT_TRUE(other->press(false));  // the drop, over the window
    int x = 280;
    EXPECT_TRUE(frames_until([&] {
        other->move_to(x, 60);
        x = x > 20 ? x - 10 : 280;
        return other->window_has_keyboard();
    }));
}

}  // namespace
}  // namespace quill::toolkit
