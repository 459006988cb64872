// The no-file warning: shown instead of an operation on ideas when no
// idea file is active.
#include "common/common_lists.h"
#include "common/message_panel.h"
#include "files/file_flows.h"
#include "files/file_manager.h"
#include "files/files_catalogue.h"

namespace notionex {
namespace {

// A frame round "File Icon" (ending in the blank before "from") and an arrow
// from it to the Continue button: along the empty line under the frame to the
// right of the text, down beside it, and left into the button's side, so that
// it crosses no word.
void draw_arrow(Display& d) {
    d.frame({104, 88, 162, 99}, FrameStyle::One);
    d.line(162, 99, 162, 103, LineStyle::One);
    d.line(162, 103, 321, 103, LineStyle::One);
    d.line(321, 103, 321, 136, LineStyle::One);
    d.line(321, 136, 316, 136, LineStyle::One);
    d.line(316, 136, 320, 132, LineStyle::One);
    d.line(316, 136, 320, 140, LineStyle::One);
}

constexpr PanelText kText[] = {{FontId::HelvNarrow12,
                                27,
                                54,
                                "Whoops!  You have not told me which\r\rfile you wish to work with.  "
                                "Please\r\rchoose the File Icon from "
                                "the main\r\rmenu, then activate a file by choosing\r\rSELECT File.",
                                TextClip::None,
                                {},
                                LineSpacing::Tight}};
constexpr PanelFace kFace[] = {{continue_face(16, 29)}};
constexpr MessagePanel kWarning{{12, 16, 31, 56}, PanelStyle::Message, kText, kFace, {16, 29},
                                nullptr,          draw_arrow};

constexpr NamedPanel kPanels[] = {{"no-file warning", &kWarning}};

}  // namespace

std::span<const NamedPanel> no_file_warning_panels() {
    return kPanels;
}

void show_no_file_warning(Program& program) {
    show_message_panel(program, kWarning);
}

}  // namespace notionex
