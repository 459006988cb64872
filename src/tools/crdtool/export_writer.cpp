#include "tools/crdtool/export_writer.h"

#include <array>
#include <bit>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstring>

#if defined(__x86_64__)
#include <emmintrin.h>
#endif

#include "cards/card_text.h"
#include "platform/base/little_endian.h"
#include "platform/text/dos_charset.h"
#include "platform/text/multi_line_text.h"
#include "tools/crdtool/csv.h"

namespace notionex::crdtool {
namespace {

// What one DOS code becomes in a format: at most a backslash and three bytes
// of UTF-8, or an escape of two.
struct Piece {
    uint8_t size = 0;
    char bytes[7] = {};
    bool quoted_in_csv = false;  // a CSV cell holding it is quoted (a quote, comma or line break)
};
using Table = std::array<Piece, 256>;

// Plain is CSV's: the text as it is, with a quote doubled.
enum class Form { Plain, Json, Markdown };

// The characters that Markdown (CommonMark with GitHub's extensions) reads
// wherever they stand, each written behind a backslash: escapes, code
// spans and fences, emphasis, links and footnotes, raw HTML and autolinks,
// headings, table cells, strikethrough and fences of tildes, entities, and
// the colon of a web address (http://...), which GitHub's extension would
// make a link of together with the text after it as it stands, backslashes
// and all.
constexpr std::string_view kMarkdownMarks = "\\`*_[]<>#|~&:";
// The codes at which Markdown text is looked at one by one: those marks, and
// the dot, which after "www" begins a web address that GitHub's extension
// makes a link of in the same way, and is then written behind a backslash.
constexpr std::string_view kMarkdownStops = "\\`*_[]<>#|~&:.";

// Whether the dot at `dot` in `text` follows "www".
bool is_web_address_dot(const uint8_t* text, size_t dot) {
    return dot >= 3 && text[dot - 1] == 'w' && text[dot - 2] == 'w' && text[dot - 3] == 'w';
}

// Whether a line feed is a line break of the text (in a field of one line) or
// a code inside a line of a multi-line field, which is written as its DOS
// picture so that it is not read back as the end of the line.
enum class Within { Field, Line };

Table make_table(Form form, Within within) {
    Table t{};
    for (int code = 0; code < 256; ++code) {
        std::string s;
        const auto c = static_cast<char>(code);
        if (code == '\n' && within == Within::Line) {
            append_utf8(&s, unicode_from_dos(0x0A));
        } else if (code == '\r' || code == '\n' || code == '\t') {
            s = c;
        } else {
            append_utf8(&s, unicode_from_dos(static_cast<uint8_t>(code)));
        }
        if (form == Form::Json) {
            if (s == "\"" || s == "\\") {
                s = "\\" + s;
            } else if (s == "\n") {
                s = "\\n";
            } else if (s == "\r") {
                s = "\\r";
            } else if (s == "\t") {
                s = "\\t";
            }
        } else if (form == Form::Markdown && s.size() == 1 &&
                   kMarkdownMarks.find(s[0]) != std::string_view::npos) {
            s = "\\" + s;
        } else if (form == Form::Markdown && (s == "\r" || s == "\n")) {
            // A line break inside a field of one line would end the
            // heading or paragraph it stands in: written as a character
            // reference, it is the same character in the text read.
            s = s == "\r" ? "&#13;" : "&#10;";
        }
        const bool quoted = s.find_first_of("\",\r\n") != std::string::npos;
        if (form == Form::Plain && s == "\"") {
            s = "\"\"";
        }
        t[static_cast<size_t>(code)].quoted_in_csv = quoted;
        t[static_cast<size_t>(code)].size = static_cast<uint8_t>(s.size());
        std::copy(s.begin(), s.end(), t[static_cast<size_t>(code)].bytes);
    }
    return t;
}

// Whether a code is taken as it is by a form: printable ASCII that it does
// not escape.
bool is_plain(uint8_t b, Form form) {
    if (b < 0x20 || b >= 0x7F) {
        return false;
    }
    if (form == Form::Json) {
        return b != '"' && b != '\\';
    }
    if (form == Form::Markdown) {
        return kMarkdownStops.find(static_cast<char>(b)) == std::string_view::npos;
    }
    return b != '"';
}

struct Tables {
    Table field[3];
    Table line[3];
    std::array<bool, 256> plain[3];
    Tables() {
        for (int f = 0; f < 3; ++f) {
            field[f] = make_table(static_cast<Form>(f), Within::Field);
            line[f] = make_table(static_cast<Form>(f), Within::Line);
            for (int b = 0; b < 256; ++b) {
                plain[f][static_cast<size_t>(b)] = is_plain(static_cast<uint8_t>(b), static_cast<Form>(f));
            }
        }
    }
};

const Tables& tables() {
    static const Tables t;
    return t;
}

// The length of the run of codes at the start of `dos` that `form` takes as
// they are, eight at a time while it can: printable ASCII, and in JSON no
// quote or backslash. The test of eight codes at once is the same whatever
// the byte order, since it asks only whether any of them is such a code.
size_t plain_run(std::span<const uint8_t> dos, Form form, const std::array<bool, 256>& plain) {
    constexpr uint64_t kOnes = 0x0101010101010101ull;
    constexpr uint64_t kHighs = 0x8080808080808080ull;
    const auto has_below = [](uint64_t x, uint8_t n) { return (x - kOnes * n) & ~x & kHighs; };
    const auto has_byte = [&](uint64_t x, uint8_t c) { return has_below(x ^ (kOnes * c), 1); };
    size_t i = 0;
    if (form == Form::Markdown) {
        // Too many codes to test at once: eight lookups, one test.
        for (; i + 8 <= dos.size(); i += 8) {
            bool all = true;
            for (size_t k = 0; k < 8; ++k) {
                all &= plain[dos[i + k]];
            }
            if (!all) {
                break;
            }
        }
    } else {
        for (; i + 8 <= dos.size(); i += 8) {
            uint64_t x;
            std::memcpy(&x, dos.data() + i, sizeof x);
            // Below 0x20, or 0x7F and above (0x7F + 1 carries into the high bit).
            const uint64_t found = has_below(x, 0x20) | ((x + kOnes) & kHighs) | (x & kHighs) |
                                   (form == Form::Json    ? has_byte(x, '"') | has_byte(x, '\\')
                                    : form == Form::Plain ? has_byte(x, '"')
                                                          : 0);
            if (found != 0) {
                // On a little-endian machine the lowest marked byte is the
                // first code that is not plain (marks above it may be false).
                if constexpr (std::endian::native == std::endian::little) {
                    return i + static_cast<size_t>(std::countr_zero(found) / 8);
                }
                break;
            }
        }
    }
    while (i < dos.size() && plain[dos[i]]) {
        ++i;
    }
    return i;
}

#if defined(__x86_64__)
// Copies the codes from `*i` that `F` takes as they are to `*out`, sixteen
// at a time while sixteen are left before `stop`, and stops at the first that
// is not (or with fewer than sixteen left). Each step stores all sixteen
// bytes, so `*out` needs room for sixteen more than it keeps.
template <Form F>
void copy_plain_blocks(const uint8_t* dos, size_t* i, size_t stop, char** out) {
    const __m128i space = _mm_set1_epi8(0x20);
    const __m128i del = _mm_set1_epi8(0x7F);
    while (*i + 16 <= stop) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(dos + *i));
        // Below 0x20, or 0x80 and up (negative as signed bytes), or DEL.
        __m128i taken = _mm_or_si128(_mm_cmplt_epi8(v, space), _mm_cmpeq_epi8(v, del));
        auto mark = [&](char c) { taken = _mm_or_si128(taken, _mm_cmpeq_epi8(v, _mm_set1_epi8(c))); };
        if constexpr (F == Form::Json) {
            mark('"');
            mark('\\');
        } else if constexpr (F == Form::Plain) {
            mark('"');
        } else if constexpr (F == Form::Markdown) {
            for (const char c : kMarkdownStops) {
                mark(c);
            }
        }
        _mm_storeu_si128(reinterpret_cast<__m128i*>(*out), v);
        const auto found = static_cast<uint32_t>(_mm_movemask_epi8(taken));
        const size_t plain = found == 0 ? 16 : static_cast<size_t>(std::countr_zero(found));
        *i += plain;
        *out += plain;
        if (found != 0) {
            return;
        }
    }
}
#endif

constexpr size_t kNoMark = SIZE_MAX;

// Markdown also reads the start of a line: a line that begins with -, + or =
// would be a list item, a rule, a heading's underline or a table's row of
// column marks (as would one that begins with a colon, which is always
// escaped), and one that begins with digits and . or ) a numbered item.
// Where the backslash goes that keeps the line that starts at `at` in `dos`
// as it stands: before that mark; kNoMark when the line needs none. (A line
// that begins with a blank has it written as a character reference, so that
// what follows is no longer at its start.) The marks and digits are the same
// codes in DOS text and in UTF-8.
size_t line_start_mark(std::span<const uint8_t> dos, size_t at) {
    if (at < dos.size() && (dos[at] == '-' || dos[at] == '+' || dos[at] == '=')) {
        return at;
    }
    size_t digits = at;
    while (digits < dos.size() && digits - at < 9 && dos[digits] >= '0' && dos[digits] <= '9') {
        ++digits;
    }
    if (digits > at && digits < dos.size() && (dos[digits] == '.' || dos[digits] == ')')) {
        return digits;
    }
    return kNoMark;
}

// The blanks Markdown takes off the start and the end of a line, or that
// would keep emphasis round a date from being read as such (a blank, a tab,
// the no-break space): at either end of a text they are written as
// character references, which are the same characters in the text read.
constexpr std::string_view blank_reference(uint8_t dos) {
    return dos == ' ' ? "&#32;" : dos == '\t' ? "&#9;" : dos == 0xFF ? "&#160;" : "";
}
constexpr size_t kLongestBlankReference = 6;

// The end of a line of Markdown written from `line` to `end` once a blank
// at its end is made a reference: a blank, a tab or a no-break space written
// last is always the text's own (every mark and reference written ends in
// another character).
char* with_last_blank_referenced(char* line, char* end) {
    constexpr std::string_view kNoBreakSpace = "\xC2\xA0";
    std::string_view reference;
    size_t taken = 1;
    if (end - line >= 2 && std::string_view(end - 2, 2) == kNoBreakSpace) {
        reference = blank_reference(0xFF);
        taken = 2;
    } else if (end > line) {
        reference = blank_reference(static_cast<uint8_t>(end[-1]));
    }
    if (reference.empty()) {
        return end;
    }
    std::memcpy(end - taken, reference.data(), reference.size());
    return end - taken + reference.size();
}

// Appends the DOS text `dos` in form `form`: runs of codes that need nothing
// whole, the others through the table. With `line_separator` the text is the
// lines of a multi-line field: a CR ends a line and the separator is written
// in its place, up to `lines` lines (lines the text ends before are empty);
// a NUL ends the text.
// In Markdown, each line (a text of one line is one) has a blank at its
// start or end written as a character reference, with LineStarts::Escaped
// the marks that its start would have read are escaped (line_start_mark),
// an empty line is a hard line break of its own (a backslash at the end of
// a line) so that it neither ends the paragraph nor is lost, and the empty
// lines after the last line that has text are left out.
// `*csv_quoted` (when given) is set when the text written holds a quote or a
// line break, for which a CSV cell is quoted (commas, which do too, are
// left to the caller to look for: they are taken as they are).
void append_text(Buffer& to, std::span<const uint8_t> dos, Form form, Within within,
                 std::string_view line_separator = {}, size_t lines = 0,
                 LineStarts starts = LineStarts::AsTheyAre, bool* csv_quoted = nullptr) {
    bool quoted = false;
    if (csv_quoted != nullptr) {
        *csv_quoted = false;
    }
    const Tables& t = tables();
    const auto& plain = t.plain[static_cast<int>(form)];
    const Table& table =
        within == Within::Line ? t.line[static_cast<int>(form)] : t.field[static_cast<int>(form)];
    const bool multi = within == Within::Line;
    if (multi && lines == 0) {
        return;
    }
    const bool markdown = form == Form::Markdown;
    // Room for the most that the text can become: no code takes more than
    // sizeof Piece::bytes, each line its separator, a backslash and its two
    // blank references (and the copy of sixteen codes at once stores no
    // further than that).
    to.reserve_more(dos.size() * sizeof(Piece::bytes) +
                    (multi ? lines : 1) * (line_separator.size() + 2 + 2 * kLongestBlankReference));
    char* out = to.end();
    char* const start = out;
    size_t done = 1;  // lines begun
    size_t i = 0;
    // In Markdown: where the line being written begins in the output and
    // where the last line that has text ends; where the backslash of a line
    // start's mark goes and the blank at a line's start that is written as a
    // reference.
    char* line_out = out;
    char* content_end = out;
    size_t mark = kNoMark, lead = kNoMark;
    if (markdown) {
        lead = !dos.empty() && !blank_reference(dos[0]).empty() ? 0 : kNoMark;
        mark = lead == kNoMark && starts == LineStarts::Escaped ? line_start_mark(dos, 0) : kNoMark;
    }
    while (i < dos.size()) {
        if (i == lead) {
            const std::string_view reference = blank_reference(dos[i]);
            std::memcpy(out, reference.data(), reference.size());
            out += reference.size();
            lead = kNoMark;
            ++i;
            continue;
        }
        if (i == mark) {
            *out++ = '\\';
            mark = kNoMark;
        }
        const size_t stop = std::min({dos.size(), mark, lead});
#if defined(__x86_64__)
        switch (form) {
            case Form::Plain:
                copy_plain_blocks<Form::Plain>(dos.data(), &i, stop, &out);
                break;
            case Form::Json:
                copy_plain_blocks<Form::Json>(dos.data(), &i, stop, &out);
                break;
            case Form::Markdown:
                copy_plain_blocks<Form::Markdown>(dos.data(), &i, stop, &out);
                break;
        }
#endif
        const size_t run = plain_run(dos.subspan(i, stop - i), form, plain);
        std::memcpy(out, dos.data() + i, run);
        out += run;
        i += run;
        if (i == stop) {
            continue;  // the end, or a line's mark or blank
        }
        const uint8_t b = dos[i++];
        if (multi && b == 0) {
            break;
        }
        if (multi && b == MultiLineText::kLineSeparator) {
            if (done == lines) {
                break;
            }
            std::string_view separator = line_separator;
            if (markdown) {
                if (out != line_out) {
                    out = with_last_blank_referenced(line_out, out);
                    content_end = out;
                } else {
                    // An empty line ends with a backslash: a line break
                    // that neither ends the paragraph nor is lost.
                    separator = "\\\n";
                }
            }
            std::memcpy(out, separator.data(), separator.size());
            out += separator.size();
            quoted = true;
            ++done;
            if (markdown) {
                line_out = out;
                lead = i < dos.size() && !blank_reference(dos[i]).empty() ? i : kNoMark;
                mark = lead == kNoMark && starts == LineStarts::Escaped ? line_start_mark(dos, i) : kNoMark;
            }
            continue;
        }
        if (markdown && b == '.' && is_web_address_dot(dos.data(), i - 1)) {
            *out++ = '\\';
        }
        const Piece& p = table[b];
        std::memcpy(out, p.bytes, sizeof p.bytes);
        out += p.size;
        quoted |= p.quoted_in_csv;
    }
    if (markdown) {
        // The empty lines after the last that has text are left out.
        out = out != line_out ? with_last_blank_referenced(line_out, out) : content_end;
    }
    for (; multi && !markdown && done < lines; ++done) {
        std::memcpy(out, line_separator.data(), line_separator.size());
        out += line_separator.size();
        quoted = true;
    }
    if (csv_quoted != nullptr) {
        *csv_quoted = quoted;
    }
    to.advance(static_cast<size_t>(out - start));
}

// The bytes of a one-line text field up to its NUL (all of them without one).
std::span<const uint8_t> text_of(std::span<const uint8_t> field) {
    const auto* start = field.data();
    const auto* end = static_cast<const uint8_t*>(std::memchr(start, 0, field.size()));
    return field.first(end == nullptr ? field.size() : static_cast<size_t>(end - start));
}

// The text of a multi-line field and the number of its lines, as
// MultiLineText::lines reads them: no more than the line count, the maximum
// and the text allow.
std::pair<std::span<const uint8_t>, size_t> stored_lines_of(std::span<const uint8_t> data,
                                                            const FieldDef& f) {
    const std::span<const uint8_t> text = data.size() <= MultiLineText::kHeaderSize
                                              ? std::span<const uint8_t>()
                                              : data.subspan(MultiLineText::kHeaderSize);
    return {text, std::min({size_t{MultiLineText::line_count(data)}, size_t{f.max_lines}, text.size() + 1})};
}

void append_number(Buffer& to, uint64_t n) {
    char digits[24];
    const auto length = static_cast<size_t>(std::to_chars(digits, digits + sizeof digits, n).ptr - digits);
    to.append(std::string_view(digits, length));
}

// UTF-8 text (a key, a file's name) escaped as the JSON serialiser does.
void append_json_utf8(std::string& to, std::string_view text) {
    for (const char c : text) {
        const auto b = static_cast<uint8_t>(c);
        if (c == '"' || c == '\\') {
            to += '\\';
            to += c;
        } else if (b >= 0x20) {
            to += c;
        } else if (c == '\n' || c == '\r' || c == '\t' || c == '\b' || c == '\f') {
            to += c == '\n' ? "\\n" : c == '\r' ? "\\r" : c == '\t' ? "\\t" : c == '\b' ? "\\b" : "\\f";
        } else {
            char escape[8];
            std::snprintf(escape, sizeof escape, "\\u%04x", b);
            to += escape;
        }
    }
}

// UTF-8 text of one line (a file's name) as Markdown text that reads back
// as it: the characters Markdown reads escaped, a line break written as a
// character reference, and so is a blank at either end (see blank_reference).
void append_md_utf8(Buffer& to, std::string_view text) {
    constexpr std::string_view kNoBreakSpace = "\xC2\xA0";
    const bool lead = !text.empty() && (text.front() == ' ' || text.front() == '\t');
    size_t end = text.size();
    std::string_view trail;
    if (end > 0 && (text.back() == ' ' || text.back() == '\t') && !(lead && end == 1)) {
        trail = text.back() == ' ' ? "&#32;" : "&#9;";
        --end;
    } else if (text.ends_with(kNoBreakSpace)) {
        trail = "&#160;";
        end -= kNoBreakSpace.size();
    }
    size_t i = 0;
    if (lead) {
        to += text.front() == ' ' ? "&#32;" : "&#9;";
        i = 1;
    } else if (text.starts_with(kNoBreakSpace) && end >= kNoBreakSpace.size()) {
        to += "&#160;";
        i = kNoBreakSpace.size();
    }
    for (; i < end; ++i) {
        const char c = text[i];
        if (c == '\r' || c == '\n') {
            to += c == '\r' ? "&#13;" : "&#10;";
            continue;
        }
        if (kMarkdownMarks.find(c) != std::string_view::npos ||
            (c == '.' && is_web_address_dot(reinterpret_cast<const uint8_t*>(text.data()), i))) {
            to += '\\';
        }
        to += c;
    }
    to += trail;
}

constexpr const char* kIdeaKeyOrder[] = {"weekday", "month",    "day",        "year",
                                         "title",   "category", "description"};

}  // namespace

void Buffer::grow(size_t at_least) {
    const size_t cap = std::max(at_least, m_cap * 2);
    auto bigger = std::make_unique_for_overwrite<char[]>(cap);
    if (m_size > 0) {
        std::memcpy(bigger.get(), m_data.get(), m_size);
    }
    m_data = std::move(bigger);
    m_cap = cap;
}

Output::Output(int fd) : m_fd(fd) {
    m_buffer.reserve_more(kPiece + (kPiece >> 2));
}

bool Output::flush() {
    if (!m_failed && !write_all(m_fd, m_buffer.view())) {
        m_failed = true;
        m_error = errno;
    }
    m_buffer.clear();
    return !m_failed;
}

ExportWriter::ExportWriter(const CardsToRead& cards, ExportFormat format, std::string_view title, Output& out,
                           ExportBreaks breaks)
    : m_cards(cards), m_format(format), m_breaks(breaks), m_title(title), m_out(out) {
    for (const auto& [key, f] : m_cards.fields) {
        std::string k = "\"";
        append_json_utf8(k, key);
        m_keys.push_back(k + "\": ");
    }
    if (m_cards.ideas) {
        for (size_t i = 0; i < std::size(kIdeaKeyOrder); ++i) {
            m_idea[i] = &idea_field(m_cards.fields, kIdeaKeyOrder[i]);
        }
    }
}

std::pair<std::span<const uint8_t>, size_t> ExportWriter::lines_of(std::span<const uint8_t> record,
                                                                   const FieldDef& f) {
    const auto data = record.subspan(f.data_offset, f.data_size);
    const auto stored = stored_lines_of(data, f);
    const uint64_t soft = m_breaks == ExportBreaks::Lines ? 0 : MultiLineText::soft_breaks(data);
    if (soft == 0) {
        return stored;
    }
    // The lines of each soft break joined: the paragraphs, fewer lines.
    m_paragraphs.resize(stored.first.size());
    size_t joined = 0;
    const size_t n = MultiLineText::paragraph_text(data, soft, m_paragraphs, &joined);
    return {std::span<const uint8_t>(m_paragraphs).first(n), stored.second - joined};
}

void ExportWriter::value(Buffer& to, const FieldDef& f, std::span<const uint8_t> record, bool* csv_quoted,
                         LineStarts starts) {
    const auto data = record.subspan(f.data_offset, f.data_size);
    if (f.type == kFieldTypeInteger) {
        append_number(to, load_u16(data, 0));
        return;
    }
    const Form form = m_format == ExportFormat::Json       ? Form::Json
                      : m_format == ExportFormat::Markdown ? Form::Markdown
                                                           : Form::Plain;
    const bool quoted = m_format == ExportFormat::Json;
    if (quoted) {
        to += '"';
    }
    if (f.is_multi_line()) {
        // Lines of Markdown end in a hard line break.
        const auto [text, count] = lines_of(record, f);
        append_text(to, text, form, Within::Line,
                    quoted                   ? "\\n"
                    : form == Form::Markdown ? "  \n"
                                             : "\n",
                    count, starts, csv_quoted);
    } else {
        append_text(to, text_of(data), form, Within::Field, {}, 0, starts, csv_quoted);
    }
    if (quoted) {
        to += '"';
    }
}

void ExportWriter::begin() {
    Buffer& out = m_out.buffer();
    if (m_format == ExportFormat::Csv) {
        for (size_t i = 0; i < m_cards.fields.size(); ++i) {
            if (i > 0) {
                out += ',';
            }
            append_csv_cell(out, m_cards.fields[i].first);
        }
        out += "\r\n";
    } else if (m_format == ExportFormat::Markdown) {
        out += "# ";
        append_md_utf8(out, m_title);
        out += '\n';
    }
}

void ExportWriter::card(size_t number, std::span<const uint8_t> record) {
    switch (m_format) {
        case ExportFormat::Json:
            json_card(number, record);
            break;
        case ExportFormat::Csv:
            csv_card(record);
            break;
        case ExportFormat::Markdown:
            md_card(number, record);
            break;
    }
}

void ExportWriter::end(size_t cards) {
    if (m_format == ExportFormat::Json) {
        m_out.buffer() += cards == 0 ? "[]\n" : "\n]\n";
    }
}

void ExportWriter::json_card(size_t number, std::span<const uint8_t> record) {
    Buffer& out = m_out.buffer();
    out += number == 1 ? "[\n  " : ",\n  ";
    if (m_cards.fields.empty()) {
        out += "{}";
        return;
    }
    out += "{";
    for (size_t i = 0; i < m_cards.fields.size(); ++i) {
        out += i == 0 ? "\n    " : ",\n    ";
        out += m_keys[i];
        value(out, *m_cards.fields[i].second, record);
    }
    out += "\n  }";
}

void ExportWriter::csv_card(std::span<const uint8_t> record) {
    Buffer& out = m_out.buffer();
    for (size_t i = 0; i < m_cards.fields.size(); ++i) {
        if (i > 0) {
            out += ',';
        }
        // The text goes straight behind an opening quote, its quotes doubled
        // as it is written (what append_csv_cell makes of it, in one pass):
        // then the closing quote, or, for a cell that needs none, the opening
        // one is taken back; a cell that needs the guard gets its apostrophe.
        const size_t at = out.size();
        out += '"';
        bool quoted = false;
        value(out, *m_cards.fields[i].second, record, &quoted);
        if (!quoted) {
            quoted = out.view().substr(at + 1).find(',') != std::string_view::npos;
        }
        if (csv_needs_guard(out.view().substr(at + 1))) {
            out.insert_at(at + 1, '\'');
            out += '"';
        } else if (quoted) {
            out += '"';
        } else {
            out.remove_at(at);
        }
    }
    out += "\r\n";
}

void ExportWriter::md_card(size_t number, std::span<const uint8_t> record) {
    Buffer& out = m_out.buffer();
    out += "\n## ";
    append_number(out, number);
    out += '.';
    if (!m_cards.ideas) {
        // Each field a paragraph of its own, its lines at the start of a line.
        out += '\n';
        for (const auto& [key, f] : m_cards.fields) {
            const size_t at = out.size();
            out += '\n';
            value(out, *f, record, nullptr, LineStarts::Escaped);
            if (out.size() == at + 1) {
                out.truncate(at);
            }
            out += '\n';
        }
        return;
    }
    const auto number_in = [&](const FieldDef* f) { return int{load_u16(record, f->data_offset)}; };
    out += ' ';
    value(out, *m_idea[4], record);
    out += "\n\n";
    // The date as date_text makes it, written in place: the weekday, the
    // month with the day, and the year, each that is there after a comma.
    const size_t date_at = out.size();
    out += '*';
    const size_t weekday_at = out.size();
    value(out, *m_idea[0], record);
    bool any = out.size() > weekday_at;
    const size_t month_at = out.size();
    if (any) {
        out += ", ";
    }
    const size_t month_start = out.size();
    value(out, *m_idea[1], record);
    bool month = out.size() > month_start;
    if (const int day = number_in(m_idea[2]); day > 0) {
        if (month) {
            out += ' ';
        }
        append_number(out, static_cast<uint64_t>(day));
        month = true;
    }
    if (month) {
        any = true;
    } else {
        out.truncate(month_at);
    }
    if (const int year = number_in(m_idea[3]); year > 0) {
        if (any) {
            out += ", ";
        }
        append_number(out, static_cast<uint64_t>(year));
        any = true;
    }
    if (any) {
        out += "* · ";
    } else {
        out.truncate(date_at);
    }
    out += "Category: ";
    value(out, *m_idea[5], record);
    out += '\n';
    // The description's lines, a paragraph after an empty line, each line
    // after the first behind a hard line break, written straight out; the
    // empty lines after its last text are left out, and a description of no
    // text is not written at all.
    const FieldDef& d = *m_idea[6];
    const auto [text, count] = lines_of(record, d);
    const size_t before = out.size();
    out += '\n';
    append_text(out, text, Form::Markdown, Within::Line, "  \n", count, LineStarts::Escaped);
    if (out.size() == before + 1) {
        out.truncate(before);
        return;
    }
    out += '\n';
}

namespace {

// One writer's share of an export: the text of its runs, made into a buffer
// of its own and written to the descriptor when its turn comes.
class ExportSink {
  public:
    ExportSink(const CardsToRead& cards, ExportFormat format, std::string_view title, int fd,
               ExportBreaks breaks)
        : m_out(fd), m_writer(cards, format, title, m_out, breaks) {}
    void card(size_t number, std::span<const uint8_t> record) { m_writer.card(number, record); }
    bool put_out() {
        const bool written = m_out.flush();
        if (!written) {
            errno = m_out.error();
        }
        return written;
    }

  private:
    Output m_out;
    ExportWriter m_writer;
};

}  // namespace

ExportResult export_cards(CardsToRead& cards, ExportFormat format, std::string_view title, int fd,
                          unsigned writers, ExportBreaks breaks) {
    const size_t count = cards.opened.image.index.size();
    Output out(fd);
    ExportWriter writer(cards, format, title, out, breaks);
    writer.begin();
    if (!out.flush()) {
        return {true, false, {}, out.error()};
    }
    WalkResult walked = walk_cards(cards.opened, writers == 0 ? side_by_side_parts(count) : writers, [&] {
        return std::make_unique<ExportSink>(cards, format, title, fd, breaks);
    });
    ExportResult result = std::move(walked);
    if (result.read_all && result.written) {
        writer.end(count);
        result.written = out.flush();
        result.write_error = out.error();
    }
    return result;
}

}  // namespace notionex::crdtool
