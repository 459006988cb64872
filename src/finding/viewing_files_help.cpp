// " VIEWing idea files ": the help behind the "?" of the viewing column.
#include <string_view>

#include "common/common_lists.h"
#include "common/message_panel.h"
#include "finding/find_flows.h"
#include "finding/find_screens.h"

namespace notionex {
namespace {

// Pixels relative to the window.
void draw_picture(Display& d) {
    (void)d.draw_image("viewing_column", 50, 19, {50, 19, 133, 65});
}

// The \r characters alone set the line breaks on screen. The places where the literal is split in
// the source fall in mid-line and leave no trace, since adjacent literals are joined. The blanks
// after a \r are the hanging indent of the two numbered options.
constexpr PanelText kTexts[] = {
    {FontId::HelvNarrow18,
     78,
     67,
     "There may be times when you wish simply to\rview the ideas you have created rather than\rEDITing or "
     "PRINTing them.  VIEWing files gives\ryou two options:\r\r  1.  You may search for an idea by Date, "
     "\r      Title, Category or Description.  You \r      need not fill in any of these in its \r      "
     "entirety.  You may use words or even \r      parts of words to search for idea files.\r\r  2.  You "
     "may VIEW an idea selected from a \r      list of all the ideas in the active file.",
     TextClip::None,
     {},
     LineSpacing::Tight}};
// Both the drawn face and the panel's button take their place from this cell, so moving it moves
// the two together.
constexpr PanelCell kButton{35, 54};
constexpr PanelFace kFaces[] = {{continue_face(kButton.row, kButton.col)}};

}  // namespace

// The window and the ground routine are the shared ones for column help; the text, the picture and
// the title are this window's own.
const MessagePanel kViewingFilesHelp{
    kColumnHelpWindow, PanelStyle::Plain,       kTexts,       kFaces,
    kButton,           draw_column_help_ground, draw_picture, " VIEWing idea files "};

void run_viewing_files_help(Program& p) {
    show_message_panel(p, kViewingFilesHelp);
}

}  // namespace notionex
