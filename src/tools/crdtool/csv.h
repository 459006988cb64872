// CSV as export writes it and import reads it: cells separated by commas,
// rows ended by CR LF (LF alone is read too), a cell quoted when it holds a
// comma, a quote or a line break, with its quotes doubled. A cell that begins
// with =, +, -, @, a tab or a CR, which a spreadsheet would run as a formula,
// is written quoted with an apostrophe before it, which a spreadsheet shows
// as text; so is one that begins with an apostrophe followed by one of those
// or another apostrophe. The reader takes that apostrophe off a quoted cell
// again, so every text comes back as it was.

#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "tools/crdtool/import_input.h"

namespace notionex::crdtool {

// Whether `text` is written behind an apostrophe, as above.
bool csv_needs_guard(std::string_view text);
// Whether `text` holds a comma, a quote or a line break, and so is quoted.
bool csv_needs_quotes(std::string_view text);

// `text` as one CSV cell, guarded as above, appended to `out` (a string or
// any buffer with append and +=).
template <class Out>
void append_csv_cell(Out& out, std::string_view text) {
    const bool guard = csv_needs_guard(text);
    if (!guard && !csv_needs_quotes(text)) {
        out.append(text);
        return;
    }
    out += guard ? "\"'" : "\"";
    size_t start = 0;
    for (size_t q = text.find('"'); q != std::string_view::npos; q = text.find('"', start)) {
        out.append(text.substr(start, q + 1 - start));
        out += '"';
        start = q + 1;
    }
    out.append(text.substr(start));
    out += '"';
}

// One row of a CSV text as CsvReader reads it: its first cells (up to the
// most asked for; the others are only counted), each up to kMaxTextBytes.
struct CsvRow {
    size_t count = 0;                // the cells of the row
    size_t kept = 0;                 // the first cells, held in cells[0 .. kept)
    std::vector<std::string> cells;  // (their strings are used again row after row)
    std::vector<uint8_t> cut;        // per cell kept: it was longer than kMaxTextBytes
};

// Reads the rows of a CSV text one at a time, a piece of the input at a time.
// A CR that does not come before a LF is refused outside a quoted cell (rows
// end with CR LF or LF), as is a NUL byte anywhere: no text holds one.
class CsvReader {
  public:
    explicit CsvReader(ImportInput& input);

    // Reads the next row into `row`, keeping its first `most_cells` cells;
    // false at the end of the text, or on a malformed row (then `error` says
    // where and why, and it stays false).
    bool next_row(CsvRow* row, size_t most_cells, std::string* error);

  private:
    // Reads one cell (kept in `cell` and `*cut` when given); false with
    // `error` on a malformed one.
    bool read_cell(std::string* cell, bool* cut, size_t row_line, std::string* error);
    // After a cell: true at the end of the row (taken), false before the
    // next cell (the comma taken); `*bad` when neither follows.
    bool row_ends(bool quoted, bool* bad, std::string* error);
    bool refuse(std::string* error, std::string why);

    ImportInput& m_in;
    size_t m_line = 1;
    bool m_failed = false;
    bool m_started = false;
};

}  // namespace notionex::crdtool
