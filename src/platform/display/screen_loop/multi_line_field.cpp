// Multi-line text fields: a box of rows that scrolls within the field's capacity
// of lines; Enter starts a new line, the arrows move between lines and leave the
// field at its first and last line.
#include <algorithm>

#include "platform/display/screen_loop/objects.h"
#include "platform/multi_line_text.h"

namespace notionex::screen_loop {
namespace {

constexpr ColourNumber kFieldGround{16};

size_t max_lines(const ScreenObject& o) {
    return static_cast<size_t>(std::max(0, o.multi.max_lines));
}

size_t line_width(const ScreenObject& o) {
    return static_cast<size_t>(std::max(0, o.multi.line_width));
}

std::vector<std::string> stored_lines(const ScreenObject& o) {
    return MultiLineText::lines_within(o.multi.field, max_lines(o), line_width(o));
}

void store(const ScreenObject& o, const MultiEdit& e) {
    MultiLineText::fit_lines(o.multi.field, e.lines, max_lines(o), line_width(o));
}

}  // namespace

void draw_multi_line_field(Display& d, const ScreenObject& o, const PixelRect& r, const Font& f,
                           const MultiEdit* editing) {
    d.fill(r, kFieldGround);
    d.frame({r.x1 - 1, r.y1 - 1, r.x2 + 1, r.y2 + 1}, FrameStyle::One);
    const std::vector<std::string> lines = editing ? editing->lines : stored_lines(o);
    const int top = editing ? editing->top : 0;
    for (int row = 0; row < o.height; ++row) {
        const int i = top + row;
        if (i >= static_cast<int>(lines.size()))
            break;
        draw_row_text(d, f, r.x1, r.y1 + row * kCellSize, o.width, lines[static_cast<size_t>(i)]);
    }
}

MultiEdit start_multi_edit(const ScreenObject& o) {
    MultiEdit e;
    e.lines = stored_lines(o);
    if (e.lines.empty())
        e.lines.emplace_back();
    e.cursor = static_cast<int>(e.lines[0].size());
    keep_line_in_view(o, e);
    return e;
}

void keep_line_in_view(const ScreenObject& o, MultiEdit& e) {
    if (e.line < e.top)
        e.top = e.line;
    if (e.line >= e.top + o.height)
        e.top = e.line - o.height + 1;
}

Outcome multi_line_key(const ScreenObject& o, MultiEdit& e, bool& insert, const KeyPress& k) {
    auto& line = e.lines[static_cast<size_t>(e.line)];
    const int width = o.multi.line_width;
    const int most = o.multi.max_lines;
    bool changed = false;
    switch (k.key) {
        case Key::Up:
            if (e.line == 0)
                return Outcome::towards(Key::Up);
            --e.line;
            break;
        case Key::Down:
            if (e.line + 1 >= static_cast<int>(e.lines.size()))
                return Outcome::towards(Key::Down);
            ++e.line;
            break;
        case Key::PageUp:
            e.line = std::max(0, e.line - o.height);
            break;
        case Key::PageDown:
            e.line = std::min(static_cast<int>(e.lines.size()) - 1, e.line + o.height);
            break;
        case Key::Left:
            if (e.cursor > 0)
                --e.cursor;
            else if (e.line > 0)
                --e.line, e.cursor = static_cast<int>(e.lines[static_cast<size_t>(e.line)].size());
            break;
        case Key::Right:
            if (e.cursor < static_cast<int>(line.size()))
                ++e.cursor;
            else if (e.line + 1 < static_cast<int>(e.lines.size()))
                ++e.line, e.cursor = 0;
            break;
        case Key::Home:
            e.cursor = 0;
            break;
        case Key::End:
            e.cursor = static_cast<int>(line.size());
            break;
        case Key::Insert:
            insert = !insert;
            break;
        case Key::Enter:
            if (o.read_only)
                break;
            if (static_cast<int>(e.lines.size()) >= most)
                break;  // the field is full
            {
                std::string rest = line.substr(static_cast<size_t>(e.cursor));
                line.erase(static_cast<size_t>(e.cursor));
                e.lines.insert(e.lines.begin() + e.line + 1, std::move(rest));
                ++e.line;
                e.cursor = 0;
                changed = true;
            }
            break;
        case Key::Backspace:
            if (o.read_only)
                break;
            if (e.cursor > 0) {
                line.erase(static_cast<size_t>(--e.cursor), 1);
                changed = true;
            } else if (e.line > 0) {
                auto& prev = e.lines[static_cast<size_t>(e.line - 1)];
                if (static_cast<int>(prev.size() + line.size()) <= width) {
                    e.cursor = static_cast<int>(prev.size());
                    prev += line;
                    e.lines.erase(e.lines.begin() + e.line);
                    --e.line;
                    changed = true;
                }
            }
            break;
        case Key::Delete:
            if (o.read_only)
                break;
            if (e.cursor < static_cast<int>(line.size())) {
                line.erase(static_cast<size_t>(e.cursor), 1);
                changed = true;
            } else if (e.line + 1 < static_cast<int>(e.lines.size())) {
                auto& next = e.lines[static_cast<size_t>(e.line + 1)];
                if (static_cast<int>(line.size() + next.size()) <= width) {
                    line += next;
                    e.lines.erase(e.lines.begin() + e.line + 1);
                    changed = true;
                }
            }
            break;
        case Key::Character: {
            const auto ch = typed(o, k);
            if (!ch)
                break;
            if (!insert && e.cursor < static_cast<int>(line.size())) {
                line[static_cast<size_t>(e.cursor++)] = static_cast<char>(*ch);
                changed = true;
            } else if (static_cast<int>(line.size()) < width) {
                line.insert(static_cast<size_t>(e.cursor++), 1, static_cast<char>(*ch));
                changed = true;
            }
            break;
        }
        default:
            return Outcome::end(Choice::key(k));
    }
    e.cursor = std::min(e.cursor, static_cast<int>(e.lines[static_cast<size_t>(e.line)].size()));
    if (changed)
        store(o, e);
    keep_line_in_view(o, e);
    return Outcome::redraw();
}

// A click puts the cursor on the line and column under the pointer.
Outcome multi_line_click(const ScreenObject&, MultiEdit& e, const PixelRect& r, int x, int y) {
    e.line = std::clamp(e.top + (y - r.y1) / kCellSize, 0, static_cast<int>(e.lines.size()) - 1);
    const int len = static_cast<int>(e.lines[static_cast<size_t>(e.line)].size());
    e.cursor = std::clamp((x - r.x1) / kCellSize, 0, len);
    return Outcome::stay();
}

}  // namespace notionex::screen_loop
