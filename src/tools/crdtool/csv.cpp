#include "tools/crdtool/csv.h"

#include <cstdint>
#include <cstring>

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

bool csv_needs_guard(std::string_view text) {
    return needs_guard(text);
}

bool csv_needs_quotes(std::string_view text) {
    // Eight bytes at a time: does any of them equal one of the four?
    constexpr uint64_t kOnes = 0x0101010101010101ull;
    constexpr uint64_t kHighs = 0x8080808080808080ull;
    const auto has = [](uint64_t x, char c) {
        const uint64_t y = x ^ (kOnes * static_cast<uint8_t>(c));
        return (y - kOnes) & ~y & kHighs;
    };
    size_t i = 0;
    for (; i + 8 <= text.size(); i += 8) {
        uint64_t x;
        std::memcpy(&x, text.data() + i, sizeof x);
        if ((has(x, ',') | has(x, '"') | has(x, '\n') | has(x, '\r')) != 0) {
            return true;
        }
    }
    return text.substr(i).find_first_of(",\"\n\r") != std::string_view::npos;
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
