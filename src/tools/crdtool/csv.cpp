/*
 * Decides which cells need a guard or quotes when CSV is written, and parses CSV text back into
 * rows. For each row, next_row alternates read_cell, which stops at the byte that ends the cell,
 * with row_ends, which takes the separator and says whether the row is over. They share the input
 * position and the line counter used in messages. A malformed row goes through refuse, after which
 * the reader yields no more rows.
 */
#include "tools/crdtool/csv.h"

#include <algorithm>
#include <cstdint>

#include "platform/text/byte_runs.h"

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
    // For example, =1 is written as "'=1". The text '=1,2 would be quoted for its comma and lose
    // its own apostrophe on reading, so it gets a second one; 'tis needs none.
    return !text.empty() && (kFormulaStarts.find(text[0]) != std::string_view::npos ||
                             (text.size() >= 2 && text[0] == '\'' && is_guard_follower(text[1])));
}

}  // namespace

bool csv_needs_guard(std::string_view text) {
    return needs_guard(text);
}

bool csv_needs_quotes(std::string_view text) {
    // The same test in two forms, for a word of bytes and for a single byte; both must name the
    // same characters. A run that covers the whole text means none was found.
    const auto stops = [](uint64_t x) {
        return any_equal(x, ',') | any_equal(x, '"') | any_equal(x, '\n') | any_equal(x, '\r');
    };
    const auto plain = [](uint8_t b) { return b != ',' && b != '"' && b != '\n' && b != '\r'; };
    return plain_run(text, 0, stops, plain) != text.size();
}

CsvReader::CsvReader(ImportInput& input) : m_in(input) {}

bool CsvReader::refuse(std::string* error, std::string why) {
    *error = std::move(why);
    m_failed = true;
    return false;
}

bool CsvReader::next_row(CsvRow* row, size_t most_cells, std::string* error) {
    row->count = 0;
    row->kept = 0;
    // The error was written when the row was refused and is not written again here.
    if (m_failed) {
        return false;
    }
    if (!m_started) {
        m_started = true;
        // A byte-order mark, as spreadsheets write it, is not part of the first cell.
        if (m_in.ensure(3) && m_in.rest().starts_with("\xEF\xBB\xBF")) {
            m_in.take(3);
        }
    }
    // Tested only where a row starts, so a final line break adds no empty row, while an empty line
    // in the middle gives a row of one empty cell.
    if (m_in.peek() < 0) {
        return false;
    }
    // The vectors grow but never shrink, so entries from `kept` on may hold text of earlier rows.
    if (row->cells.size() < most_cells) {
        row->cells.resize(most_cells);
        row->cut.resize(most_cells);
    }
    // m_line moves on at line breaks inside quoted cells; an unclosed quote is reported at the
    // line where its row began.
    const size_t row_line = m_line;
    for (;;) {
        const bool keep = row->count < most_cells;
        const bool quoted = m_in.peek() == '"';
        bool cut = false;
        // Cells past most_cells are still parsed, since their quotes and line breaks decide where
        // the row ends: with most_cells 3, a row of five gives count 5 and kept 3.
        if (!read_cell(keep ? &row->cells[row->count] : nullptr, &cut, row_line, error)) {
            return false;
        }
        if (keep) {
            row->cut[row->count] = cut;
            ++row->kept;
        }
        ++row->count;
        bool bad = false;
        if (row_ends(quoted, &bad, error)) {
            ++m_line;
            return true;
        }
        if (bad) {
            return false;
        }
    }
}

bool CsvReader::read_cell(std::string* cell, bool* cut, size_t row_line, std::string* error) {
    if (cell != nullptr) {
        cell->clear();
    }
    const auto keep = [&](std::string_view bytes) { keep_text(cell, bytes, cut); };
    const auto nul = [&] {
        return refuse(error, "line " + std::to_string(m_line) + ": a NUL byte, which no text holds");
    };
    if (m_in.peek() == '"') {
        // A quoted cell: up to the quote that is not doubled.
        m_in.take(1);
        for (;;) {
            const std::string_view rest = m_in.rest();
            if (rest.empty()) {
                if (!m_in.more()) {
                    return refuse(
                        error, "line " + std::to_string(row_line) + ": a quoted cell has no closing quote");
                }
                continue;
            }
            const size_t i = plain_run(
                rest, 0, [](uint64_t x) { return any_equal(x, '"') | any_equal(x, 0); },
                [](uint8_t b) { return b != '"' && b != 0; });
            m_line +=
                static_cast<size_t>(std::count(rest.begin(), rest.begin() + static_cast<ptrdiff_t>(i), '\n'));
            keep(rest.substr(0, i));
            // `rest` is still read after this call, so take must leave the bytes of the current
            // piece in place.
            m_in.take(i);
            if (i == rest.size()) {
                continue;
            }
            if (rest[i] == '\0') {
                return nul();
            }
            m_in.take(1);
            // A second quote means a doubled one, kept as a single quote: "a""b" gives a"b.
            // Anything else, the end of the text included, closes the cell.
            if (m_in.peek() != '"') {
                break;
            }
            keep("\"");
            m_in.take(1);
        }
        // Exactly what export added to a guarded cell is taken off.
        if (cell != nullptr && cell->size() >= 2 && (*cell)[0] == '\'' && is_guard_follower((*cell)[1])) {
            cell->erase(0, 1);
        }
        return true;
    }
    for (;;) {
        const std::string_view rest = m_in.rest();
        if (rest.empty()) {
            if (!m_in.more()) {
                return true;  // the end of the text ends the cell
            }
            continue;
        }
        const size_t i = plain_run(
            rest, 0,
            [](uint64_t x) {
                return any_equal(x, ',') | any_equal(x, '\n') | any_equal(x, '\r') | any_equal(x, 0);
            },
            [](uint8_t b) { return b != ',' && b != '\n' && b != '\r' && b != 0; });
        keep(rest.substr(0, i));
        m_in.take(i);
        if (i == rest.size()) {
            continue;
        }
        // The comma, CR or LF is left untaken for row_ends to judge. A quote inside an unquoted
        // cell is ordinary text.
        return rest[i] == '\0' ? nul() : true;
    }
}

bool CsvReader::row_ends(bool quoted, bool* bad, std::string* error) {
    const int c = m_in.peek();
    if (c < 0) {
        return true;
    }
    if (c == ',') {
        m_in.take(1);
        return false;
    }
    if (c == '\n') {
        m_in.take(1);
        return true;
    }
    if (c == '\r' && m_in.ensure(2) && m_in.rest()[1] == '\n') {
        m_in.take(2);
        return true;
    }
    *bad = true;
    // An unquoted cell stops only at a comma, LF, CR or the end, so a lone CR is the one fault
    // possible after it; the message below is for quoted cells, such as "a"b.
    if (c == '\r' && !quoted) {
        return refuse(error, "line " + std::to_string(m_line) +
                                 ": a CR that no LF follows (rows end with CR LF or with LF)");
    }
    return refuse(error, "line " + std::to_string(m_line) +
                             ": a quoted cell must be followed by a comma or the end of the row");
}

}  // namespace notionex::crdtool
