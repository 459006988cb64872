#pragma once

#include "cards/idea_card.h"
#include "common/message_panel.h"
#include "common/program.h"

namespace notionex {

// The three reports of the main menu's printing column. Each checks the
// printer first: when it is not ready the printer-error panel is shown and
// nothing is sent. Otherwise a "please wait" notice stays up while the pages
// are sent, as one job named after the report and the active file; Esc
// between two pages stops the report. Each ends with the active file closed.

// Every idea of the active file, one a page, with its first 12 description lines.
void run_print_all(Program& program);
// The idea in the `IDEAS` card buffer, with all 35 description lines; the
// file is not read.
void run_print_selected(Program& program);
// The paged list of dates, titles and categories of the active file, 24 a page.
void run_print_titles(Program& program);

// The " HELP WITH PRINTING " window.
void run_printing_help(Program& program);
// The panel that says the printer is not ready (closed by Continue or Esc).
void show_printer_error_panel(Program& program);

// The printing screens' panels as data: the help window's text in its window
// with the Continue button (the "please wait" notices: printing/print_notice.h).
const MessagePanel& printing_help_panel();
// Every panel of the printing screens, for the checks of their texts' fit.
std::span<const NamedPanel> printing_panels();

}  // namespace notionex
