#pragma once

#include <string>
#include <string_view>

namespace notionex {

// A sheet of paper and the margins the text keeps, in points (1/72 inch).
struct PageSetup {
    double width = 0, height = 0;
    double top = 0, bottom = 0, left = 0, right = 0;
};

// The two sizes a report is laid out for, with the report's own margins.
PageSetup a4_page();
PageSetup letter_page();

// The page for a sheet of `width` x `length` hundredths of a millimetre with
// the device's own margins (also in hundredths of a millimetre), as a print
// queue describes its default medium: Letter for a Letter-sized sheet, A4 for
// any other (or none); each margin the larger of the device's and the report's.
PageSetup page_for_medium(int width, int length, int top, int bottom, int left, int right);

// The system's paper size for output that no queue describes: Letter when
// $PAPERSIZE or /etc/papersize says "letter", else A4.
PageSetup system_page();

// The report's print-line bytes (DOS character set, lines ending in CR LF,
// pages ending in a form feed) as a PDF document: one PDF page for each report
// page, every line in DejaVu Sans Mono at one fixed pitch, as real text (each
// character can be searched for and copied), the widest line (at least 80
// columns) filling the width between the margins. `title` becomes the
// document's title, which viewers show. The document is tagged for assistive
// technology: a Document of one paragraph for each line with text, the
// language English. Empty when the document could not be made.
std::string report_pdf(std::string_view dos, const PageSetup& page, std::string_view title);

}  // namespace notionex
