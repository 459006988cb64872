#include "tools/crdtool/csv.h"

namespace notionex::crdtool {

namespace {

// A spreadsheet takes a cell that begins with one of these for a formula.
constexpr std::string_view kFormulaStarts = "=+-@\t\r";

bool is_guard_follower(char c) {
    return kFormulaStarts.find(c) != std::string_view::npos || c == '\'';
}

// A cell written with a leading apostrophe, so that a spreadsheet shows it as
// text: one that begins like a formula, and one that begins with an
// apostrophe followed by such a character or another apostrophe, which would
// otherwise be read back as guarded.
bool needs_guard(std::string_view text) {
    return !text.empty() && (kFormulaStarts.find(text[0]) != std::string_view::npos ||
                             (text.size() >= 2 && text[0] == '\'' && is_guard_follower(text[1])));
}

}  // namespace

std::string csv_cell(std::string_view text) {
    const bool guard = needs_guard(text);
    if (!guard && text.find_first_of(",\"\n\r") == std::string_view::npos) {
        return std::string(text);
    }
    std::string out = guard ? "\"'" : "\"";
    for (char c : text) {
        if (c == '"') {
            out += '"';
        }
        out += c;
    }
    return out + "\"";
}

CsvReader::CsvReader(std::string_view text) : text_(text) {
    // A byte-order mark, as spreadsheets write it, is not part of the first cell.
    if (text_.starts_with("\xEF\xBB\xBF")) {
        pos_ = 3;
    }
}

bool CsvReader::next_row(std::vector<std::string>* cells, std::string* error) {
    cells->clear();
    if (failed_ || pos_ >= text_.size()) {
        return false;
    }
    const size_t row_line = line_;
    std::string cell;
    while (true) {
        if (pos_ < text_.size() && text_[pos_] == '"') {
            // A quoted cell: up to the quote that is not doubled.
            ++pos_;
            while (true) {
                if (pos_ >= text_.size()) {
                    *error = "line " + std::to_string(row_line) + ": a quoted cell has no closing quote";
                    failed_ = true;
                    return false;
                }
                const char c = text_[pos_++];
                if (c == '"') {
                    if (pos_ < text_.size() && text_[pos_] == '"') {
                        cell += '"';
                        ++pos_;
                        continue;
                    }
                    break;
                }
                line_ += c == '\n';
                cell += c;
            }
            // Exactly what export added to a guarded cell is taken off.
            if (cell.size() >= 2 && cell[0] == '\'' && is_guard_follower(cell[1])) {
                cell.erase(0, 1);
            }
            const bool at_end = pos_ >= text_.size() || text_[pos_] == ',' || text_[pos_] == '\n' ||
                                text_.substr(pos_).starts_with("\r\n");
            if (!at_end) {
                *error = "line " + std::to_string(line_) +
                         ": a quoted cell must be followed by a comma or the end of the row";
                failed_ = true;
                return false;
            }
        } else {
            while (pos_ < text_.size() && text_[pos_] != ',' && text_[pos_] != '\n' &&
                   !text_.substr(pos_).starts_with("\r\n")) {
                cell += text_[pos_++];
            }
        }
        cells->push_back(std::move(cell));
        cell.clear();
        if (pos_ < text_.size() && text_[pos_] == ',') {
            ++pos_;
            continue;
        }
        // The end of the row: CR LF, LF or the end of the text.
        pos_ += pos_ < text_.size() ? (text_[pos_] == '\r' ? 2 : 1) : 0;
        ++line_;
        return true;
    }
}

}  // namespace notionex::crdtool
