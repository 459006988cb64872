#include "files/file_screens.h"

#include "common/common_lists.h"
#include "platform/display/font.h"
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
    value = value.substr(0, n);
    // Trailing blanks show nothing: they take no room from the name.
    while (!value.empty() && value.back() == ' ')
        value.remove_suffix(1);
    if (const Font* f = d.font())
        while (!value.empty() && text_width(*f, value) > room)
            value.remove_prefix(1);
    d.draw_text(x, y, value);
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
