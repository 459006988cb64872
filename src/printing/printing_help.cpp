// The " HELP WITH PRINTING " window: what the three reports print.
#include "common/common_lists.h"
#include "printing/printing_flows.h"

namespace notionex {

namespace {

constexpr CellRect kWindow{4, 11, 40, 70};
constexpr std::string_view kTitle = " HELP WITH PRINTING ";
constexpr PixelRect kGround{2, 16, 477, 294};
constexpr PixelRect kBox{21, 25, 459, 238};
constexpr PixelRect kFrame{20, 24, 460, 239};
constexpr int kTextX = 51, kTextY = 20;
constexpr std::string_view kText =
    "\rPRINTING OPTIONS:\r\r1.  PRINT All - Prints out each idea, including\r    the date, title and "
    "description, and \r    category, one per page.\r\r2.  PRINT SELECTED - Allows you to select one\r    "
    "idea at a time to print out in its entirety.\r\r3.  PRINT TITLES ONLY - A report which lists the\r    "
    "title, dates and category of the ideas you \r    have entered into the active file.  \r";
// The pair stays in force for later recolourings.
constexpr uint8_t kColourA = 0, kColourB = 14;
// The printer icon of the main screen's printing column.
constexpr std::string_view kPrinterImage = "printing_column";
constexpr int kImageX = 30, kImageY = 230;
constexpr PixelRect kImageClip{30, 230, 129, 284};
constexpr int kContinueRow = 31, kContinueCol = 47;

}  // namespace

void run_printing_help(Program& program) {
    Display& d = program.display;
    d.open_window(kWindow, kTitle);
    d.invert_cells({0, 0, 1, kWindow.cols() - 1});
    d.fill(kGround, Colour::White);
    d.frame(kBox, FrameStyle::Two);
    d.select_font(FontId::HelvNarrow18);
    d.draw_text(kTextX, kTextY, kText);
    d.recolour_pair().a = kColourA;
    d.recolour_pair().b = kColourB;
    d.frame(kFrame, FrameStyle::One);
    (void)d.draw_image(kPrinterImage, kImageX, kImageY, kImageClip);
    d.fill(continue_face(kContinueRow, kContinueCol), Colour::LightCyan);
    run_continue_button(program, kContinueRow, kContinueCol);
    d.close_window(kWindow);
}

}  // namespace notionex
