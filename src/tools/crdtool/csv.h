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

// `text` as one CSV cell, guarded as above.
std::string csv_cell(std::string_view text);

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
