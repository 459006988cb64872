#pragma once

#include <string_view>

#include "platform/display/display.h"

namespace notionex {

// Drawing helpers shared by the file manager's screens.

// Draws at absolute screen coordinates while a panel or window is open: the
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

// As much of the end of a text value (up to its first control character, its
// filler blanks dropped) as fits `room` pixels in `font`: a long path shows the
// file's own name.
std::string_view end_of_value(const Font* font, std::string_view value, int room);

}  // namespace notionex
