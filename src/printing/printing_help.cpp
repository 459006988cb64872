// The " HELP WITH PRINTING " window: what the three reports print.
#include "common/common_lists.h"
#include "printing/printing_catalogue.h"
#include "printing/printing_flows.h"

namespace notionex {

namespace {

constexpr CellRect kWindow{4, 11, 40, 70};
constexpr std::string_view kTitle = " HELP WITH PRINTING ";
constexpr PixelRect kGround{2, 16, 477, 294};
constexpr PixelRect kBox{21, 25, 459, 238};
// One pixel outside kBox on each side, so the two outlines lie against each other.
constexpr PixelRect kFrame{20, 24, 460, 239};
constexpr int kTextX = 51, kTextY = 20;
// The leading \r matters: kTextY is 20, above the frame's top edge at 24, and the empty first line
// moves the heading down.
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
// Places both the button's face and the button itself, which keeps them together.
constexpr int kContinueRow = 31, kContinueCol = 47;

// Runs before the text, which the fill would otherwise cover.
void draw_ground(Display& d) {
    d.fill(kGround, ColourNumber{15});
    d.frame(kBox, FrameStyle::Two);
}

// Runs after the text. Nothing is recoloured here, but the Print All and Print Selected notices
// set no pair of their own and take this one if it was set last. The image starts at y 230, above
// the frame's bottom edge at 239, so it is drawn after the frame it overlaps.
void draw_frame_and_printer(Display& d) {
    d.recolour_pair().a = kColourA;
    d.recolour_pair().b = kColourB;
    d.frame(kFrame, FrameStyle::One);
    (void)d.draw_image(kPrinterImage, kImageX, kImageY, kImageClip);
}

// At the font's line spacing the last lines would run over the frame and the
// printer: the lines lie the glyphs' height apart.
constexpr PanelText kTexts[] = {
    {FontId::HelvNarrow18, kTextX, kTextY, kText, TextClip::None, {}, LineSpacing::Tight}};
constexpr PanelFace kFaces[] = {{continue_face(kContinueRow, kContinueCol), ColourNumber{11}}};
constexpr MessagePanel kHelp{
    kWindow,     PanelStyle::Message,    kTexts, kFaces, {kContinueRow, kContinueCol},
    draw_ground, draw_frame_and_printer, kTitle};

}  // namespace

// Hands out the same object that run_printing_help() shows, so a check of this panel covers what
// the user sees.
const MessagePanel& printing_help_panel() {
    return kHelp;
}

void run_printing_help(Program& program) {
    // Closed whatever ended its loop (Continue or Esc).
    show_message_panel(program, kHelp);
}

}  // namespace notionex
