#include "common/common_lists.h"
#include "files/file_manager.h"
#include "platform/display/display.h"

namespace notionex {

void show_no_file_warning(Program& program) {
    Display& d = program.display;
    const CellRect panel{12, 16, 31, 56};
    d.open_panel(panel, PanelStyle::Message);
    d.select_font(FontId::HelvNarrow12);
    d.draw_text(
        27, 54,
        "Whoops!  You have not told me which\r\rfile you wish to work with.  Please\r\rchoose the File "
        "Icon from the main\r\rmenu, then activate a file by choosing\r\rSELECT File.");
    d.frame({104, 88, 175, 99}, FrameStyle::One);
    d.line(175, 99, 183, 99, LineStyle::One);
    d.line(183, 99, 183, 159, LineStyle::One);
    d.line(173, 148, 184, 159, LineStyle::One);
    d.line(183, 158, 193, 148, LineStyle::One);
    d.fill({228, 127, 315, 144}, Colour::LightGreen);
    run_continue_button(program, 16, 29);
    d.close_panel(panel);
}

}  // namespace notionex
