#include "files/file_screens.h"

#include "platform/display/name_fit.h"
#include "platform/display/screen_loop.h"

namespace notionex {

void draw_cell_text(Display& d, const CellRect& box, std::string_view text) {
    d.select_font(kFieldFont);
    d.draw_text_in_cells(box, text);
}

std::string_view end_of_value(const Font* font, std::string_view value, int room) {
    size_t n = 0;
    while (n < value.size() && static_cast<uint8_t>(value[n]) > 13)
        ++n;
    // Trailing blanks show nothing: they take no room from the name.
    return end_that_fits(font, without_filler_blanks(value.substr(0, n)), room);
}

}  // namespace notionex
