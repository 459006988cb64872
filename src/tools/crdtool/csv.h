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
#include <string>
#include <string_view>
#include <vector>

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

// Reads the rows of a CSV text one at a time.
class CsvReader {
  public:
    explicit CsvReader(std::string_view text);

    // Reads the next row into `cells`; false at the end of the text, or on a
    // malformed row (then `error` says where and why, and it stays false).
    bool next_row(std::vector<std::string>* cells, std::string* error);

  private:
    std::string_view text_;
    size_t pos_ = 0;
    size_t line_ = 1;
    bool failed_ = false;
};

}  // namespace notionex::crdtool
