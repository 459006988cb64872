// The panel a report shows instead of printing when the printer is not ready.
#include <array>

#include "common/common_lists.h"
#include "common/message_panel.h"
#include "platform/display/name_fit.h"
#include "platform/dos_charset.h"
#include "printing/print_notice.h"
#include "printing/printing_flows.h"

namespace notionex {

namespace {

// Anchor line 14, rows -15 to +13, columns 18-63.
constexpr int kAnchor = 14, kTop = -15, kBottom = 13, kLeft = 18, kRight = 63;
constexpr PanelText kText{FontId::HelvNarrow18, 46, 57,
                          "I am unable to communicate with\ryour printer.  Check the following\rthen "
                          "try again.  Is the printer:\r\r1.  Out of paper?\r2.  Plugged in?\r3.  "
                          "On-line?\r4.  Using the right printer driver?"};
// Why the printer is not ready (the queue paused or rejecting jobs, the
// device missing), in small print under the frame, as far as it fits.
constexpr FontId kReasonFont = FontId::HelvNarrow8pt;
constexpr int kReasonX = 31, kReasonY = 218;
constexpr int kReasonRoom = (kRight - kLeft + 1) * kCellSize - 2 * kReasonX;
constexpr PixelRect kFrame{31, 49, 344, 214};
// Black text drawn on white becomes black on yellow.
constexpr uint8_t kColourA = 0, kColourB = 14;
constexpr CellRect kRecolour{6, 4, 26, 42};
constexpr int kContinueRow = 24, kContinueCol = 18;
constexpr PanelFace kFace[] = {{continue_face(kContinueRow, kContinueCol), ColourNumber{11}}};

void frame_and_recolour(Display& d) {
    d.frame(kFrame, FrameStyle::One);
    d.recolour_pair().a = kColourA;
    d.recolour_pair().b = kColourB;
    d.recolour_cells(d.origin_row() + kRecolour.top, d.origin_col() + kRecolour.left, kRecolour.cols(),
                     kRecolour.rows());
}

}  // namespace

MessagePanel printer_error_panel(std::string_view reason, std::string& print,
                                 std::array<PanelText, 2>& texts) {
    print = std::string(start_that_fits(&font(kReasonFont), dos_shown(reason), kReasonRoom));
    texts = {kText, {kReasonFont, kReasonX, kReasonY, print}};
    return {Display::anchored(kAnchor, kTop, kLeft, kBottom, kRight),
            PanelStyle::Message,
            std::span(texts).first(print.empty() ? 1 : 2),
            kFace,
            {kContinueRow, kContinueCol},
            nullptr,
            frame_and_recolour};
}

void show_printer_error_panel(Program& program, std::string_view reason) {
    // Continue or Esc closes it; there is no retry from here.
    std::string print;
    std::array<PanelText, 2> texts;
    show_message_panel(program, printer_error_panel(reason, print, texts));
}

std::span<const NamedPanel> printing_panels() {
    static std::string print;
    static std::array<PanelText, 2> texts;
    static const MessagePanel error =
        printer_error_panel("The print queue Office_Laser is paused", print, texts);
    static const NamedPanel panels[] = {
        {"printer-error panel", &error, PanelButtons::Continue},
        {"printing notice (Print All)", &print_notice_panel(Report::All), PanelButtons::None},
        {"printing notice (Print Selected)", &print_notice_panel(Report::Selected), PanelButtons::None},
        {"printing notice (Print Titles Only)", &print_notice_panel(Report::Titles), PanelButtons::None},
        {"printing help", &printing_help_panel(), PanelButtons::Continue},
    };
    return panels;
}

}  // namespace notionex
