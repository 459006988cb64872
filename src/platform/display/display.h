#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/display/input.h"
#include "platform/display/painter.h"
#include "platform/display/presenter.h"

namespace notionex {

enum class WithMouse : uint8_t { No, Yes };

// What the keyboard poll returns: scan code 0 when no key was pressed.
struct PollResult {
    KeyPress key;
    int mouse_x = 0;
    int mouse_y = 0;
    bool mouse_button = false;
    // The click names its object (a headless script's `choose`), which the
    // screen loop that follows takes: a script picks an object at any time.
    bool by_name = false;
};

// The display service: the painter, with the stack of pop-up panels and
// windows that save what they cover, and the input the presenter delivers.
class Display : public Painter {
  public:
    explicit Display(Presenter& presenter);

    Presenter& presenter() { return m_presenter; }

    // Makes what was drawn visible.
    void flush();
    // Lets `units` milliseconds pass.
    void pause(int units);

    // --- Panels and windows --------------------------------------------------
    // Opens a panel over an absolute cell rectangle (clipped to the grid): saves
    // what lies beneath, draws the panel and pushes its corners as the origin.
    void open_panel(const CellRect& cells, PanelStyle style);
    // Pops the origin and puts back what the panel covered. Panels close in
    // reverse order; `cells` must be the rectangle the panel was opened with.
    void close_panel(const CellRect& cells);
    // Opens a titled window: saves the area, draws the frame, pushes the origin and
    // draws the title in the title bar (rows 0-1 of the window).
    void open_window(const CellRect& cells, std::string_view title);
    void close_window(const CellRect& cells);
    size_t open_panel_count() const { return m_saved.size(); }

    // --- Input ---------------------------------------------------------------
    // Returns at once; scan code 0 when no key is waiting. A pending mouse click
    // is not taken (it stays for the screen loop) but counts as input, so the
    // result then has a non-zero scan code and Key::None.
    PollResult poll_key(WithMouse with_mouse);
    // Like poll_key, but never takes anything from the input (only looks).
    PollResult peek_key();
    // Waits for the next input event; throws QuitRequested on a quit request.
    InputEvent wait_event();
    // Waits until input is waiting or `ms` milliseconds have passed, taking
    // nothing; true when input is waiting.
    bool wait_for_input(int ms);
    // Lets go of what a person typed or clicked before now (see Presenter).
    void discard_typed_ahead() { m_presenter.discard_typed_ahead(); }
    // Puts an event back so the next wait_event returns it.
    void unget_event(const InputEvent& ev) { m_pending = ev; }

  private:
    struct Saved {
        CellRect cells;
        PixelRect pixels;
        std::vector<uint8_t> under;
    };

    void save_under(const CellRect& cells);
    void restore_under(const CellRect& cells);
    std::optional<InputEvent> next_pending(bool wait);

    Presenter& m_presenter;
    std::vector<Saved> m_saved;
    std::optional<InputEvent> m_pending;
};

}  // namespace notionex
