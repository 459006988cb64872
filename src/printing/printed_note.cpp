// The note after a report: what came of it and where it went (the print queue,
// the file or the printer device), shown for a moment.
#include <array>

#include "common/message_panel.h"
#include "platform/display/file_dialog.h"
#include "platform/display/name_fit.h"
#include "platform/text/dos_charset.h"
#include "printing/printing_flows.h"

namespace notionex {

namespace {

// Rows 16-23, columns 12-69: over the middle of where the notice stood.
constexpr CellRect kNote{16, 12, 23, 69};
constexpr FontId kFont = FontId::HelvNarrow18;
constexpr int kTextX = 24, kTextY = 14;
constexpr int kRoom = (kNote.right - kNote.left + 1) * kCellSize - 2 * kTextX;
// Long enough to read the place, short enough not to hold anyone up; any
// input ends it sooner and is left for the next screen.
constexpr int kShownMs = 1500;

constexpr std::string_view kOutcomes[] = {
    "Your ideas have been printed to",
    "Printing was stopped.  What was printed went to",
    "Nothing was printed to",
};

std::string_view place_words(PrinterPlace::Kind kind) {
    switch (kind) {
        case PrinterPlace::Kind::Queue:
            return "the print queue ";
        case PrinterPlace::Kind::TextFile:
            return "the file ";
        case PrinterPlace::Kind::PdfFile:
            return "the PDF file ";
        case PrinterPlace::Kind::Device:
            return "the printer ";
        case PrinterPlace::Kind::None:
            break;
    }
    return "the printer";
}

}  // namespace

MessagePanel printed_note_panel(PrintOutcome outcome, const PrinterPlace& place, const std::string& home,
                                std::string& text, std::array<PanelText, 1>& texts) {
    const std::string_view words = place_words(place.kind);
    const std::string name = place.kind == PrinterPlace::Kind::Queue || place.kind == PrinterPlace::Kind::None
                                 ? place.name
                                 : home_relative_path(place.name, home);
    const Font& f = font(kFont);
    // The end of a long path, where the file's own name is.
    text = std::string(kOutcomes[static_cast<size_t>(outcome)]) + "\r" + std::string(words) +
           std::string(end_that_fits(&f, dos_shown(name), kRoom - text_width(f, words)));
    texts = {{{kFont, kTextX, kTextY, text}}};
    return {kNote, PanelStyle::Message, texts, {}, {}};
}

void show_printed_note(Program& program, PrintOutcome outcome, const PrinterPlace& place) {
    Display& d = program.display;
    std::string text;
    std::array<PanelText, 1> texts;
    const MessagePanel note = printed_note_panel(outcome, place, session_home(), text, texts);
    (void)open_message_panel(d, note);
    d.flush();
    (void)d.wait_for_input(kShownMs);
    close_message_panel(d, note);
    d.flush();
}

}  // namespace notionex
