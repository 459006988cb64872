#include "tools/crdtool/csv.h"

namespace notionex::crdtool {

std::string csv_cell(std::string_view text) {
    if (text.find_first_of(",\"\n\r") == std::string_view::npos) {
        return std::string(text);
    }
    std::string out = "\"";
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
