// "More Edits?": asked after every edit of an idea taken from the list of all
// ideas; YES shows the list again.
#include <string_view>

#include "common/common_lists.h"
#include "common/message_panel.h"
#include "ideas/edit_idea.h"

namespace notionex {
namespace {

// The text's box and the `y/n` list in cells of the panel.
constexpr PanelText kTexts[] = {
    PanelText::in_cells({6, 4, 14, 27}, "\n\r\n\r\n\rMore Edits?\n\r\r"),
};
constexpr MessagePanel kMoreEdits{{9, 18, 24, 47}, PanelStyle::Plain, kTexts, {}, {11, 17}};

}  // namespace

const NamedPanel kMoreEditsPanel{"Edit: More Edits?", &kMoreEdits, PanelButtons::YesNo};

bool ask_more_edits(Program& p) {
    ObjectList yes_no = make_yes_no_list();
    return ask_in_panel(p, kMoreEdits, yes_no).is(yes_no, kYes);
}

}  // namespace notionex
