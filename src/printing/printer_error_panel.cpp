// The panel a report shows instead of printing when the printer is not ready.
#include <array>
#include <vector>

#include "common/common_lists.h"
#include "common/message_panel.h"
#include "platform/display/name_fit.h"
#include "platform/text/dos_charset.h"
#include "printing/print_notice.h"
#include "printing/printing_catalogue.h"
#include "printing/printing_flows.h"

namespace notionex {

namespace {

// Anchor line 14, rows -15 to +13, columns 18-63.
constexpr int kAnchor = 14, kTop = -15, kBottom = 13, kLeft = 18, kRight = 63;
// Each \r starts a new line, and the doubled one leaves a blank line before the numbered
// questions.
constexpr PanelText kText{FontId::HelvNarrow18,
                          46,
                          57,
                          "I am unable to communicate with\ryour printer.  Check the following\rthen "
                          "try again.  Is the printer:\r\r1.  Out of paper?\r2.  Plugged in?\r3.  "
                          "On-line?\r4.  Using the right printer driver?",
                          TextClip::None,
                          {},
                          LineSpacing::Tight};
// Why the printer is not ready (the queue paused or rejecting jobs, the
// device missing), in small print under the frame, as far as it fits.
constexpr FontId kReasonFont = FontId::HelvNarrow8pt;
constexpr int kReasonX = 31, kReasonY = 218;
// The window's width, 46 columns, less the same margin of kReasonX pixels on the left and on the
// right.
constexpr int kReasonRoom = (kRight - kLeft + 1) * kCellSize - 2 * kReasonX;
// Its bottom edge at 214 stays above the small print, which starts at 218; moving one means
// checking the other.
constexpr PixelRect kFrame{31, 49, 344, 214};
// Black text drawn on white becomes black on yellow.
constexpr uint8_t kColourA = 0, kColourB = 14;
constexpr CellRect kRecolour{6, 4, 26, 42};
constexpr int kContinueRow = 24, kContinueCol = 18;
constexpr PanelFace kFace[] = {{continue_face(kContinueRow, kContinueCol), ColourNumber{11}}};

// Recolouring works on pixels already on the screen, so this has to run once the panel's text is
// drawn. The pair must be set before the cells are recoloured, and it is left set on the display
// afterwards.
void frame_and_recolour(Display& d) {
    d.frame(kFrame, FrameStyle::One);
    d.recolour_pair().a = kColourA;
    d.recolour_pair().b = kColourB;
    d.recolour_cells(d.origin_row() + kRecolour.top, d.origin_col() + kRecolour.left, kRecolour.cols(),
                     kRecolour.rows());
}

}  // namespace

// The panel returned refers to the caller's two buffers, so neither may be changed or destroyed
// while the panel is in use.
MessagePanel printer_error_panel(std::string_view reason, std::string& print,
                                 std::array<PanelText, 2>& texts) {
    // Filled before the texts are built, because the second text refers to this string's
    // characters. A reason that is too long keeps its beginning, unlike the path in the note after
    // a report, which keeps its end.
    print = std::string(start_that_fits(&font(kReasonFont), dos_shown(reason), kReasonRoom));
    texts = {kText, {kReasonFont, kReasonX, kReasonY, print}};
    // With no small print only the first text is passed on. The null entry is where the printing
    // notices give the function that whitens their ground; this panel needs none and gives only
    // the later step, the frame and recolouring.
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
    // Declared outside the call so that both buffers outlive the panel, which is a temporary of
    // the next statement.
    std::array<PanelText, 2> texts;
    show_message_panel(program, printer_error_panel(reason, print, texts));
}

// Built on the first call and kept from then on, so the span and the pointers in its rows stay
// valid for the rest of the program.
std::span<const NamedPanel> printing_panels() {
    // The printer-error panel with the longest reasons a port gives; the note
    // after a report for every outcome and every kind of place, with names
    // longer than it has room for.
    static const std::string kReasons[] = {
        "",
        "The print queue Office_Laser_on_the_second_floor_by_the_kitchen is rejecting jobs",
        "The print service does not answer (print queue Office_Laser_on_the_second_floor)",
        "/home/someone/Documents/a/very/deep/folder/of/printers/lp0: No such file or directory",
        "The printer is switched off",
    };
    static const PrinterPlace kPlaces[] = {
        {PrinterPlace::Kind::Queue, "Office_Laser_on_the_second_floor_by_the_kitchen_door"},
        {PrinterPlace::Kind::TextFile,
         "/home/someone/NOTIONEX/a/very/deep/folder/of/print/outs/PRINTOUT.TXT"},
        {PrinterPlace::Kind::PdfFile, "/home/someone/Documents/reports/of/the/year/IDEAS-REPORT.pdf"},
        {PrinterPlace::Kind::Device, "/dev/usb/lp0"},
        {PrinterPlace::Kind::None, ""},
    };
    static constexpr PrintOutcome kOutcomes[] = {PrintOutcome::Printed, PrintOutcome::Stopped,
                                                 PrintOutcome::NothingPrinted};
    // 5 reasons and 5 places times 3 outcomes: 5 error panels and 15 notes, 20 built panels.
    constexpr size_t kErrors = std::size(kReasons), kNotes = std::size(kPlaces) * std::size(kOutcomes);
    // Fixed arrays, not growing vectors: the panels refer to these strings and texts, and the rows
    // point at the panels, so no element may move once it is filled.
    static std::array<std::string, kErrors + kNotes> prints;
    static std::array<std::array<PanelText, 2>, kErrors> error_texts;
    static std::array<std::array<PanelText, 1>, kNotes> note_texts;
    static std::array<MessagePanel, kErrors + kNotes> built;
    static const std::vector<NamedPanel> panels = [] {
        std::vector<NamedPanel> rows;
        for (size_t i = 0; i < kErrors; ++i) {
            built[i] = printer_error_panel(kReasons[i], prints[i], error_texts[i]);
            rows.push_back({"printer-error panel", &built[i], PanelButtons::Continue});
        }
        // Runs through every pair of place and outcome. For i = 7 the place is 7 % 5 = 2, the PDF
        // file, and the outcome 7 / 5 = 1, Stopped; the panel goes to slot 5 + 7 = 12, after the
        // error panels.
        for (size_t i = 0; i < kNotes; ++i) {
            const PrinterPlace& place = kPlaces[i % std::size(kPlaces)];
            // The home directory is a fixed one matching the sample paths, so the texts do not
            // depend on who runs the checks.
            built[kErrors + i] = printed_note_panel(kOutcomes[i / std::size(kPlaces)], place, "/home/someone",
                                                    prints[kErrors + i], note_texts[i]);
            rows.push_back({"the note after a report", &built[kErrors + i], PanelButtons::None});
        }
        // The notices are static objects of their own, so their addresses can be stored without a
        // copy in the array.
        rows.push_back({"printing notice (Print All)", &print_notice_panel(Report::All), PanelButtons::None});
        rows.push_back(
            {"printing notice (Print Selected)", &print_notice_panel(Report::Selected), PanelButtons::None});
        rows.push_back(
            {"printing notice (Print Titles Only)", &print_notice_panel(Report::Titles), PanelButtons::None});
        rows.push_back({"printing help", &printing_help_panel(), PanelButtons::Continue});
        return rows;
    }();
    return panels;
}

}  // namespace notionex
