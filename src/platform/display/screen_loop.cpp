#include "platform/display/screen_loop.h"

#include <algorithm>
#include <cstdlib>
#include <limits>
#include <string>
#include <vector>

#include "platform/display/palette.h"
#include "platform/dos_charset.h"
#include "platform/little_endian.h"
#include "platform/multi_line_text.h"

namespace notionex {
namespace {

constexpr Colour kFieldGround = Colour::White;
constexpr Colour kFieldEdge = Colour::DarkGrey;

const Font* field_font() {
    return &font(kFieldFont);
}

std::string read_text(const TextBinding& b) {
    std::string s;
    if (!b.data)
        return s;
    for (int i = 0; i < b.max_chars && b.data[i] != 0; ++i)
        s.push_back(static_cast<char>(b.data[i]));
    return s;
}

void write_text(const TextBinding& b, const std::string& s) {
    if (!b.data)
        return;
    const size_t n = std::min<size_t>(s.size(), static_cast<size_t>(b.max_chars));
    std::fill(b.data, b.data + b.max_chars + 1, 0);
    std::copy(s.begin(), s.begin() + static_cast<long>(n), b.data);
}

unsigned read_number(const NumberBinding& b) {
    return b.data ? load_u16(std::span<const uint8_t>(b.data, 2), 0) : 0u;
}

void write_number(const NumberBinding& b, unsigned v) {
    if (b.data)
        store_u16(std::span<uint8_t>(b.data, 2), 0, static_cast<uint16_t>(v & 0xFFFF));
}

std::vector<std::string> multi_lines(const MultiLineBinding& b) {
    return MultiLineText::lines_within(b.field, static_cast<size_t>(std::max(0, b.max_lines)),
                                       static_cast<size_t>(std::max(0, b.line_width)));
}

// Draws one character into an 8-pixel cell of a field (absolute pixels).
void draw_cell_char(Display& d, const Font* f, int x, int y, uint8_t ch) {
    if (!f || ch == 0)
        return;
    const Glyph& g = f->glyph(ch);
    const int offset = std::max(0, (kCellSize - g.advance) / 2);
    const char text[1] = {static_cast<char>(ch)};
    d.draw_text(x + offset, y, std::string_view(text, 1));
}

void draw_row_text(Display& d, const Font* f, int x, int y, int cells, std::string_view text) {
    for (int i = 0; i < cells && i < static_cast<int>(text.size()); ++i)
        draw_cell_char(d, f, x + i * kCellSize, y, static_cast<uint8_t>(text[i]));
}

struct Centre {
    int x, y;
};

Centre centre_of(const PixelRect& r) {
    return {(r.x1 + r.x2) / 2, (r.y1 + r.y2) / 2};
}

class ScreenLoop {
  public:
    ScreenLoop(Display& d, ObjectList& list, Choice& choice) : m_d(d), m_list(list), m_choice(choice) {}

    void draw_all() {
        for (auto& o : m_list.objects)
            draw(o);
    }

    void run(DrawFirst draw_first) {
        if (draw_first == DrawFirst::Yes)
            draw_all();
        build_order();
        m_focus = initial_focus();
        enter_focus();
        for (;;) {
            mark();
            m_d.flush();
            const InputEvent ev = m_d.wait_event();
            unmark();
            bool done = false;
            if (ev.type == InputEvent::Type::Click)
                done = on_click(ev.x, ev.y);
            else if (ev.type == InputEvent::Type::Key)
                done = on_key(ev.key);
            if (done)
                break;
        }
        m_d.flush();
    }

    void draw(const ScreenObject& o) {
        const PixelRect r = m_list.absolute_pixels(o);
        switch (o.kind) {
            case ObjectKind::TextButton:
                draw_button(o, r);
                break;
            case ObjectKind::HotSpot:
                if (o.image)
                    m_d.draw_image(*o.image, r.x1, r.y1, r);
                break;
            case ObjectKind::TextField:
            case ObjectKind::NumberField:
                draw_line_field(o, r);
                break;
            case ObjectKind::MultiLineField:
                draw_multi(o, r);
                break;
            case ObjectKind::List:
                draw_list(o, r);
                break;
        }
    }

  private:
    // --- Drawing -------------------------------------------------------------

    void draw_button(const ScreenObject& o, const PixelRect& r) {
        m_d.frame(r, FrameStyle::One);
        const Font* f = &font(kCaptionFont);
        m_d.set_font(f);
        const int w = text_width(*f, o.caption);
        const int x = r.x1 + std::max(2, (r.width() - w) / 2);
        const int y = r.y1 + std::max(0, (r.height() - f->height) / 2);
        m_d.set_clip({r.x1 + 1, r.y1 + 1, r.x2 - 1, r.y2 - 1});
        m_d.draw_text(x, y, o.caption);
        m_d.clear_clip();
    }

    std::string field_text(const ScreenObject& o) const {
        if (is_focused(o))
            return m_text;
        if (o.kind == ObjectKind::NumberField)
            return std::to_string(read_number(o.number));
        return read_text(o.text);
    }

    void draw_line_field(const ScreenObject& o, const PixelRect& r) {
        m_d.fill(r, kFieldGround);
        m_d.fill({r.x1, r.y2 + 1, r.x2, r.y2 + 1}, kFieldEdge);
        const std::string text = field_text(o);
        const int scroll = is_focused(o) ? m_scroll : 0;
        const int top = r.y1 + (r.height() - kCellSize) / 2;
        if (scroll < static_cast<int>(text.size()))
            draw_row_text(m_d, m_font, r.x1, top, o.width, std::string_view(text).substr(scroll));
    }

    void draw_multi(const ScreenObject& o, const PixelRect& r) {
        m_d.fill(r, kFieldGround);
        m_d.frame({r.x1 - 1, r.y1 - 1, r.x2 + 1, r.y2 + 1}, FrameStyle::One);
        const std::vector<std::string> lines = is_focused(o) ? m_lines : multi_lines(o.multi);
        const int top = is_focused(o) ? m_top : 0;
        for (int row = 0; row < o.height; ++row) {
            const int i = top + row;
            if (i >= static_cast<int>(lines.size()))
                break;
            draw_row_text(m_d, m_font, r.x1, r.y1 + row * kCellSize, o.width, lines[static_cast<size_t>(i)]);
        }
    }

    void draw_list(const ScreenObject& o, const PixelRect& r) {
        m_d.fill(r, kFieldGround);
        m_d.frame({r.x1 - 1, r.y1 - 1, r.x2 + 1, r.y2 + 1}, FrameStyle::One);
        if (!o.list)
            return;
        ListField& l = *o.list;
        const int rows = std::max(1, o.height);
        if (l.highlighted() < l.top_line())
            l.set_top_line(l.highlighted());
        if (l.highlighted() >= l.top_line() + rows)
            l.set_top_line(l.highlighted() - rows + 1);
        if (l.top_line() < 1)
            l.set_top_line(1);
        for (int row = 0; row < rows; ++row) {
            const int i = l.top_line() + row;
            if (i > l.line_count())
                break;
            const int y = r.y1 + row * kCellSize;
            draw_row_text(m_d, m_font, r.x1, y, o.width, l.line(i));
            if (i == l.highlighted())
                m_d.invert({r.x1, y, r.x2, y + kCellSize - 1});
        }
    }

    // --- Focus -----------------------------------------------------------------

    bool is_focused(const ScreenObject& o) const {
        return m_focus < m_list.objects.size() && &m_list.objects[m_focus] == &o && m_editing;
    }

    ScreenObject* focused() { return m_focus < m_list.objects.size() ? &m_list.objects[m_focus] : nullptr; }

    void build_order() {
        m_order.clear();
        for (size_t i = 0; i < m_list.objects.size(); ++i)
            m_order.push_back(i);
        std::stable_sort(m_order.begin(), m_order.end(), [&](size_t a, size_t b) {
            const PixelRect ra = m_list.absolute_pixels(m_list.objects[a]);
            const PixelRect rb = m_list.absolute_pixels(m_list.objects[b]);
            if (ra.y1 != rb.y1)
                return ra.y1 < rb.y1;
            return ra.x1 < rb.x1;
        });
    }

    size_t initial_focus() const {
        if (m_choice.form() == Choice::Form::Object && m_choice.list_name() == m_list.name) {
            for (size_t i = 0; i < m_list.objects.size(); ++i)
                if (m_list.objects[i].name == m_choice.object_name())
                    return i;
        }
        return m_order.empty() ? 0 : m_order.front();
    }

    void enter_focus() {
        m_editing = false;
        ScreenObject* o = focused();
        if (!o)
            return;
        m_scroll = 0;
        switch (o->kind) {
            case ObjectKind::TextField:
                m_text = read_text(o->text);
                m_cursor = o->editable_chars >= 0 ? 0 : static_cast<int>(m_text.size());
                break;
            case ObjectKind::NumberField:
                m_text = std::to_string(read_number(o->number));
                m_cursor = static_cast<int>(m_text.size());
                break;
            case ObjectKind::MultiLineField:
                m_lines = multi_lines(o->multi);
                if (m_lines.empty())
                    m_lines.emplace_back();
                m_line = 0;
                m_top = 0;
                m_cursor = static_cast<int>(m_lines[0].size());
                break;
            default:
                break;
        }
        m_editing = o->is_field();
        keep_cursor_visible();
    }

    void move_focus_to(size_t index) {
        if (index == m_focus || index >= m_list.objects.size())
            return;
        ScreenObject* old = focused();
        m_editing = false;
        if (old && old->is_field())
            draw(*old);  // shows the stored value, scrolled home
        m_focus = index;
        enter_focus();
        if (ScreenObject* o = focused(); o && o->is_field())
            draw(*o);
    }

    void step_focus(int delta) {
        if (m_order.empty())
            return;
        auto it = std::find(m_order.begin(), m_order.end(), m_focus);
        long pos = it == m_order.end() ? 0 : it - m_order.begin();
        const long n = static_cast<long>(m_order.size());
        pos = ((pos + delta) % n + n) % n;
        move_focus_to(m_order[static_cast<size_t>(pos)]);
    }

    // Moves the focus to the nearest object in the direction of an arrow key.
    void move_direction(Key arrow) {
        const ScreenObject* cur = focused();
        if (!cur)
            return;
        const Centre c = centre_of(m_list.absolute_pixels(*cur));
        long best_score = std::numeric_limits<long>::max();
        size_t best = m_focus;
        for (size_t i = 0; i < m_list.objects.size(); ++i) {
            if (i == m_focus)
                continue;
            const Centre o = centre_of(m_list.absolute_pixels(m_list.objects[i]));
            const long dx = o.x - c.x, dy = o.y - c.y;
            long along = 0, across = 0;
            switch (arrow) {
                case Key::Right:
                    along = dx, across = dy;
                    break;
                case Key::Left:
                    along = -dx, across = dy;
                    break;
                case Key::Down:
                    along = dy, across = dx;
                    break;
                case Key::Up:
                    along = -dy, across = dx;
                    break;
                default:
                    return;
            }
            if (along <= 0)
                continue;
            const long score = along + 2 * std::labs(across);
            if (score < best_score)
                best_score = score, best = i;
        }
        move_focus_to(best);
    }

    // --- The focus mark and the text cursor (drawn by inversion, so they can be
    // taken away again exactly) ----------------------------------------------

    void xor_rect(const PixelRect& r) {
        m_d.invert(r);
        m_marks.push_back(r);
    }

    void xor_outline(const PixelRect& r, int thickness) {
        for (int k = 0; k < thickness; ++k) {
            const PixelRect e{r.x1 + k, r.y1 + k, r.x2 - k, r.y2 - k};
            if (e.empty())
                break;
            xor_rect({e.x1, e.y1, e.x2, e.y1});
            if (e.y2 > e.y1)
                xor_rect({e.x1, e.y2, e.x2, e.y2});
            if (e.y2 - e.y1 > 1) {
                xor_rect({e.x1, e.y1 + 1, e.x1, e.y2 - 1});
                if (e.x2 > e.x1)
                    xor_rect({e.x2, e.y1 + 1, e.x2, e.y2 - 1});
            }
        }
    }

    void mark() {
        ScreenObject* o = focused();
        if (!o)
            return;
        const PixelRect r = m_list.absolute_pixels(*o);
        switch (o->kind) {
            case ObjectKind::TextButton:
                xor_rect({r.x1 + 1, r.y1 + 1, r.x2 - 1, r.y2 - 1});
                break;
            case ObjectKind::HotSpot:
                xor_outline(r, 2);
                break;
            case ObjectKind::List:
                xor_outline({r.x1 - 3, r.y1 - 3, r.x2 + 3, r.y2 + 3}, 1);
                break;
            case ObjectKind::TextField:
            case ObjectKind::NumberField: {
                xor_outline({r.x1 - 2, r.y1 - 2, r.x2 + 2, r.y2 + 3}, 1);
                if (!o->read_only) {
                    const int col = std::min(m_cursor - m_scroll, o->width - 1);
                    const int top = r.y1 + (r.height() - kCellSize) / 2;
                    cursor_at(r.x1 + col * kCellSize, top);
                }
                break;
            }
            case ObjectKind::MultiLineField: {
                xor_outline({r.x1 - 3, r.y1 - 3, r.x2 + 3, r.y2 + 3}, 1);
                if (!o->read_only) {
                    const int col = std::min(m_cursor, o->width - 1);
                    cursor_at(r.x1 + col * kCellSize, r.y1 + (m_line - m_top) * kCellSize);
                }
                break;
            }
        }
    }

    void cursor_at(int x, int y) {
        if (m_insert)
            xor_rect({x, y + kCellSize - 2, x + kCellSize - 1, y + kCellSize - 1});
        else
            xor_rect({x, y, x + kCellSize - 1, y + kCellSize - 1});
    }

    void unmark() {
        for (auto it = m_marks.rbegin(); it != m_marks.rend(); ++it)
            m_d.invert(*it);
        m_marks.clear();
    }

    // --- Input -----------------------------------------------------------------

    bool finish(Choice c) {
        if (ScreenObject* o = focused(); o && o->is_field()) {
            m_editing = false;
            draw(*o);
        }
        m_choice = std::move(c);
        return true;
    }

    bool choose_focused() {
        const ScreenObject* o = focused();
        if (!o)
            return false;
        return finish(Choice::object(m_list.name, o->name));
    }

    bool on_click(int x, int y) {
        for (size_t i = 0; i < m_list.objects.size(); ++i) {
            ScreenObject& o = m_list.objects[i];
            const PixelRect r = m_list.absolute_pixels(o);
            if (!r.contains(x, y))
                continue;
            move_focus_to(i);
            switch (o.kind) {
                case ObjectKind::TextButton:
                case ObjectKind::HotSpot:
                    return choose_focused();
                case ObjectKind::TextField:
                case ObjectKind::NumberField:
                    m_cursor =
                        std::clamp((x - r.x1) / kCellSize + m_scroll, 0, static_cast<int>(m_text.size()));
                    if (o.editable_chars >= 0)
                        m_cursor = std::min(m_cursor, o.editable_chars);
                    break;
                case ObjectKind::MultiLineField: {
                    m_line =
                        std::clamp(m_top + (y - r.y1) / kCellSize, 0, static_cast<int>(m_lines.size()) - 1);
                    const int len = static_cast<int>(m_lines[static_cast<size_t>(m_line)].size());
                    m_cursor = std::clamp((x - r.x1) / kCellSize, 0, len);
                    break;
                }
                case ObjectKind::List:
                    if (o.list) {
                        const int line = o.list->top_line() + (y - r.y1) / kCellSize;
                        if (line <= o.list->line_count())
                            o.list->set_highlighted(line);
                        draw(o);
                    }
                    break;
            }
            return false;
        }
        return false;
    }

    bool on_key(const KeyPress& k) {
        ScreenObject* o = focused();
        if (k.key == Key::Esc)
            return finish(Choice::nothing());
        if (k.key == Key::Tab) {
            step_focus(+1);
            return false;
        }
        if (k.key == Key::BackTab) {
            step_focus(-1);
            return false;
        }
        if (!o)
            return k.key == Key::Enter ? false : finish(Choice::key(k));
        switch (o->kind) {
            case ObjectKind::TextButton:
            case ObjectKind::HotSpot:
                if (k.key == Key::Enter)
                    return choose_focused();
                if (is_arrow(k.key)) {
                    move_direction(k.key);
                    return false;
                }
                return finish(Choice::key(k));
            case ObjectKind::TextField:
            case ObjectKind::NumberField:
                return on_line_field_key(*o, k);
            case ObjectKind::MultiLineField:
                return on_multi_key(*o, k);
            case ObjectKind::List:
                return on_list_key(*o, k);
        }
        return false;
    }

    static bool is_arrow(Key k) {
        return k == Key::Up || k == Key::Down || k == Key::Left || k == Key::Right;
    }

    void keep_cursor_visible() {
        const ScreenObject* o = focused();
        if (!o)
            return;
        if (o->kind == ObjectKind::MultiLineField) {
            if (m_line < m_top)
                m_top = m_line;
            if (m_line >= m_top + o->height)
                m_top = m_line - o->height + 1;
            return;
        }
        if (m_cursor < m_scroll)
            m_scroll = m_cursor;
        if (m_cursor > m_scroll + o->width - 1)
            m_scroll = m_cursor - o->width + 1;
        m_scroll = std::max(0, m_scroll);
    }

    void store_line_field(ScreenObject& o) {
        if (o.kind == ObjectKind::NumberField) {
            unsigned v = 0;
            for (char c : m_text)
                v = v * 10 + static_cast<unsigned>(c - '0');
            write_number(o.number, v);
        } else {
            write_text(o.text, m_text);
        }
    }

    // The character a field stores for a typed one, or nothing when it refuses it.
    static std::optional<uint8_t> accepted(const ScreenObject& o, uint8_t ch) {
        if (!is_typeable_dos(ch))
            return std::nullopt;
        if (o.kind == ObjectKind::NumberField)
            return (ch >= '0' && ch <= '9') ? std::optional<uint8_t>(ch) : std::nullopt;
        if (o.filter)
            return o.filter(ch);
        return ch;
    }

    int capacity(const ScreenObject& o) const {
        if (o.kind == ObjectKind::NumberField)
            return std::min(o.width, 5);
        return o.text.max_chars;
    }

    bool on_line_field_key(ScreenObject& o, const KeyPress& k) {
        if (k.key == Key::Enter) {
            step_focus(+1);
            return false;
        }
        if (k.key == Key::Up || k.key == Key::Down) {
            move_direction(k.key);
            return false;
        }
        const bool prefix = o.kind == ObjectKind::TextField && o.editable_chars >= 0;
        const int limit = prefix ? o.editable_chars : static_cast<int>(m_text.size());
        bool changed = false;
        switch (k.key) {
            case Key::Left:
                m_cursor = std::max(0, m_cursor - 1);
                break;
            case Key::Right:
                m_cursor = std::min(limit, m_cursor + 1);
                break;
            case Key::Home:
                m_cursor = 0;
                break;
            case Key::End:
                if (prefix) {
                    int end = limit;
                    while (end > 0 && m_text.size() >= static_cast<size_t>(end) && m_text[end - 1] == ' ')
                        --end;
                    m_cursor = end;
                } else {
                    m_cursor = limit;
                }
                break;
            case Key::Insert:
                m_insert = !m_insert;
                break;
            case Key::Backspace:
                if (o.read_only || m_cursor == 0)
                    break;
                --m_cursor;
                [[fallthrough]];
            case Key::Delete:
                if (o.read_only || m_cursor >= limit)
                    break;
                if (prefix) {
                    // A value shorter than the editable positions is blank beyond its end.
                    if (m_text.size() < static_cast<size_t>(limit))
                        m_text.resize(static_cast<size_t>(limit), ' ');
                    m_text.erase(static_cast<size_t>(m_cursor), 1);
                    m_text.insert(static_cast<size_t>(limit - 1), 1, ' ');
                } else {
                    m_text.erase(static_cast<size_t>(m_cursor), 1);
                }
                changed = true;
                break;
            case Key::Character: {
                if (o.read_only)
                    break;
                const auto ch = accepted(o, k.ch);
                if (!ch)
                    break;  // refused: nothing is stored
                changed = type_into_line(o, *ch, prefix, limit);
                break;
            }
            default:
                if (is_arrow(k.key))
                    break;
                store_line_field(o);
                return finish(Choice::key(k));
        }
        if (changed)
            store_line_field(o);
        keep_cursor_visible();
        draw(o);
        return false;
    }

    bool type_into_line(ScreenObject& o, uint8_t ch, bool prefix, int limit) {
        const char c = static_cast<char>(ch);
        const auto pos = static_cast<size_t>(m_cursor);
        if (prefix) {
            while (static_cast<int>(m_text.size()) < limit)
                m_text.push_back(' ');
            if (m_cursor >= limit)
                return false;
            if (m_insert) {
                if (m_text[static_cast<size_t>(limit - 1)] != ' ')
                    return false;
                m_text.erase(static_cast<size_t>(limit - 1), 1);
                m_text.insert(pos, 1, c);
            } else {
                m_text[pos] = c;
            }
            ++m_cursor;
            return true;
        }
        std::string next = m_text;
        if (m_insert || pos >= next.size()) {
            if (static_cast<int>(next.size()) >= capacity(o))
                return false;
            next.insert(pos, 1, c);
        } else {
            next[pos] = c;
        }
        if (o.kind == ObjectKind::NumberField) {
            if (std::stoul(next) > 0xFFFF)
                return false;
            // A leading zero alone gives way to the typed digits.
            if (next.size() > 1 && next[0] == '0')
                next.erase(0, 1), --m_cursor;
        }
        m_text = std::move(next);
        ++m_cursor;
        return true;
    }

    void store_multi(ScreenObject& o) {
        MultiLineText::fit_lines(o.multi.field, m_lines, static_cast<size_t>(std::max(0, o.multi.max_lines)),
                                 static_cast<size_t>(std::max(0, o.multi.line_width)));
    }

    bool on_multi_key(ScreenObject& o, const KeyPress& k) {
        auto& line = m_lines[static_cast<size_t>(m_line)];
        const int width = o.multi.line_width;
        const int max_lines = o.multi.max_lines;
        bool changed = false;
        switch (k.key) {
            case Key::Up:
                if (m_line == 0) {
                    move_direction(Key::Up);
                    return false;
                }
                --m_line;
                break;
            case Key::Down:
                if (m_line + 1 >= static_cast<int>(m_lines.size())) {
                    move_direction(Key::Down);
                    return false;
                }
                ++m_line;
                break;
            case Key::PageUp:
                m_line = std::max(0, m_line - o.height);
                break;
            case Key::PageDown:
                m_line = std::min(static_cast<int>(m_lines.size()) - 1, m_line + o.height);
                break;
            case Key::Left:
                if (m_cursor > 0)
                    --m_cursor;
                else if (m_line > 0)
                    --m_line, m_cursor = static_cast<int>(m_lines[static_cast<size_t>(m_line)].size());
                break;
            case Key::Right:
                if (m_cursor < static_cast<int>(line.size()))
                    ++m_cursor;
                else if (m_line + 1 < static_cast<int>(m_lines.size()))
                    ++m_line, m_cursor = 0;
                break;
            case Key::Home:
                m_cursor = 0;
                break;
            case Key::End:
                m_cursor = static_cast<int>(line.size());
                break;
            case Key::Insert:
                m_insert = !m_insert;
                break;
            case Key::Enter:
                if (o.read_only)
                    break;
                if (static_cast<int>(m_lines.size()) >= max_lines)
                    break;  // the field is full
                {
                    std::string rest = line.substr(static_cast<size_t>(m_cursor));
                    line.erase(static_cast<size_t>(m_cursor));
                    m_lines.insert(m_lines.begin() + m_line + 1, std::move(rest));
                    ++m_line;
                    m_cursor = 0;
                    changed = true;
                }
                break;
            case Key::Backspace:
                if (o.read_only)
                    break;
                if (m_cursor > 0) {
                    line.erase(static_cast<size_t>(--m_cursor), 1);
                    changed = true;
                } else if (m_line > 0) {
                    auto& prev = m_lines[static_cast<size_t>(m_line - 1)];
                    if (static_cast<int>(prev.size() + line.size()) <= width) {
                        m_cursor = static_cast<int>(prev.size());
                        prev += line;
                        m_lines.erase(m_lines.begin() + m_line);
                        --m_line;
                        changed = true;
                    }
                }
                break;
            case Key::Delete:
                if (o.read_only)
                    break;
                if (m_cursor < static_cast<int>(line.size())) {
                    line.erase(static_cast<size_t>(m_cursor), 1);
                    changed = true;
                } else if (m_line + 1 < static_cast<int>(m_lines.size())) {
                    auto& next = m_lines[static_cast<size_t>(m_line + 1)];
                    if (static_cast<int>(line.size() + next.size()) <= width) {
                        line += next;
                        m_lines.erase(m_lines.begin() + m_line + 1);
                        changed = true;
                    }
                }
                break;
            case Key::Character: {
                if (o.read_only)
                    break;
                const auto ch = accepted(o, k.ch);
                if (!ch)
                    break;
                if (!m_insert && m_cursor < static_cast<int>(line.size())) {
                    line[static_cast<size_t>(m_cursor++)] = static_cast<char>(*ch);
                    changed = true;
                } else if (static_cast<int>(line.size()) < width) {
                    line.insert(static_cast<size_t>(m_cursor++), 1, static_cast<char>(*ch));
                    changed = true;
                }
                break;
            }
            default:
                return finish(Choice::key(k));
        }
        m_cursor = std::min(m_cursor, static_cast<int>(m_lines[static_cast<size_t>(m_line)].size()));
        if (changed)
            store_multi(o);
        keep_cursor_visible();
        draw(o);
        return false;
    }

    bool on_list_key(ScreenObject& o, const KeyPress& k) {
        if (!o.list)
            return k.key == Key::Enter ? choose_focused() : finish(Choice::key(k));
        ListField& l = *o.list;
        switch (k.key) {
            case Key::Enter:
                return choose_focused();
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
                move_direction(k.key);
                return false;
            default:
                return finish(Choice::key(k));
        }
        draw(o);
        return false;
    }

    Display& m_d;
    ObjectList& m_list;
    Choice& m_choice;
    std::vector<size_t> m_order;
    size_t m_focus = 0;
    std::vector<PixelRect> m_marks;
    const Font* m_font = field_font();

    // Editing state of the focused field.
    bool m_editing = false;
    bool m_insert = true;
    std::string m_text;
    int m_cursor = 0;
    int m_scroll = 0;
    std::vector<std::string> m_lines;
    int m_line = 0;
    int m_top = 0;
};

// Keeps the caller's font, colour, clip and origin as they were around the
// loop's drawing, which works in absolute pixels.
class DrawingScope {
  public:
    explicit DrawingScope(Display& d) : m_d(d), m_keep(d) {
        m_d.push_origin({0, 0, 0, 0});
        m_d.clear_clip();
        m_d.set_text_colour(Colour::Black);
    }
    ~DrawingScope() { m_d.pop_origin(); }
    DrawingScope(const DrawingScope&) = delete;
    DrawingScope& operator=(const DrawingScope&) = delete;

  private:
    Display& m_d;
    KeepDrawingState m_keep;
};

}  // namespace

void draw_objects(Display& display, const ObjectList& list) {
    DrawingScope scope(display);
    Choice unused;
    ScreenLoop loop(display, const_cast<ObjectList&>(list), unused);
    loop.draw_all();
}

void run_screen_loop(Display& display, ObjectList& list, Choice& choice, DrawFirst draw_first) {
    DrawingScope scope(display);
    ScreenLoop loop(display, list, choice);
    loop.run(draw_first);
}

}  // namespace notionex
