// The YES/NO dialogs of the frame: the key-map conflict of key learning, and
// the confirmations of Load example, Reset keys and Factory reset, with what
// each answer does; and the dialogs' bodies.
// Thread: UI
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "ui/app/app.hpp"
#include "ui/toolkit/ui.hpp"

namespace quill::shell {

// ---- bodies

struct TutorialExample {
    std::uint8_t stage;
    std::string_view title;
};
inline constexpr std::array<TutorialExample, 7> TUTORIAL_EXAMPLES{{
    {1, "Tutorials 1 and 2 \u00b7 Your first beat"},
    {3, "Tutorial 3 \u00b7 Choose and shape sounds"},
    {4, "Tutorial 4 \u00b7 Bass and chords"},
    {5, "Tutorial 5 \u00b7 Make it move"},
    {6, "Tutorial 6 \u00b7 Space and mix"},
    {7, "Tutorial 7 \u00b7 More patterns"},
    {8, "Tutorial 8 \u00b7 Make the song"},
}};

// Each sets `result` to true for its first button, false for "Cancel", and
// leaves it alone in a frame without a click.
void confirm_dialog_body(toolkit::Ui& ui, std::string_view first_line, std::string_view second_line,
                         std::string_view ok_label, std::optional<bool>& result);
void key_conflict_dialog_body(toolkit::Ui& ui, std::string_view key_text, const Action& current,
                              const Action& wanted, std::optional<bool>& result);
// The example buttons; a click sets `result` to the row's stage.
void tutorial_example_list(toolkit::Ui& ui, float text_size, float min_width, float min_height,
                           std::optional<std::uint8_t>& result);

// ---- the dialog step

// The confirmation to show: load example, else factory reset, else reset keys.
struct Confirmation {
    std::string first_line;
    std::string second_line;
    std::string ok_label;
    friend bool operator==(const Confirmation&, const Confirmation&) = default;
};
std::optional<Confirmation> pending_confirmation(const App& app);

// How a dialog was left in one frame: a click on a button, or a request to
// close it (Escape, a click outside).
struct ModalAnswer {
    bool should_close = false;
    std::optional<bool> clicked;
};

enum class DialogAnswer : std::uint8_t { Open, Cancelled, Confirmed };

// The answer of a frame: a close request cancels; else a button decides; else
// Enter confirms and Escape cancels. With `keys_ignored` (the frame that raised
// the conflict) only a button counts.
DialogAnswer read_answer(const ModalAnswer& modal, std::span<const KeyEvent> keys, bool keys_ignored) noexcept;

// Where the dialogs are drawn; the window draws them as modal windows.
class DialogSurface {
public:
    virtual ~DialogSurface() = default;
    virtual ModalAnswer confirmation(const Confirmation& texts) = 0;
    virtual ModalAnswer key_conflict(const KeyConflict& conflict) = 0;
};

// The dialog step of a frame: the key-map conflict, then one confirmation;
// each answer carried out. The conflict guard lasts one frame.
void dialog_step(App& app, DialogSurface& surface, std::span<const KeyEvent> keys);

// The answers on their own.
void answer_key_conflict(App& app, DialogAnswer answer);
void answer_confirmation(App& app, DialogAnswer answer);

// The dialogs as the toolkit's modal windows.
class ToolkitDialogs final : public DialogSurface {
public:
    explicit ToolkitDialogs(toolkit::Ui& ui) : ui_(ui) {}
    ModalAnswer confirmation(const Confirmation& texts) override;
    ModalAnswer key_conflict(const KeyConflict& conflict) override;

private:
    toolkit::Ui& ui_;
};

}  // namespace quill::shell
