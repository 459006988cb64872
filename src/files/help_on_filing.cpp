// The " Help on Filing " window of the file manager.
#include "common/message_panel.h"
#include "files/file_flows.h"
#include "files/files_catalogue.h"

namespace notionex {
namespace {

// Rows 5 to 39 and columns 8 to 73, both ends included, make 35 by 66 cells, or 280 by 528 pixels.
// The text, the button and its face are placed from this window's top-left corner, so they move
// along with it.
constexpr CellRect kWindow{5, 8, 39, 73};
constexpr std::string_view kTitle = " Help on Filing ";
constexpr int kTextX = 29, kTextY = 32;
constexpr std::string_view kText =
    "The FILE MANAGER feature of NOTIONEX allows you to create a \r"
    "special file for each category of information you keep, and to\r"
    "organise each one in the way that makes the most sense to you.\r"
    "\r"
    "One file might hold only information about a hobby, for\r"
    "instance \"RAILROAD.CRD\", and another only recipes, \"RECIPES.CRD\".\r"
    "Give each file a logical name: NOTIONEX adds the extension CRD\r"
    "that it uses for all of its data files.\r"
    "\r"
    "When you first start NOTIONEX, it will want to know which file\r"
    "you wish to work with.  Come here and SELECT one of the files\r"
    "you have already created.\r"
    "\r"
    "This is also the place to give a file a new name (RENAME) or to\r"
    "remove a file you no longer need (DELETE).  A deleted file is\r"
    "kept in the folder TRASH of the data directory, with the last 20\r"
    "you deleted: SELECT it there to bring it back.";
constexpr int kContinueRow = 32, kContinueCol = 54;
constexpr PanelText kTexts[] = {{FontId::HelvNarrow12, kTextX, kTextY, kText}};
// The face goes with the Continue button but is given in pixels: cell 32, 54 starts at x 54 * 8 =
// 432 and y 32 * 8 = 256, and the face begins 4 pixels left of that and 1 above. Move both
// together.
constexpr PanelFace kFaces[] = {{{428, 255, 515, 272}, ColourNumber{11}}};
constexpr MessagePanel kFilingHelp{
    kWindow, PanelStyle::Message, kTexts, kFaces, {kContinueRow, kContinueCol}, nullptr, nullptr, kTitle};
constexpr NamedPanel kPanels[] = {{"Help on Filing", &kFilingHelp}};

}  // namespace

std::span<const NamedPanel> filing_help_panels() {
    return kPanels;
}

// Continue and Esc both just close the window, so the choice is dropped.
void show_filing_help(Program& program) {
    show_message_panel(program, kFilingHelp);
}

}  // namespace notionex
