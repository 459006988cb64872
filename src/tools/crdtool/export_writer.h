// The streaming writer of crdtool export: every card straight from its record
// into a large output buffer, through tables from DOS codes to the UTF-8 of
// each format, with no parsed form of a card in between. Its output is the
// same, byte for byte, as the JSON serialiser's (indent 2), RFC 4180 CSV with
// formula-like cells guarded (csv.h), and Markdown.

#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "tools/crdtool/preamble.h"

namespace notionex::crdtool {

enum class ExportFormat { Json, Csv, Markdown };

// What a multi-line text is written as: its paragraphs (the lines of each soft
// break, which the wrap made, joined; see MultiLineText), or the lines the
// field stores, every break kept (export --lines).
enum class ExportBreaks { Paragraphs, Lines };

// Whether a Markdown text stands at the start of a line (a description, a
// field of its own paragraph), where Markdown reads more marks than inside
// a line.
enum class LineStarts { AsTheyAre, Escaped };

// Bytes gathered for output, written into directly: room is made once for
// what a whole text may become, and the text's pieces are copied into it.
class Buffer {
  public:
    // Makes room for `n` more bytes at end().
    void reserve_more(size_t n) {
        if (m_cap - m_size < n) {
            grow(m_size + n);
        }
    }
    char* end() { return m_data.get() + m_size; }
    void advance(size_t n) { m_size += n; }
    void append(std::string_view s) {
        if (s.empty()) {
            return;
        }
        reserve_more(s.size());
        std::memcpy(end(), s.data(), s.size());
        m_size += s.size();
    }
    Buffer& operator+=(std::string_view s) {
        append(s);
        return *this;
    }
    Buffer& operator+=(char c) {
        reserve_more(1);
        m_data[m_size++] = c;
        return *this;
    }
    std::string_view view() const { return {m_data.get(), m_size}; }
    size_t size() const { return m_size; }
    bool empty() const { return m_size == 0; }
    void clear() { m_size = 0; }
    void truncate(size_t size) { m_size = std::min(size, m_size); }
    // Puts `c` in at `at`; what follows moves up.
    void insert_at(size_t at, char c) {
        reserve_more(1);
        std::memmove(m_data.get() + at + 1, m_data.get() + at, m_size - at);
        m_data[at] = c;
        ++m_size;
    }
    // Takes out the byte at `at`; what follows moves down.
    void remove_at(size_t at) {
        if (at < m_size) {
            std::memmove(m_data.get() + at, m_data.get() + at + 1, m_size - at - 1);
            --m_size;
        }
    }

  private:
    void grow(size_t at_least);

    std::unique_ptr<char[]> m_data;
    size_t m_size = 0;
    size_t m_cap = 0;
};

// Output to a file descriptor in pieces of about kPiece bytes.
class Output {
  public:
    static constexpr size_t kPiece = size_t{1} << 20;

    explicit Output(int fd);
    Buffer& buffer() { return m_buffer; }
    // Writes the buffer out; false once a write has failed (error() then
    // says why, as errno did).
    bool flush();
    int error() const { return m_error; }

  private:
    int m_fd;
    Buffer m_buffer;
    bool m_failed = false;
    int m_error = 0;
};

class ExportWriter {
  public:
    // `title` is the heading of a Markdown export (the file's name).
    ExportWriter(const CardsToRead& cards, ExportFormat format, std::string_view title, Output& out,
                 ExportBreaks breaks = ExportBreaks::Paragraphs);

    // What comes before the first card and after the last.
    void begin();
    void card(size_t number, std::span<const uint8_t> record);
    void end(size_t cards);

  private:
    void json_card(size_t number, std::span<const uint8_t> record);
    void csv_card(std::span<const uint8_t> record);
    void md_card(size_t number, std::span<const uint8_t> record);
    // The value of `f` in `record` in the form of the format, appended to
    // `to`; for CSV, `*csv_quoted` says whether the cell must be quoted. In
    // Markdown, with LineStarts::Escaped its lines stand at the start of a
    // line (a paragraph of their own).
    void value(Buffer& to, const FieldDef& f, std::span<const uint8_t> record, bool* csv_quoted = nullptr,
               LineStarts starts = LineStarts::AsTheyAre);
    // The text of the multi-line field `f` in `record` as it is written, and
    // the number of its lines (paragraphs, unless the export is of lines).
    std::pair<std::span<const uint8_t>, size_t> lines_of(std::span<const uint8_t> record, const FieldDef& f);

    const CardsToRead& m_cards;
    ExportFormat m_format;
    ExportBreaks m_breaks;
    std::vector<uint8_t> m_paragraphs;  // the paragraphs of the text being written
    std::string m_title;
    Output& m_out;
    std::vector<std::string> m_keys;  // the JSON keys as written: quoted and escaped
    const FieldDef* m_idea[7] = {};   // weekday .. description of an idea file
};

// What an export came to (see WalkResult).
using ExportResult = WalkResult;

// Writes every card of `cards` in `format` to `fd`, with what comes before
// and after them. A big file is written by several writers side by side
// (`writers`; 0: as many as side_by_side_parts gives): each takes the next
// run of kRecordsPerRead cards, makes its text and writes it once the runs
// before it are written, so the output is the same, byte for byte, as one
// writer's, and what is held at once stays a few runs.
ExportResult export_cards(CardsToRead& cards, ExportFormat format, std::string_view title, int fd,
                          unsigned writers = 0, ExportBreaks breaks = ExportBreaks::Paragraphs);

}  // namespace notionex::crdtool
