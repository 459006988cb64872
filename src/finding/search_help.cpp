// The search help window of the query screen: how the text search finds ideas.
#include <string_view>

#include "common/message_panel.h"
#include "finding/find_screens.h"

namespace notionex {
namespace {

// Pixels relative to the window; the text's box in cells of the window.
constexpr CellRect kWindow{4, 8, 41, 72};
constexpr std::string_view kTitle = " HELP WITH THE SEARCH ";

void draw_ground(Display& d) {
    d.fill({2, 15, 517, 302}, ColourNumber{15});
    d.solid_box({30, 40, 490, 271});
    d.frame({29, 39, 491, 272}, FrameStyle::One);
}

// Lines of at most 53 characters; an empty line between paragraphs. The
// video-tape example names the fragments on one line.
constexpr std::string_view kHelpText =
    "With NOTIONEX, you have an unlimited number of ways \r"
    "to find an idea.  Any string of characters that is\r"
    "contained anywhere in the active file can be searched\r"
    "for.  This helps when you remember only part of a\r"
    "name or of a description.\r"
    "\n\r"
    "With the FIND TEXT option, you type the text into the\r"
    "DATE, TITLE, CATEGORY or DESCRIPTION fields.  For\r"
    "example, type June, Jun or jun in the Month field to\r"
    "list the ideas created in June.\r"
    "\n\r"
    "In a file of video tapes, typing\r"
    "Dezove, Dodidu, Mar or Bran in the Description field\r"
    "finds the movies with that actor.\r"
    "\n\r"
    "The search is not case sensitive: capital and small\r"
    "letters are found alike.\r";

constexpr PanelText kTexts[] = {PanelText::in_cells({7, 6, 32, 59}, kHelpText)};
constexpr PanelCell kButton{35, 53};
constexpr PanelFace kFaces[] = {{{420, 279, 507, 296}, ColourNumber{11}}};

}  // namespace

const MessagePanel kSearchHelpWindow{kWindow, PanelStyle::Plain, kTexts,  kFaces,
                                     kButton, draw_ground,       nullptr, kTitle};

void run_search_help(Program& p) {
    show_message_panel(p, kSearchHelpWindow);
}

}  // namespace notionex
