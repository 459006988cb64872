// The " Help on Filing " window of the file manager.
#include "common/common_lists.h"
#include "files/file_flows.h"
#include "platform/display/screen_loop.h"

namespace notionex {
namespace {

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
    "remove a file you no longer need (DELETE).";
constexpr PixelRect kContinueFace{428, 255, 515, 272};
constexpr int kContinueRow = 32, kContinueCol = 54;

}  // namespace

void show_filing_help(Program& program) {
    Display& d = program.display;
    d.open_window(kWindow, kTitle);
    d.select_font(FontId::HelvNarrow12);
    d.draw_text(kTextX, kTextY, kText);
    d.invert_cells({0, 0, 1, kWindow.cols() - 1});
    d.fill(kContinueFace, Colour::LightGreen);
    run_continue_button(program, kContinueRow, kContinueCol);
    d.close_window(kWindow);
}

}  // namespace notionex
