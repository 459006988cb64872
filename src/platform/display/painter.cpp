// The painter: the frame buffer, the origin stack, the clip rectangle and the
// drawing operations that the display builds on.
#include "platform/display/painter.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <string>

namespace notionex {

// --- Placing and clipping ----------------------------------------------------

int Painter::origin_row() const {
    return m_origins.empty() ? 0 : m_origins.back().cells.top;
}
int Painter::origin_col() const {
    return m_origins.empty() ? 0 : m_origins.back().cells.left;
}

// The rectangle is in screen cells, not relative to the origin beneath it, so a new origin
// replaces the last one until it is popped.
void Painter::push_origin(const CellRect& absolute) {
    m_origins.push_back({absolute});
}

// Popping with nothing pushed does nothing.
void Painter::pop_origin() {
    if (!m_origins.empty())
        m_origins.pop_back();
}

// Shifts to screen pixels, then cuts to the screen and the clip. With the origin at row 2, column
// 10, the rectangle 0,0 to 7,7 becomes 80,16 to 87,23. The result may be empty, which fill_abs and
// invert_abs check for.
PixelRect Painter::absolute(const PixelRect& relative) const {
    PixelRect r = relative.offset(origin_col() * kCellSize, origin_row() * kCellSize).intersect(kScreenRect);
    if (m_clip)
        r = r.intersect(*m_clip);
    return r;
}

// Cuts to the cell grid but not to m_clip, so invert_cells and erase_cells also work outside the
// clip.
CellRect Painter::absolute_cells(const CellRect& relative) const {
    return relative.offset(origin_row(), origin_col()).clipped();
}

// The result is in screen cells: only the rows depend on the anchor line, and the current origin
// plays no part.
CellRect Painter::anchored(int line, int top_offset, int left_col, int bottom_offset, int right_col) {
    const int row = anchor_row(line);
    return CellRect{row + top_offset, left_col, row + bottom_offset, right_col}.clipped();
}

// The clip is stored in screen pixels, so pushing or popping an origin later does not move it. It
// replaces an earlier clip instead of narrowing it.
void Painter::set_clip(const PixelRect& relative) {
    m_clip = relative.offset(origin_col() * kCellSize, origin_row() * kCellSize).intersect(kScreenRect);
}

void Painter::clear_clip() {
    m_clip.reset();
}

// --- Drawing -------------------------------------------------------------------

void Painter::put(int x, int y, uint8_t entry) {
    if (!kScreenRect.contains(x, y))
        return;
    if (m_clip && !m_clip->contains(x, y))
        return;
    m_fb.set(x, y, entry);
}

// The rows are written without a bounds check, so a non-empty rectangle has to lie on the screen;
// callers cut it beforehand.
void Painter::fill_abs(const PixelRect& abs, uint8_t entry) {
    if (abs.empty())
        return;
    for (int y = abs.y1; y <= abs.y2; ++y)
        std::fill(m_fb.row(y) + abs.x1, m_fb.row(y) + abs.x2 + 1, entry);
}

void Painter::hline_abs(int x1, int x2, int y, uint8_t entry) {
    PixelRect r{std::min(x1, x2), y, std::max(x1, x2), y};
    r = r.intersect(kScreenRect);
    if (m_clip)
        r = r.intersect(*m_clip);
    fill_abs(r, entry);
}

// The whole screen is filled whatever the clip, which is then dropped; the origins stay.
void Painter::clear_screen() {
    fill_abs(kScreenRect, 0);
    m_clip.reset();
}

void Painter::fill(const PixelRect& r, ColourNumber colour) {
    fill_abs(absolute(r), entry_of(colour_of_number(colour)));
}

void Painter::solid_box(const PixelRect& r) {
    fill_abs(absolute(r), entry_of(kFrameColour));
}

void Painter::frame(const PixelRect& r, FrameStyle style) {
    const uint8_t c = entry_of(style == FrameStyle::One ? kStyleOneColour : kStyleTwoColour);
    const int dx = origin_col() * kCellSize, dy = origin_row() * kCellSize;
    // The frame is not cut here, since that would move its edges and draw a border along the clip.
    // hline_abs and put leave out the parts that fall outside.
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

void Painter::line(int x1, int y1, int x2, int y2, LineStyle style) {
    const uint8_t c = entry_of(style == LineStyle::One ? kStyleOneColour : kStyleTwoColour);
    const int dx0 = origin_col() * kCellSize, dy0 = origin_row() * kCellSize;
    x1 += dx0, x2 += dx0, y1 += dy0, y2 += dy0;
    // Bresenham, any direction.
    const int dx = std::abs(x2 - x1), sx = x1 < x2 ? 1 : -1;
    // `dy` is kept negative, so `err` balances both axes in one number. From 0,0 to 3,1 `err`
    // starts at 2 and the pixels are 0,0, 1,0, 2,1 and 3,1.
    const int dy = -std::abs(y2 - y1), sy = y1 < y2 ? 1 : -1;
    int err = dx + dy;
    for (;;) {
        put(x1, y1, c);
        if (x1 == x2 && y1 == y2)
            break;
        // Taken once per step, so that both tests see the error from before either move.
        const int e2 = 2 * err;
        if (e2 >= dy)
            err += dy, x1 += sx;
        if (e2 <= dx)
            err += dx, y1 += sy;
    }
}

// Flipping the four bits turns entry 2 into 13 and back again, so a second call over the same area
// restores it. The area has to lie on the screen.
void Painter::invert_abs(const PixelRect& a) {
    if (a.empty())
        return;
    for (int y = a.y1; y <= a.y2; ++y) {
        uint8_t* row = m_fb.row(y);
        for (int x = a.x1; x <= a.x2; ++x)
            row[x] ^= 0x0F;
    }
}

void Painter::invert(const PixelRect& r) {
    invert_abs(absolute(r));
}

void Painter::invert_cells(const CellRect& relative) {
    const CellRect c = absolute_cells(relative);
    if (!c.empty())
        invert_abs(c.pixels());
}

void Painter::erase_cells(const CellRect& relative) {
    const CellRect c = absolute_cells(relative);
    if (c.empty())
        return;
    const PixelRect p = c.pixels();
    // The most frequent entry in the area is taken as its background. On a tie max_element returns
    // the first, so the lowest entry wins. Entries index the array directly and have to be 0 to
    // 15.
    std::array<int, 16> counts{};
    for (int y = p.y1; y <= p.y2; ++y)
        for (int x = p.x1; x <= p.x2; ++x)
            ++counts[m_fb.at(x, y)];
    const auto background =
        static_cast<uint8_t>(std::max_element(counts.begin(), counts.end()) - counts.begin());
    fill_abs(p, background);
}

// The cells are screen cells, and neither origin nor clip is applied. A non-zero `enlarge` adds
// one column on the right and one row at the bottom.
void Painter::recolour_cells(int top_row, int left_col, int cols, int rows) {
    if (m_recolour.enlarge != 0)
        ++cols, ++rows;
    const CellRect c = CellRect{top_row, left_col, top_row + rows - 1, left_col + cols - 1}.clipped();
    if (c.empty())
        return;
    const PixelRect p = c.pixels();
    for (int y = p.y1; y <= p.y2; ++y) {
        uint8_t* row = m_fb.row(y);
        // The lowest bit decides: odd entries such as 7 become `b`, even ones such as 0 become
        // `a`.
        for (int x = p.x1; x <= p.x2; ++x)
            row[x] = (row[x] & 1) ? (m_recolour.b & 0x0F) : (m_recolour.a & 0x0F);
    }
}

// Only the set bits of a glyph are painted, so the background shows through. Pixels are set
// without going through put, so `clip` has to lie within the screen.
void Painter::draw_text_abs(int x, int y, std::string_view text, const PixelRect& clip, LineSpacing spacing) {
    if (!m_font)
        return;
    const int start_x = x;
    const int pitch = line_pitch(*m_font, spacing);
    for (char ch : text) {
        const auto code = static_cast<uint8_t>(ch);
        if (code == '\r') {
            x = start_x;
            y += pitch;
            continue;
        }
        // Line feeds are dropped, so a carriage return and line feed pair breaks the line once.
        if (code == '\n')
            continue;
        const Glyph& g = m_font->glyph(code);
        for (int row = 0; row < m_font->height; ++row) {
            const int py = y + row;
            if (py < clip.y1 || py > clip.y2)
                continue;
            // The leftmost column of a glyph row is bit 31.
            const uint32_t bits = m_font->rows[g.first_row + static_cast<uint32_t>(row)];
            if (bits == 0)
                continue;
            for (int col = 0; col < g.width; ++col) {
                if (!((bits >> (31 - col)) & 1u))
                    continue;
                // `left` shifts only the painted columns; the next character's place depends on
                // `advance` alone.
                const int px = x + g.left + col;
                if (px >= clip.x1 && px <= clip.x2)
                    m_fb.set(px, py, m_text_colour);
            }
        }
        x += g.advance;
    }
}

void Painter::draw_text(int x, int y, std::string_view text, LineSpacing spacing) {
    PixelRect clip = kScreenRect;
    if (m_clip)
        clip = clip.intersect(*m_clip);
    draw_text_abs(x + origin_col() * kCellSize, y + origin_row() * kCellSize, text, clip, spacing);
}

void Painter::draw_text_in_cells(const CellRect& relative, std::string_view text) {
    const CellRect c = absolute_cells(relative);
    if (c.empty())
        return;
    PixelRect clip = c.pixels();
    if (m_clip)
        clip = clip.intersect(*m_clip);
    // The text starts at the corner of the clipped cells, so a rectangle that begins left of the
    // screen has its text start at column 0. Nothing is wrapped; what runs past the cells is cut.
    draw_text_abs(c.left * kCellSize, c.top * kCellSize, text, clip);
}

// The value ends at the first byte of 13 or below, or after 80 bytes. The cast keeps codes above
// 127 from counting as negative and ending it early.
std::string_view value_shown(std::string_view value) {
    size_t n = 0;
    while (n < value.size() && n < 80 && static_cast<uint8_t>(value[n]) > 13)
        ++n;
    return value.substr(0, n);
}

void Painter::draw_value(int x, int y, std::string_view value) {
    draw_text(x, y, value_shown(value));
}

void Painter::draw_number(int x, int y, long value, NumberFormat format) {
    std::string s = std::to_string(value);
    // 7 becomes "07"; negative numbers and those from 10 up stay as they are.
    if (format == NumberFormat::TwoDigits && value >= 0 && value < 10)
        s = "0" + s;
    draw_text(x, y, s);
}

// Both the position and `clip` are relative to the origin. Each pixel inside the clip is painted,
// with no entry treated as transparent.
void Painter::draw_image(const Image& image, int x, int y, const PixelRect& clip) {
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

// False means that the name is unknown; a picture clipped away entirely still gives true.
bool Painter::draw_image(std::string_view name, int x, int y, const PixelRect& clip) {
    const Image* image = find_image(name);
    if (!image)
        return false;
    draw_image(*image, x, y, clip);
    return true;
}

// The rectangle is in screen pixels, and the clip is not applied. The pixels come row by row from
// the part that lies on the screen.
std::vector<uint8_t> Painter::save_pixels(const PixelRect& absolute) const {
    const PixelRect r = absolute.intersect(kScreenRect);
    std::vector<uint8_t> out;
    if (r.empty())
        return out;
    out.reserve(static_cast<size_t>(r.width()) * r.height());
    for (int y = r.y1; y <= r.y2; ++y)
        out.insert(out.end(), m_fb.row(y) + r.x1, m_fb.row(y) + r.x2 + 1);
    return out;
}

// Takes the same rectangle that was given to save_pixels. It is cut to the screen in the same way,
// so the sizes agree; when they do not, nothing is drawn.
void Painter::restore_pixels(const PixelRect& absolute, const std::vector<uint8_t>& pixels) {
    const PixelRect r = absolute.intersect(kScreenRect);
    if (r.empty() || pixels.size() != static_cast<size_t>(r.width()) * r.height())
        return;
    auto it = pixels.begin();
    for (int y = r.y1; y <= r.y2; ++y, it += r.width())
        std::copy(it, it + r.width(), m_fb.row(y) + r.x1);
}

}  // namespace notionex
