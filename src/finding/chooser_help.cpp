// " Search Help ": the search method chooser's help on the two ways of finding
// an idea and on editing from each.
#include <string_view>

#include "common/message_panel.h"
#include "finding/find_screens.h"

namespace notionex {
namespace {

constexpr CellRect kWindow{5, 5, 40, 72};
constexpr std::string_view kTitle = " Search Help ";

// Lines of at most 61 characters; an empty line between paragraphs.
constexpr std::string_view kHelpText =
    "Whether you wish to EDIT, PRINT or simply VIEW a file, you \r"
    "can find the items of the active file in two ways: by LIST\r"
    "or by TEXT SEARCH.\r"
    "\n\r"
    "LIST shows every item of the active file in the order they\r"
    "were originally added, up to a maximum of 500 items.\r"
    "\n\r"
    "TEXT SEARCH lists all the items that contain the text you\r"
    "provide.  When nothing matches, you are offered another\r"
    "search.\r"
    "\n\r"
    "When you EDIT from a LIST, you come back to the list again\r"
    "and again, until you choose not to edit any more.\r"
    "\n\r"
    "When you EDIT from a TEXT SEARCH, you edit one item and the\r"
    "Main Menu comes back: the edited item might no longer match\r"
    "the text you searched for.  To edit again, give the\r"
    "criteria again.\r";

constexpr PanelText kTexts[] = {PanelText::in_cells({3, 3, 34, 64}, kHelpText)};

}  // namespace

const MessagePanel kChooserHelpWindow{kWindow,  PanelStyle::Plain, kTexts,  {},
                                      {33, 55}, nullptr,           nullptr, kTitle};

void run_chooser_help(Program& p) {
    show_message_panel(p, kChooserHelpWindow);
}

}  // namespace notionex
