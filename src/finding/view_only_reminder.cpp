// The reminder before a view-only find: what is viewed there cannot be changed.
#include "common/common_lists.h"
#include "common/message_panel.h"
#include "finding/find_flows.h"
#include "finding/find_screens.h"

namespace notionex {
namespace {

// Pixels relative to the panel.
void draw_marks(Display& d) {
    d.line(105, 129, 142, 129, LineStyle::One);
    d.frame({32, 47, 384, 167}, FrameStyle::One);
}

constexpr PanelText kTexts[] = {
    {FontId::HelvNarrow18,
     48,
     57,
     "Please keep in mind, SELECTing files\r\rto VIEW enables you to view them, only.  \r\rSelect EDIT if you "
     "wish to change their\r\rcontents.",
     TextClip::None,
     {},
     LineSpacing::Tight}};
constexpr PanelCell kButton{22, 19};
constexpr PanelFace kFaces[] = {{continue_face(kButton.row, kButton.col)}};

}  // namespace

const MessagePanel kViewOnlyReminder{{10, 15, 35, 66}, PanelStyle::Message, kTexts, kFaces, kButton,
                                     nullptr,          draw_marks};

void run_view_only_reminder(Program& p) {
    show_message_panel(p, kViewOnlyReminder);
}

}  // namespace notionex
