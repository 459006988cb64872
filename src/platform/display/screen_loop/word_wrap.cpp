// Word wrap for multi-line fields. The field's text is a list of paragraphs;
// each is laid out in lines of the field's width, breaking after the last blank
// that lets the next line start with a word, or at the edge inside a word that
// is longer than a line. Blanks stay where they were typed, so joining the
// lines of a paragraph gives back its text, character for character.
#include <algorithm>

#include "platform/display/screen_loop/objects.h"

namespace notionex::screen_loop {
namespace {

// Where the first line of `text` ends when it is longer than `width`.
size_t break_point(std::string_view text, size_t width) {
    for (size_t p = width; p >= 1; --p)
        if (text[p - 1] == ' ' && text[p] != ' ')
            return p;
    return width;  // one word fills the line: it breaks at the edge
}

}  // namespace

std::vector<std::string> wrap_paragraph(std::string_view text, size_t width) {
    std::vector<std::string> lines;
    width = std::max<size_t>(width, 1);
    while (text.size() > width) {
        const size_t p = break_point(text, width);
        lines.emplace_back(text.substr(0, p));
        text.remove_prefix(p);
    }
    lines.emplace_back(text);
    return lines;
}

bool runs_on(const std::string& line, const std::string& next, size_t width) {
    if (line.empty() || next.empty() || next.front() == ' ')
        return false;
    if (line.back() != ' ' && line.size() < width)
        return false;  // a wrapped line ends with a blank or fills the width
    const std::vector<std::string> again = wrap_paragraph(line + next, width);
    return again.size() > 1 && again.front() == line;
}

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
        const std::vector<std::string> wrapped = wrap_paragraph(t.paragraphs[p], width);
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

void find_soft_breaks(MultiEdit& e, size_t width) {
    e.soft.assign(e.lines.size(), false);
    for (size_t i = 0; i + 1 < e.lines.size(); ++i)
        e.soft[i] = runs_on(e.lines[i], e.lines[i + 1], width);
}

}  // namespace notionex::screen_loop
