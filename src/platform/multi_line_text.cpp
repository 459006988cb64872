/*
 * Reads and writes multi-line text inside a field's raw bytes, with no state of its own. Reading
 * goes through split, which cuts the text at CR up to the first NUL, while storing goes through
 * write and then store_words, so text and header words change together. Two policies share these
 * helpers: set_lines checks everything first and refuses, whereas fit_lines drops and cuts. The
 * line count in the header decides how many lines a reader returns, not the number of separators
 * found.
 */
#include "platform/multi_line_text.h"

#include <algorithm>
#include <limits>

#include "platform/byte_runs.h"
#include "platform/little_endian.h"

namespace notionex {
namespace {

constexpr size_t kWhole = std::numeric_limits<size_t>::max();

// The text after the header, at most `room` bytes of it.
template <class Byte>
std::span<Byte> text_of(std::span<Byte> field, size_t room = kWhole) {
    // A field of just the header has no text, and a shorter one would make subspan invalid.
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
        // Staying at `end` makes the remaining lines empty instead of stepping past the text.
        start = stop == end ? end : stop + 1;
    }
    return out;
}

// Clears the text and writes `lines` into it, CR between them, each cut to
// `width`. The caller has made sure that they fit.
template <class Lines>
void write(std::span<uint8_t> text, const Lines& lines, size_t width) {
    // Clearing first supplies the closing NUL and removes the rest of a longer earlier text.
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

// Each line gets its width plus one byte: 3 lines of 10 make 33, which is 30 characters, 2
// separators and the NUL.
size_t room_of(size_t max_lines, size_t line_width) {
    return max_lines * (line_width + 1);
}

}  // namespace

uint16_t MultiLineText::line_count(std::span<const uint8_t> field) {
    // Both header words end before byte 16, so a whole header is enough to load them; a shorter
    // field counts as having no lines.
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
    // Rejecting 0 also keeps back() off an empty vector, since split returns n entries.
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
    // The views point into the caller's strings, which outlive this call, so no text is copied for
    // the check.
    std::vector<std::string_view> views(lines.begin(), lines.end());
    return set_lines(field, std::span<const std::string_view>(views), max_lines, line_width);
}

bool MultiLineText::set_lines(std::span<uint8_t> field, std::span<const std::string_view> lines,
                              size_t max_lines, size_t line_width) {
    // The count is stored in 16 bits, hence the 0xFFFF bound. A field without text bytes is
    // refused even for no lines, as the NUL has no place.
    if (field.size() <= kHeaderSize || lines.size() > max_lines || lines.size() > 0xFFFF)
        return false;
    size_t needed = 1;  // the NUL
    for (const auto& l : lines) {
        // A CR inside a line would read back as two lines and a NUL would end the text early, so
        // the run without them must cover the whole line.
        const size_t plain = plain_run(
            l, 0, [](uint64_t x) { return any_equal(x, kLineSeparator) | any_equal(x, 0); },
            [](uint8_t b) { return b != kLineSeparator && b != 0; });
        if (l.size() > line_width || plain != l.size())
            return false;
        needed += l.size();
    }
    // Guarded because size() - 1 would wrap for no lines. "AB" and "CDE" need 1 + 2 + 3 + 1 = 7
    // bytes.
    if (!lines.empty())
        needed += lines.size() - 1;
    const std::span<uint8_t> text = text_of(field);
    if (needed > text.size())
        return false;
    // Nothing is written before this point, so a refusal leaves the field as it was. The widths
    // are already checked, so no cut is needed.
    write(text, lines, kWhole);
    store_words(field, lines.size(), max_lines);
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
    // Done after the cut to `max_lines`: "A", "", "B" with a maximum of 2 becomes "A", "" and then
    // just "A", stored with a count of 1. Empty lines between others stay.
    while (!lines.empty() && lines.back().empty())
        lines.pop_back();
    write(text_of(field, room_of(max_lines, line_width)), lines, line_width);
    store_words(field, lines.size(), max_lines);
}

}  // namespace notionex
