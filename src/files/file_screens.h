#pragma once

#include <string_view>

#include "common/program.h"
#include "platform/display/display.h"

namespace notionex {

// Drawing helpers shared by the file manager's screens.

// Draws at absolute design coordinates while a panel or window is open: the
// origin is the screen's top-left for as long as the scope lives.
class AbsoluteDrawing {
  public:
    explicit AbsoluteDrawing(Display& d) : m_d(d) {
        m_d.push_origin({0, 0, kScreenRows - 1, kScreenCols - 1});
    }
    ~AbsoluteDrawing() { m_d.pop_origin(); }
    AbsoluteDrawing(const AbsoluteDrawing&) = delete;
    AbsoluteDrawing& operator=(const AbsoluteDrawing&) = delete;

  private:
    Display& m_d;
};

// Draws a text into a cell box (relative to the origin) one character a cell,
// in the fixed 8 x 8 font the boxes are laid out for.
void draw_cell_text(Display& d, const CellRect& box, std::string_view text);

// Draws a text value at (x, y) in the current font, showing as much of its end as
// fits `room` pixels: a long path shows the file's own name.
void draw_value_end_first(Display& d, int x, int y, std::string_view value, int room);

// A message panel whose text lies in a cell box, closed by the `Continue Button`
// list at (button_row, button_col) of the panel; all relative to the panel but
// the panel itself.
struct MessagePanel {
    CellRect panel;
    CellRect text_box;
    std::string_view text;
    int button_row = 0;
    int button_col = 0;
};

// Shows the panel and waits for Continue or Esc (the program's choice tells
// which). `decorate`, when given, draws more into the panel before the button.
void show_message_panel(Program& program, const MessagePanel& message, void (*decorate)(Display&) = nullptr);

}  // namespace notionex
