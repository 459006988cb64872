#pragma once

#include <array>
#include <string>
#include <string_view>

#include "cards/idea_card.h"
#include "common/message_panel.h"
#include "common/program.h"
#include "platform/printer/printer_port.h"

namespace notionex {

// The three reports of the main menu's printing column. Each checks the
// printer first: when it is not ready the printer-error panel is shown and
// nothing is sent. Otherwise a "please wait" notice stays up while the pages
// are sent, as one job named after the report and the active file; Esc, on
// the notice or on the device-error panel, stops the report. A note then says
// where the report went. Each ends with the active file closed.

// Every idea of the active file, one a page, with its first 12 description lines.
void run_print_all(Program& program);
// The idea in the `IDEAS` card buffer, with all 35 description lines; the
// file is not read.
void run_print_selected(Program& program);
// The paged list of dates, titles and categories of the active file, 24 a page.
void run_print_titles(Program& program);

// The " HELP WITH PRINTING " window.
void run_printing_help(Program& program);
// The panel that says the printer is not ready (closed by Continue or Esc),
// with `reason` (the port's: the queue paused or rejecting jobs, the device
// missing) in small print under it; none when empty.
void show_printer_error_panel(Program& program, std::string_view reason = {});
// That panel as data: its small print goes into `print` and its texts into
// `texts`, which must outlive it.
MessagePanel printer_error_panel(std::string_view reason, std::string& print,
                                 std::array<PanelText, 2>& texts);

// What came of a report: the note after it says so, and where it went.
enum class PrintOutcome : uint8_t { Printed, Stopped, NothingPrinted };
// The note after a report, shown for a moment (one and a half seconds, or
// until the next input, which is left for the next screen): what came of it
// and where it went, the print queue by its name, a file or a device by its
// path (from "~" inside the home directory).
void show_printed_note(Program& program, PrintOutcome outcome, const PrinterPlace& place);
// The note as data, for `home`; its text goes into `text` and `texts`.
MessagePanel printed_note_panel(PrintOutcome outcome, const PrinterPlace& place, const std::string& home,
                                std::string& text, std::array<PanelText, 1>& texts);

}  // namespace notionex
