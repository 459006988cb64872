// Word wrap for multi-line fields. The field's text is a list of paragraphs;
// each is laid out in lines of the field's width by the card text's own wrap
// (MultiLineText::wrap), which keeps blanks where they were typed, so joining
// the lines of a paragraph gives back its text, character for character. The
// breaks it makes are soft, those typed with Enter hard.
#include <algorithm>

#include "platform/display/screen_loop/objects.h"
#include "platform/text/multi_line_text.h"

namespace notionex::screen_loop {

WrappedText wrapped_text(const MultiEdit& e) {
    WrappedText t;
    t.paragraphs.emplace_back();
    for (size_t i = 0; i < e.lines.size(); ++i) {
        if (static_cast<int>(i) == e.line) {
            t.paragraph = t.paragraphs.size() - 1;
            t.offset = t.paragraphs.back().size() +
                       static_cast<size_t>(std::clamp(e.cursor, 0, static_cast<int>(e.lines[i].size())));
        }
        t.paragraphs.back() += e.lines[i];
        const bool soft = i < e.soft.size() && e.soft[i];
        if (!soft && i + 1 < e.lines.size())
            t.paragraphs.emplace_back();
    }
    return t;
}

bool lay_out(const WrappedText& t, size_t width, size_t max_lines, MultiEdit& e) {
    std::vector<std::string> lines;
    std::vector<bool> soft;
    int cursor_line = 0;
    int cursor_col = 0;
    for (size_t p = 0; p < t.paragraphs.size(); ++p) {
        const std::vector<std::string> wrapped = MultiLineText::wrap(t.paragraphs[p], width);
        size_t start = 0;
        for (size_t j = 0; j < wrapped.size(); ++j) {
            // The cursor belongs to the last line that starts at or before it,
            // so at a break it stands at the start of the next line.
            if (p == t.paragraph && start <= t.offset) {
                cursor_line = static_cast<int>(lines.size());
                cursor_col = static_cast<int>(t.offset - start);
            }
            start += wrapped[j].size();
            lines.push_back(wrapped[j]);
            soft.push_back(j + 1 < wrapped.size());
        }
        if (lines.size() > max_lines)
            return false;
    }
    e.lines = std::move(lines);
    e.soft = std::move(soft);
    e.line = cursor_line;
    e.cursor = cursor_col;
    return true;
}

void find_soft_breaks(MultiEdit& e, std::span<const uint8_t> field, size_t width) {
    e.soft.assign(e.lines.size(), false);
    const bool recorded = MultiLineText::has_break_record(field);
    const uint64_t soft = MultiLineText::soft_breaks(field);
    for (size_t i = 0; i + 1 < e.lines.size(); ++i)
        e.soft[i] = recorded ? i < 64 && (soft >> i & 1) != 0
                             : MultiLineText::runs_on(e.lines[i], e.lines[i + 1], width);
}

uint64_t soft_break_bits(const MultiEdit& e) {
    uint64_t bits = 0;
    for (size_t i = 0; i < e.soft.size() && i < 64; ++i)
        bits |= uint64_t{e.soft[i]} << i;
    return bits;
}

}  // namespace notionex::screen_loop
