// " WORKing with idea files ": the help behind the "?" of the ideas column.
#include <string_view>

#include "common/message_panel.h"
#include "ideas/working_with_files_help.h"

namespace notionex {
namespace {

// Pixels relative to the window.
void draw_picture(Display& d) {
    (void)d.draw_image("ideas_column", 66, 24, {66, 24, 158, 82});
}

// The blanks that closed the last line are left out: they would reach under
// the Continue button.
constexpr PanelText kTexts[] = {
    {FontId::HelvNarrow18,
     78,
     77,
     "When you want to ADD a new idea, or EDIT an\rexisting one, these are the buttons you will\ruse.  "
     "Assuming you have used FILE MGR to \ractivate a file:\r\r  1.  To ADD a new idea, select the ADD "
     "icon.\r      You will be presented with a blank card\r      on which you will capture that great\r   "
     "   idea.\r\r  2.  Choose EDIT when you wish to alter or\r      delete an existing idea you have \r      "
     "previously entered and saved.",
     TextClip::None,
     {},
     LineSpacing::Tight}};

}  // namespace

// The Continue button's face is not filled.
const MessagePanel kWorkingWithFilesHelp{
    {4, 7, 41, 72}, PanelStyle::Plain,       kTexts,       {},
    {32, 49},       draw_column_help_ground, draw_picture, " WORKing with idea files "};

void run_working_with_files_help(Program& p) {
    show_message_panel(p, kWorkingWithFilesHelp);
}

}  // namespace notionex
