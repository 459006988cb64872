#include "platform/text/multi_line_text.h"

#include <algorithm>
#include <cstring>
#include <limits>

#include "platform/base/little_endian.h"
#include "platform/text/byte_runs.h"

namespace notionex {
namespace {

constexpr size_t kWhole = std::numeric_limits<size_t>::max();

// The text after the header, at most `room` bytes of it.
template <class Byte>
std::span<Byte> text_of(std::span<Byte> field, size_t room = kWhole) {
    if (field.size() <= MultiLineText::kHeaderSize)
        return {};
    const std::span<Byte> text = field.subspan(MultiLineText::kHeaderSize);
    return text.first(std::min(text.size(), room));
}

// Lines 1 .. `count` of a text, which ends at its first NUL: a line the text
// ends before is empty, and each line keeps at most `width` characters.
std::vector<std::string> split(std::span<const uint8_t> text, size_t count, size_t width) {
    std::vector<std::string> out;
    const auto end = std::find(text.begin(), text.end(), uint8_t{0});
    auto start = text.begin();
    for (size_t i = 0; i < count; ++i) {
        const auto stop = std::find(start, end, MultiLineText::kLineSeparator);
        out.emplace_back(start, start + static_cast<ptrdiff_t>(std::min<size_t>(stop - start, width)));
        start = stop == end ? end : stop + 1;
    }
    return out;
}

// Clears the text and writes `lines` into it, CR between them, each cut to
// `width`. The caller has made sure that they fit.
template <class Lines>
void write(std::span<uint8_t> text, const Lines& lines, size_t width) {
    std::fill(text.begin(), text.end(), uint8_t{0});
    size_t pos = 0;
    for (size_t i = 0; i < lines.size(); ++i) {
        if (i > 0)
            text[pos++] = MultiLineText::kLineSeparator;
        const size_t n = std::min(lines[i].size(), width);
        std::copy_n(lines[i].begin(), n, text.begin() + static_cast<ptrdiff_t>(pos));
        pos += n;
    }
}

void store_words(std::span<uint8_t> field, size_t lines, size_t max_lines) {
    store_u16(field, MultiLineText::kLineCountOffset, static_cast<uint16_t>(lines));
    store_u16(field, MultiLineText::kMaxLinesOffset, static_cast<uint16_t>(max_lines));
}

size_t room_of(size_t max_lines, size_t line_width) {
    return max_lines * (line_width + 1);
}

// Where the first line of a paragraph longer than `width` ends: after the
// last blank at or before the edge that the next line does not begin with a
// blank after, else at the edge (one word fills the line). `at(i)` is the
// paragraph's character i, for i up to `width`.
template <class At>
size_t break_point(At at, size_t width) {
    for (size_t p = width; p >= 1; --p)
        if (at(p - 1) == ' ' && at(p) != ' ')
            return p;
    return width;
}

// The soft breaks as stored: bytes 0-4, the lowest bit first.
uint64_t stored_soft_bits(std::span<const uint8_t> field) {
    uint64_t bits = 0;
    for (size_t i = 0; i < MultiLineText::kSoftBreakBits / 8; ++i)
        bits |= uint64_t{field[MultiLineText::kSoftBreaksOffset + i]} << (8 * i);
    return bits;
}

void store_soft_bits(std::span<uint8_t> field, uint64_t bits, uint16_t mark) {
    for (size_t i = 0; i < MultiLineText::kSoftBreakBits / 8; ++i)
        field[MultiLineText::kSoftBreaksOffset + i] = static_cast<uint8_t>(bits >> (8 * i));
    store_u16(field, MultiLineText::kBreakMarkOffset, mark);
}

// Lines stored as lines have only hard breaks: a record of earlier ones goes.
void clear_break_record(std::span<uint8_t> field) {
    if (load_u16(field, MultiLineText::kBreakMarkOffset) == MultiLineText::kBreakMark)
        store_soft_bits(field, 0, 0);
}

// The bits of the breaks among `lines` lines that the record can hold.
uint64_t break_mask(size_t lines) {
    const size_t breaks = std::min(lines == 0 ? 0 : lines - 1, MultiLineText::kSoftBreakBits);
    return breaks == 0 ? 0 : ~uint64_t{0} >> (64 - breaks);
}

// Whether the record must be kept for breaks `soft` among `count` lines that
// `next_line()` gives one after another: when a break is soft, or a hard one
// would read as soft without it.
template <class NextLine>
bool record_needed(uint64_t soft, size_t count, size_t width, NextLine next_line) {
    if (soft != 0)
        return true;
    std::string_view line = count == 0 ? std::string_view() : next_line();
    for (size_t i = 0; i + 1 < count && i < MultiLineText::kSoftBreakBits; ++i) {
        const std::string_view next = next_line();
        if (MultiLineText::runs_on(line, next, width))
            return true;
        line = next;
    }
    return false;
}

void keep_record(std::span<uint8_t> field, uint64_t soft, bool needed) {
    if (needed)
        store_soft_bits(field, soft, MultiLineText::kBreakMark);
    else
        clear_break_record(field);
}

}  // namespace

uint16_t MultiLineText::line_count(std::span<const uint8_t> field) {
    return field.size() >= kHeaderSize ? load_u16(field, kLineCountOffset) : 0;
}

uint16_t MultiLineText::max_lines_word(std::span<const uint8_t> field) {
    return field.size() >= kHeaderSize ? load_u16(field, kMaxLinesOffset) : 0;
}

void MultiLineText::set_max_lines_word(std::span<uint8_t> field, uint16_t max_lines) {
    if (field.size() >= kHeaderSize)
        store_u16(field, kMaxLinesOffset, max_lines);
}

std::string MultiLineText::line(std::span<const uint8_t> field, uint32_t n) {
    if (n == 0 || n > line_count(field))
        return {};
    return split(text_of(field), n, kWhole).back();
}

std::vector<std::string> MultiLineText::lines(std::span<const uint8_t> field) {
    return lines(field, kWhole);
}

std::vector<std::string> MultiLineText::lines(std::span<const uint8_t> field, size_t max_lines) {
    const auto text = text_of(field);
    // n lines need n - 1 separators and a NUL: more cannot be in the text.
    const size_t count = std::min({size_t{line_count(field)}, max_lines, text.size() + 1});
    return split(text, count, kWhole);
}

bool MultiLineText::set_lines(std::span<uint8_t> field, const std::vector<std::string>& lines,
                              size_t max_lines, size_t line_width) {
    std::vector<std::string_view> views(lines.begin(), lines.end());
    return set_lines(field, std::span<const std::string_view>(views), max_lines, line_width);
}

bool MultiLineText::set_lines(std::span<uint8_t> field, std::span<const std::string_view> lines,
                              size_t max_lines, size_t line_width) {
    if (field.size() <= kHeaderSize || lines.size() > max_lines || lines.size() > 0xFFFF)
        return false;
    size_t needed = 1;  // the NUL
    for (const auto& l : lines) {
        const size_t plain = plain_run(
            l, 0, [](uint64_t x) { return any_equal(x, kLineSeparator) | any_equal(x, 0); },
            [](uint8_t b) { return b != kLineSeparator && b != 0; });
        if (l.size() > line_width || plain != l.size())
            return false;
        needed += l.size();
    }
    if (!lines.empty())
        needed += lines.size() - 1;
    const std::span<uint8_t> text = text_of(field);
    if (needed > text.size())
        return false;
    write(text, lines, kWhole);
    store_words(field, lines.size(), max_lines);
    clear_break_record(field);
    return true;
}

std::vector<std::string> MultiLineText::lines_within(std::span<const uint8_t> field, size_t max_lines,
                                                     size_t line_width) {
    if (field.size() < kHeaderSize || max_lines == 0)
        return {};
    const size_t count = std::min<size_t>(line_count(field), max_lines);
    return split(text_of(field, room_of(max_lines, line_width)), count, line_width);
}

void MultiLineText::fit_lines(std::span<uint8_t> field, const std::vector<std::string>& in, size_t max_lines,
                              size_t line_width) {
    if (field.size() < kHeaderSize || max_lines == 0)
        return;
    std::vector<std::string> lines(in.begin(),
                                   in.begin() + static_cast<ptrdiff_t>(std::min(in.size(), max_lines)));
    while (!lines.empty() && lines.back().empty())
        lines.pop_back();
    write(text_of(field, room_of(max_lines, line_width)), lines, line_width);
    store_words(field, lines.size(), max_lines);
    clear_break_record(field);
}

void MultiLineText::wrap(std::string_view paragraph, size_t width, std::vector<std::string_view>* lines,
                         uint64_t* soft) {
    width = std::max<size_t>(width, 1);
    while (paragraph.size() > width) {
        const size_t p = break_point([&](size_t i) { return paragraph[i]; }, width);
        if (soft != nullptr && lines->size() < kSoftBreakBits)
            *soft |= uint64_t{1} << lines->size();
        lines->push_back(paragraph.substr(0, p));
        paragraph.remove_prefix(p);
    }
    lines->push_back(paragraph);
}

std::vector<std::string> MultiLineText::wrap(std::string_view paragraph, size_t width) {
    std::vector<std::string_view> views;
    wrap(paragraph, width, &views);
    return {views.begin(), views.end()};
}

bool MultiLineText::runs_on(std::string_view line, std::string_view next, size_t width) {
    if (line.empty() || next.empty() || next.front() == ' ')
        return false;
    if (line.back() != ' ' && line.size() < width)
        return false;  // a wrapped line ends with a blank or fills the width
    // The wrap of the two lines as one paragraph breaks where `line` ends.
    width = std::max<size_t>(width, 1);
    if (line.size() > width || line.size() + next.size() <= width)
        return false;
    const auto at = [&](size_t i) { return i < line.size() ? line[i] : next[i - line.size()]; };
    return break_point(at, width) == line.size();
}

bool MultiLineText::has_break_record(std::span<const uint8_t> field) {
    return field.size() >= kHeaderSize && load_u16(field, kBreakMarkOffset) == kBreakMark;
}

uint64_t MultiLineText::soft_breaks(std::span<const uint8_t> field) {
    if (!has_break_record(field))
        return 0;
    return stored_soft_bits(field) & break_mask(line_count(field));
}

void MultiLineText::mark_breaks(std::span<uint8_t> field, uint64_t soft, size_t line_width) {
    if (field.size() < kHeaderSize)
        return;
    // The lines as lines() reads them, looked at where they lie.
    const auto text = text_of(std::span<const uint8_t>(field));
    const size_t count = std::min(size_t{line_count(field)}, text.size() + 1);
    soft &= break_mask(count);
    std::string_view rest(
        reinterpret_cast<const char*>(text.data()),
        static_cast<size_t>(std::find(text.begin(), text.end(), uint8_t{0}) - text.begin()));
    keep_record(field, soft, record_needed(soft, count, line_width, [&rest] {
                    const size_t cr = rest.find(static_cast<char>(kLineSeparator));
                    const std::string_view line = rest.substr(0, cr);
                    rest = cr == std::string_view::npos ? std::string_view() : rest.substr(cr + 1);
                    return line;
                }));
}

void MultiLineText::mark_breaks(std::span<uint8_t> field, uint64_t soft, size_t line_width,
                                std::span<const std::string_view> lines) {
    if (field.size() < kHeaderSize)
        return;
    soft &= break_mask(lines.size());
    size_t i = 0;
    keep_record(field, soft, record_needed(soft, lines.size(), line_width, [&] { return lines[i++]; }));
}

size_t MultiLineText::paragraph_text(std::span<const uint8_t> field, uint64_t soft, std::span<uint8_t> out,
                                     size_t* joined) {
    const auto text = text_of(field);
    const uint8_t* in = text.data();
    const auto* nul = static_cast<const uint8_t*>(std::memchr(in, 0, text.size()));
    const size_t size = nul == nullptr ? text.size() : static_cast<size_t>(nul - in);
    // The CRs up to the last soft break are looked for; what lies between two
    // soft breaks (hard ones included) is copied whole.
    size_t from = 0, at = 0, written = 0, taken = 0;
    for (size_t k = 0; k < 64 && soft >> k != 0; ++k) {
        const auto* cr = static_cast<const uint8_t*>(std::memchr(in + at, kLineSeparator, size - at));
        if (cr == nullptr)
            break;
        at = static_cast<size_t>(cr - in) + 1;
        if ((soft >> k & 1) != 0) {
            std::memcpy(out.data() + written, in + from, at - 1 - from);
            written += at - 1 - from;
            from = at;
            ++taken;
        }
    }
    std::memcpy(out.data() + written, in + from, size - from);
    if (joined != nullptr)
        *joined = taken;
    return written + size - from;
}

std::vector<std::string> MultiLineText::paragraphs(std::span<const uint8_t> field, size_t max_lines) {
    std::vector<std::string> out = lines(field, max_lines);
    const uint64_t soft = soft_breaks(field);
    if (soft == 0)
        return out;
    std::vector<std::string> joined;
    for (size_t i = 0; i < out.size(); ++i) {
        if (i > 0 && i - 1 < 64 && (soft >> (i - 1) & 1) != 0)
            joined.back() += out[i];
        else
            joined.push_back(std::move(out[i]));
    }
    return joined;
}

bool MultiLineText::set_paragraphs(std::span<uint8_t> field, std::span<const std::string_view> paragraphs,
                                   size_t max_lines, size_t line_width) {
    std::vector<std::string_view> wrapped;
    uint64_t soft = 0;
    for (const std::string_view p : paragraphs) {
        wrap(p, line_width, &wrapped, &soft);
        if (wrapped.size() > max_lines)
            return false;
    }
    if (!set_lines(field, std::span<const std::string_view>(wrapped), max_lines, line_width))
        return false;
    mark_breaks(field, soft, line_width, wrapped);
    return true;
}

bool MultiLineText::set_paragraphs(std::span<uint8_t> field, const std::vector<std::string>& paragraphs,
                                   size_t max_lines, size_t line_width) {
    const std::vector<std::string_view> views(paragraphs.begin(), paragraphs.end());
    return set_paragraphs(field, std::span<const std::string_view>(views), max_lines, line_width);
}

}  // namespace notionex
