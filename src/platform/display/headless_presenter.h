#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/base/clock.h"
#include "platform/display/presenter.h"

namespace notionex {

// One line of a key script.
struct ScriptStep {
    enum class Kind : uint8_t { Key, Click, Choose, Shot, Crash, Wait, Paste, Wheel };
    Kind kind = Kind::Key;
    KeyPress key;      // Kind::Key
    int x = 0, y = 0;  // Kind::Click; Kind::Wheel: x is the lines (negative: up)
    int ms = 0;        // Kind::Wait: how long no input comes
    std::string name;  // Kind::Shot, Kind::Choose (the object's name), Kind::Paste (the text, UTF-8)
    int line = 0;      // line number in the script, for messages
};

// Parses a key script. On a malformed line returns false and sets `*error` to a
// message naming the line. `type TEXT` becomes one key step per character; a
// character without a DOS form is refused there, as the window refuses it, and
// never reaches the program as something else. `choose NAME` names an object
// of the screen loop that runs when the line is reached: NAME is the rest of
// the line after `choose` and one blank, blanks at its end kept, or, when that
// rest starts and ends with a double quote, what stands between the quotes
// (`choose "EXIT  "`). `wait MS` is a pause of MS milliseconds on the virtual
// clock in which no input comes (a screen that waits for input with a time-out
// sees the time-out). `paste TEXT` puts TEXT (the rest of the line, as `type`
// takes it; \n in it is a line break, \\ a backslash) on the clipboard and
// presses Ctrl+V. `wheel N` turns the mouse wheel N lines (negative: up), the
// pointer off the screen, so the list or description with the focus (or the
// screen's first) scrolls.
[[nodiscard]] bool parse_script(const std::string& text, std::vector<ScriptStep>* out, std::string* error);

// A presenter with no window: input comes from a key script, pauses pass on a
// virtual clock, and `shot` lines save the frame buffer as PNG files.
class HeadlessPresenter : public Presenter {
  public:
    HeadlessPresenter(std::vector<ScriptStep> steps, VirtualClock& clock, std::string shots_dir);

    // The frame buffer that shots are taken of.
    void attach(const FrameBuffer* fb) override { m_fb = fb; }

    void present(const FrameBuffer& fb) override;
    InputEvent wait_event() override;
    std::optional<InputEvent> poll_event() override;
    // The next key, click or choice when one stands next in the script; a
    // `shot`, `crash` or `wait` line next is left for the program's next wait.
    std::optional<InputEvent> peek_event() override;
    void pause_ms(int ms) override;
    // The shots that stand next are taken. Then the script's next line (or
    // its end, a quit request) is waiting at once, unless it is a `wait`: then
    // up to `ms` of it pass, and false when input does not come within `ms`.
    bool wait_for_input(int ms) override;
    bool scripted() const override { return true; }

    // Set when a shot could not be written.
    const std::string& shot_error() const { return m_shot_error; }
    // Set when a `choose` line named no object of the screen ("line N: ...").
    const std::string& script_error() const { return m_script_error; }
    void refuse_choice(const InputEvent& ev, const std::string& why) override;
    size_t presents() const { return m_presents; }

  private:
    InputEvent next();
    void take_shot(const ScriptStep& step);

    std::vector<ScriptStep> m_steps;
    size_t m_next = 0;
    int m_waited = 0;  // of the `wait` at m_next, already passed
    VirtualClock& m_clock;
    std::string m_shots_dir;
    const FrameBuffer* m_fb = nullptr;
    std::string m_shot_error;
    std::string m_script_error;
    size_t m_presents = 0;
};

}  // namespace notionex
