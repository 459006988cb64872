#include "files/file_screens.h"

#include "common/common_lists.h"
#include "platform/display/name_fit.h"
#include "platform/display/screen_loop.h"

namespace notionex {

void draw_cell_text(Display& d, const CellRect& box, std::string_view text) {
    d.select_font(kFieldFont);
    d.draw_text_in_cells(box, text);
}

void draw_value_end_first(Display& d, int x, int y, std::string_view value, int room) {
    size_t n = 0;
    while (n < value.size() && static_cast<uint8_t>(value[n]) > 13)
        ++n;
    // Trailing blanks show nothing: they take no room from the name.
    d.draw_text(x, y, end_that_fits(d.font(), without_filler_blanks(value.substr(0, n)), room));
}

void show_message_panel(Program& program, const MessagePanel& message, void (*decorate)(Display&)) {
    Display& d = program.display;
    d.open_panel(message.panel, PanelStyle::Message);
    draw_cell_text(d, message.text_box, message.text);
    if (decorate)
        decorate(d);
    run_continue_button(program, message.button_row, message.button_col);
    d.close_panel(message.panel);
}

}  // namespace notionex
