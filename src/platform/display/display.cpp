#include "platform/display/display.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <string>

#include "platform/display/palette.h"

namespace notionex {
namespace {

constexpr FontId kTitleFont = FontId::HelvNarrow12;

}  // namespace

Display::Display(Presenter& presenter) : m_presenter(presenter) {}

// --- Placing and clipping ----------------------------------------------------

int Display::origin_row() const {
    return m_origins.empty() ? 0 : m_origins.back().cells.top;
}
int Display::origin_col() const {
    return m_origins.empty() ? 0 : m_origins.back().cells.left;
}

void Display::push_origin(const CellRect& absolute) {
    m_origins.push_back({absolute});
}

void Display::pop_origin() {
    if (!m_origins.empty())
        m_origins.pop_back();
}

PixelRect Display::absolute(const PixelRect& relative) const {
    PixelRect r = relative.offset(origin_col() * kCellSize, origin_row() * kCellSize).intersect(kScreenRect);
    if (m_clip)
        r = r.intersect(*m_clip);
    return r;
}

CellRect Display::absolute_cells(const CellRect& relative) const {
    return relative.offset(origin_row(), origin_col()).clipped();
}

CellRect Display::anchored(int line, int top_offset, int left_col, int bottom_offset, int right_col) {
    const int row = anchor_row(line);
    return CellRect{row + top_offset, left_col, row + bottom_offset, right_col}.clipped();
}

void Display::set_clip(const PixelRect& relative) {
    m_clip = relative.offset(origin_col() * kCellSize, origin_row() * kCellSize).intersect(kScreenRect);
}

void Display::clear_clip() {
    m_clip.reset();
}

// --- Drawing -------------------------------------------------------------------

void Display::put(int x, int y, uint8_t entry) {
    if (!kScreenRect.contains(x, y))
        return;
    if (m_clip && !m_clip->contains(x, y))
        return;
    m_fb.set(x, y, entry);
}

void Display::fill_abs(const PixelRect& abs, uint8_t entry) {
    if (abs.empty())
        return;
    for (int y = abs.y1; y <= abs.y2; ++y)
        std::fill(m_fb.row(y) + abs.x1, m_fb.row(y) + abs.x2 + 1, entry);
}

void Display::hline_abs(int x1, int x2, int y, uint8_t entry) {
    PixelRect r{std::min(x1, x2), y, std::max(x1, x2), y};
    r = r.intersect(kScreenRect);
    if (m_clip)
        r = r.intersect(*m_clip);
    fill_abs(r, entry);
}

void Display::clear_screen() {
    fill_abs(kScreenRect, 0);
    m_clip.reset();
}

void Display::fill(const PixelRect& r, ColourNumber colour) {
    fill_abs(absolute(r), entry_of(colour_of_number(colour)));
}

void Display::solid_box(const PixelRect& r) {
    fill_abs(absolute(r), entry_of(kFrameColour));
}

void Display::frame(const PixelRect& r, FrameStyle style) {
    const uint8_t c = entry_of(style == FrameStyle::One ? kStyleOneColour : kStyleTwoColour);
    const int dx = origin_col() * kCellSize, dy = origin_row() * kCellSize;
    const PixelRect a = r.offset(dx, dy);
    if (a.empty())
        return;
    hline_abs(a.x1, a.x2, a.y1, c);
    hline_abs(a.x1, a.x2, a.y2, c);
    for (int y = a.y1; y <= a.y2; ++y) {
        put(a.x1, y, c);
        put(a.x2, y, c);
    }
}

void Display::line(int x1, int y1, int x2, int y2, LineStyle style) {
    const uint8_t c = entry_of(style == LineStyle::One ? kStyleOneColour : kStyleTwoColour);
    const int dx0 = origin_col() * kCellSize, dy0 = origin_row() * kCellSize;
    x1 += dx0, x2 += dx0, y1 += dy0, y2 += dy0;
    // Bresenham, any direction.
    const int dx = std::abs(x2 - x1), sx = x1 < x2 ? 1 : -1;
    const int dy = -std::abs(y2 - y1), sy = y1 < y2 ? 1 : -1;
    int err = dx + dy;
    for (;;) {
        put(x1, y1, c);
        if (x1 == x2 && y1 == y2)
            break;
        const int e2 = 2 * err;
        if (e2 >= dy)
            err += dy, x1 += sx;
        if (e2 <= dx)
            err += dx, y1 += sy;
    }
}

void Display::invert_abs(const PixelRect& a) {
    if (a.empty())
        return;
    for (int y = a.y1; y <= a.y2; ++y) {
        uint8_t* row = m_fb.row(y);
        for (int x = a.x1; x <= a.x2; ++x)
            row[x] ^= 0x0F;
    }
}

void Display::invert(const PixelRect& r) {
    invert_abs(absolute(r));
}

void Display::invert_cells(const CellRect& relative) {
    const CellRect c = absolute_cells(relative);
    if (!c.empty())
        invert_abs(c.pixels());
}

void Display::erase_cells(const CellRect& relative) {
    const CellRect c = absolute_cells(relative);
    if (c.empty())
        return;
    const PixelRect p = c.pixels();
    std::array<int, 16> counts{};
    for (int y = p.y1; y <= p.y2; ++y)
        for (int x = p.x1; x <= p.x2; ++x)
            ++counts[m_fb.at(x, y)];
    const auto background =
        static_cast<uint8_t>(std::max_element(counts.begin(), counts.end()) - counts.begin());
    fill_abs(p, background);
}

void Display::recolour_cells(int top_row, int left_col, int cols, int rows) {
    if (m_recolour.enlarge != 0)
        ++cols, ++rows;
    const CellRect c = CellRect{top_row, left_col, top_row + rows - 1, left_col + cols - 1}.clipped();
    if (c.empty())
        return;
    const PixelRect p = c.pixels();
    for (int y = p.y1; y <= p.y2; ++y) {
        uint8_t* row = m_fb.row(y);
        for (int x = p.x1; x <= p.x2; ++x)
            row[x] = (row[x] & 1) ? (m_recolour.b & 0x0F) : (m_recolour.a & 0x0F);
    }
}

void Display::draw_text_abs(int x, int y, std::string_view text, const PixelRect& clip) {
    if (!m_font)
        return;
    const int start_x = x;
    for (char ch : text) {
        const auto code = static_cast<uint8_t>(ch);
        if (code == '\r') {
            x = start_x;
            y += m_font->height;
            continue;
        }
        if (code == '\n')
            continue;
        const Glyph& g = m_font->glyph(code);
        for (int row = 0; row < m_font->height; ++row) {
            const int py = y + row;
            if (py < clip.y1 || py > clip.y2)
                continue;
            const uint32_t bits = m_font->rows[g.first_row + static_cast<uint32_t>(row)];
            if (bits == 0)
                continue;
            for (int col = 0; col < g.width; ++col) {
                if (!((bits >> (31 - col)) & 1u))
                    continue;
                const int px = x + g.left + col;
                if (px >= clip.x1 && px <= clip.x2)
                    m_fb.set(px, py, m_text_colour);
            }
        }
        x += g.advance;
    }
}

void Display::draw_text(int x, int y, std::string_view text) {
    PixelRect clip = kScreenRect;
    if (m_clip)
        clip = clip.intersect(*m_clip);
    draw_text_abs(x + origin_col() * kCellSize, y + origin_row() * kCellSize, text, clip);
}

void Display::draw_text_in_cells(const CellRect& relative, std::string_view text) {
    const CellRect c = absolute_cells(relative);
    if (c.empty())
        return;
    PixelRect clip = c.pixels();
    if (m_clip)
        clip = clip.intersect(*m_clip);
    draw_text_abs(c.left * kCellSize, c.top * kCellSize, text, clip);
}

std::string_view value_shown(std::string_view value) {
    size_t n = 0;
    while (n < value.size() && n < 80 && static_cast<uint8_t>(value[n]) > 13)
        ++n;
    return value.substr(0, n);
}

void Display::draw_value(int x, int y, std::string_view value) {
    draw_text(x, y, value_shown(value));
}

void Display::draw_number(int x, int y, long value, NumberFormat format) {
    std::string s = std::to_string(value);
    if (format == NumberFormat::TwoDigits && value >= 0 && value < 10)
        s = "0" + s;
    draw_text(x, y, s);
}

void Display::draw_image(const Image& image, int x, int y, const PixelRect& clip) {
    const int dx = origin_col() * kCellSize, dy = origin_row() * kCellSize;
    PixelRect c = clip.offset(dx, dy).intersect(kScreenRect);
    if (m_clip)
        c = c.intersect(*m_clip);
    x += dx, y += dy;
    for (int row = 0; row < image.height; ++row) {
        const int py = y + row;
        if (py < c.y1 || py > c.y2)
            continue;
        for (int col = 0; col < image.width; ++col) {
            const int px = x + col;
            if (px >= c.x1 && px <= c.x2)
                m_fb.set(px, py, image.at(col, row));
        }
    }
}

bool Display::draw_image(std::string_view name, int x, int y, const PixelRect& clip) {
    const Image* image = find_image(name);
    if (!image)
        return false;
    draw_image(*image, x, y, clip);
    return true;
}

void Display::flush() {
    m_presenter.present(m_fb);
}

void Display::pause(int units) {
    if (units > 0)
        m_presenter.pause_ms(units);
}

// --- Panels and windows --------------------------------------------------------

std::vector<uint8_t> Display::save_pixels(const PixelRect& absolute) const {
    const PixelRect r = absolute.intersect(kScreenRect);
    std::vector<uint8_t> out;
    if (r.empty())
        return out;
    out.reserve(static_cast<size_t>(r.width()) * r.height());
    for (int y = r.y1; y <= r.y2; ++y)
        out.insert(out.end(), m_fb.row(y) + r.x1, m_fb.row(y) + r.x2 + 1);
    return out;
}

void Display::restore_pixels(const PixelRect& absolute, const std::vector<uint8_t>& pixels) {
    const PixelRect r = absolute.intersect(kScreenRect);
    if (r.empty() || pixels.size() != static_cast<size_t>(r.width()) * r.height())
        return;
    auto it = pixels.begin();
    for (int y = r.y1; y <= r.y2; ++y, it += r.width())
        std::copy(it, it + r.width(), m_fb.row(y) + r.x1);
}

void Display::save_under(const CellRect& cells) {
    const CellRect c = cells.clipped();
    const PixelRect p = c.pixels();
    m_saved.push_back({c, p, save_pixels(p)});
}

void Display::restore_under(const CellRect& cells) {
    const CellRect c = cells.clipped();
    // Panels close in reverse order of opening; restore the innermost one that
    // matches, so a caller's slip never paints a stale area elsewhere.
    for (size_t i = m_saved.size(); i-- > 0;) {
        if (m_saved[i].cells == c) {
            restore_pixels(m_saved[i].pixels, m_saved[i].under);
            m_saved.erase(m_saved.begin() + static_cast<long>(i));
            return;
        }
    }
}

void Display::open_panel(const CellRect& cells, PanelStyle style) {
    const CellRect c = cells.clipped();
    save_under(c);
    const PixelRect p = c.pixels();
    const auto saved_clip = m_clip;
    m_clip.reset();
    switch (style) {
        case PanelStyle::Plain:
            fill_abs(p, entry_of(Colour::White));
            fill_abs({p.x1, p.y1, p.x2, p.y1}, 0);
            fill_abs({p.x1, p.y2, p.x2, p.y2}, 0);
            fill_abs({p.x1, p.y1, p.x1, p.y2}, 0);
            fill_abs({p.x2, p.y1, p.x2, p.y2}, 0);
            break;
        case PanelStyle::Message:
        case PanelStyle::Notice: {
            fill_abs(p, entry_of(style == PanelStyle::Message ? Colour::White : Colour::Yellow));
            // A two-pixel outline at the very edge: the panels' texts run close to it.
            for (int k = 0; k < 2; ++k) {
                fill_abs({p.x1 + k, p.y1 + k, p.x2 - k, p.y1 + k}, 0);
                fill_abs({p.x1 + k, p.y2 - k, p.x2 - k, p.y2 - k}, 0);
                fill_abs({p.x1 + k, p.y1 + k, p.x1 + k, p.y2 - k}, 0);
                fill_abs({p.x2 - k, p.y1 + k, p.x2 - k, p.y2 - k}, 0);
            }
            break;
        }
    }
    m_clip = saved_clip;
    push_origin(c);
}

void Display::close_panel(const CellRect& cells) {
    pop_origin();
    restore_under(cells);
}

void Display::open_window(const CellRect& cells, std::string_view title) {
    const CellRect c = cells.clipped();
    save_under(c);
    const PixelRect p = c.pixels();
    const auto saved_clip = m_clip;
    m_clip.reset();
    fill_abs(p, entry_of(Colour::White));
    fill_abs({p.x1, p.y1, p.x2, p.y1}, 0);
    fill_abs({p.x1, p.y2, p.x2, p.y2}, 0);
    fill_abs({p.x1, p.y1, p.x1, p.y2}, 0);
    fill_abs({p.x2, p.y1, p.x2, p.y2}, 0);
    // Title bar: rows 0-1, closed by a line at its bottom.
    const int bar_bottom = p.y1 + 2 * kCellSize - 1;
    fill_abs({p.x1, bar_bottom, p.x2, bar_bottom}, 0);
    push_origin(c);
    {
        const KeepDrawingState keep(*this);
        const Font* title_font = &notionex::font(kTitleFont);
        m_font = title_font;
        m_text_colour = 0;
        const int w = text_width(*title_font, title);
        const int x = p.x1 + std::max(2, (p.width() - w) / 2);
        const int y = p.y1 + std::max(0, (2 * kCellSize - title_font->height) / 2);
        draw_text_abs(x, y, title, {p.x1 + 1, p.y1 + 1, p.x2 - 1, bar_bottom - 1});
    }
    m_clip = saved_clip;
}

void Display::close_window(const CellRect& cells) {
    restore_under(cells);
    pop_origin();
}

// --- Input -----------------------------------------------------------------------

std::optional<InputEvent> Display::next_pending(bool wait) {
    if (m_pending) {
        auto ev = *m_pending;
        m_pending.reset();
        return ev;
    }
    if (wait)
        return m_presenter.wait_event();
    return m_presenter.poll_event();
}

PollResult Display::poll_key(WithMouse) {
    PollResult result;
    auto ev = next_pending(false);
    if (!ev)
        return result;
    switch (ev->type) {
        case InputEvent::Type::Quit:
            throw QuitRequested{};
        case InputEvent::Type::Key:
            result.key = ev->key;
            break;
        case InputEvent::Type::Click:
        case InputEvent::Type::Choose:
            // A click is left for the screen loop that follows, where it chooses
            // what was clicked; it still counts as input.
            m_pending = ev;
            result.key = KeyPress{Key::None, 0, 0xFF};
            result.mouse_button = true;
            result.mouse_x = ev->x;
            result.mouse_y = ev->y;
            break;
    }
    return result;
}

PollResult Display::peek_key() {
    PollResult result;
    if (!m_pending)
        m_pending = m_presenter.peek_event();
    if (m_pending && m_pending->type == InputEvent::Type::Key)
        result.key = m_pending->key;
    return result;
}

bool Display::wait_for_input(int ms) {
    return m_pending.has_value() || m_presenter.wait_for_input(ms);
}

InputEvent Display::wait_event() {
    auto ev = next_pending(true);
    if (!ev || ev->type == InputEvent::Type::Quit)
        throw QuitRequested{};
    return *ev;
}

}  // namespace notionex
