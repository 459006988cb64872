// Lists: a box of lines for choosing one, the highlighted line shown inverted;
// Up and Down (and the page keys) move the highlight, a typed character moves it
// to the next line that begins with it, the wheel scrolls, Enter or a click on a
// line chooses the list.
#include <algorithm>

#include "platform/display/screen_loop/objects.h"

namespace notionex::screen_loop {
namespace {

constexpr ColourNumber kFieldGround{16};

int rows_of(const ScreenObject& o) {
    return std::max(1, o.height);
}

// The first line shown: the stored top line, moved as little as keeps the
// highlighted line in view.
int top_in_view(const ListField& l, int rows) {
    int top = l.top_line();
    if (l.highlighted() < top)
        top = l.highlighted();
    if (l.highlighted() >= top + rows)
        top = l.highlighted() - rows + 1;
    return std::max(top, 1);
}

}  // namespace

void draw_list(Display& d, const ScreenObject& o, const PixelRect& r, const Font& f) {
    d.fill(r, kFieldGround);
    d.frame({r.x1 - 1, r.y1 - 1, r.x2 + 1, r.y2 + 1}, FrameStyle::One);
    if (!o.list)
        return;
    const ListField& l = *o.list;
    const int rows = rows_of(o);
    const int top = top_in_view(l, rows);
    for (int row = 0; row < rows; ++row) {
        const int i = top + row;
        if (i > l.line_count())
            break;
        const int y = r.y1 + row * kCellSize;
        draw_row_text(d, f, r.x1, y, o.width, l.line(i));
        if (i == l.highlighted())
            d.invert({r.x1, y, r.x2, y + kCellSize - 1});
    }
}

void scroll_list_to_highlight(const ScreenObject& o) {
    if (o.list)
        o.list->set_top_line(top_in_view(*o.list, rows_of(o)));
}

Outcome list_key(const ScreenObject& o, const KeyPress& k) {
    if (!o.list)
        return k.key == Key::Enter ? Outcome::choose() : Outcome::end(Choice::key(k));
    ListField& l = *o.list;
    switch (k.key) {
        case Key::Enter:
            return Outcome::choose();
        case Key::Up:
            l.set_highlighted(l.highlighted() - 1);
            break;
        case Key::Down:
            l.set_highlighted(l.highlighted() + 1);
            break;
        case Key::PageUp:
            l.set_highlighted(l.highlighted() - o.height);
            break;
        case Key::PageDown:
            l.set_highlighted(l.highlighted() + o.height);
            break;
        case Key::Home:
            l.set_highlighted(1);
            break;
        case Key::End:
            l.set_highlighted(l.line_count());
            break;
        case Key::Left:
        case Key::Right:
            return Outcome::towards(k.key);
        case Key::Character:
            // A typed character finds the next line that begins with it; a
            // blank ends the loop as any other key does.
            if (k.ch == ' ')
                return Outcome::end(Choice::key(k));
            (void)find_line_starting(o, k.ch);
            return Outcome::redraw();
        default:
            return Outcome::end(Choice::key(k));
    }
    scroll_list_to_highlight(o);
    return Outcome::redraw();
}

// A click on a line highlights it and chooses the list, as Enter does; a click
// below the last line only takes the focus.
Outcome list_click(const ScreenObject& o, const PixelRect& r, int y) {
    if (!o.list)
        return Outcome::stay();
    const int line = o.list->top_line() + (y - r.y1) / kCellSize;
    if (line < 1 || line > o.list->line_count())
        return Outcome::stay();
    o.list->set_highlighted(line);
    scroll_list_to_highlight(o);
    return Outcome::choose();
}

void scroll_list_by(const ScreenObject& o, int lines) {
    if (!o.list || o.list->line_count() == 0)
        return;
    ListField& l = *o.list;
    const int rows = rows_of(o);
    const int top = std::clamp(top_in_view(l, rows) + lines, 1, std::max(1, l.line_count() - rows + 1));
    l.set_highlighted(std::clamp(l.highlighted(), top, std::min(l.line_count(), top + rows - 1)));
    l.set_top_line(top);
}

namespace {

uint8_t folded(uint8_t c) {
    return c >= 'a' && c <= 'z' ? static_cast<uint8_t>(c - 'a' + 'A') : c;
}

}  // namespace

bool find_line_starting(const ScreenObject& o, uint8_t ch) {
    if (!o.list || o.list->line_count() == 0)
        return false;
    ListField& l = *o.list;
    const int n = l.line_count();
    for (int step = 1; step <= n; ++step) {
        const int i = (l.highlighted() - 1 + step) % n + 1;
        const std::string line = l.line(i);
        const size_t first = line.find_first_not_of(' ');
        if (first != std::string::npos && folded(static_cast<uint8_t>(line[first])) == folded(ch)) {
            l.set_highlighted(i);
            scroll_list_to_highlight(o);
            return true;
        }
    }
    return false;
}

}  // namespace notionex::screen_loop
