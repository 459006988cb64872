#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "platform/display/font.h"
#include "platform/display/frame_buffer.h"
#include "platform/display/geometry.h"
#include "platform/display/image.h"
#include "platform/display/palette.h"

namespace notionex {

enum class FrameStyle : uint8_t { One = 1, Two = 2 };
enum class LineStyle : uint8_t { One = 1, Two = 2 };
enum class PanelStyle : uint8_t { Plain, Message, Notice };
enum class NumberFormat : uint8_t { Plain, TwoDigits };

// The colour pair of the recolour operation, as palette entries 0-15.
struct RecolourPair {
    uint8_t a = 14;
    uint8_t b = 8;
    int enlarge = 0;
};

// The painter: the screen surface (the frame buffer) with the origin stack,
// the clip rectangle, the font, the colours and every drawing operation.
// Drawing coordinates are relative to the current origin (the top-left cell of
// the innermost open panel or window) and every rectangle is clipped to the
// surface and to the clip rectangle, so drawing outside is never an error.
class Painter {
  public:
    FrameBuffer& frame_buffer() { return m_fb; }
    const FrameBuffer& frame_buffer() const { return m_fb; }

    // --- Placing and clipping ------------------------------------------------
    // Top-left cell of the current origin (0, 0 when no panel or window is open).
    int origin_row() const;
    int origin_col() const;
    void push_origin(const CellRect& absolute);
    void pop_origin();
    size_t origin_depth() const { return m_origins.size(); }
    // A pixel rectangle relative to the origin, made absolute and clipped.
    PixelRect absolute(const PixelRect& relative) const;
    // A cell rectangle relative to the origin, made absolute and clipped to the grid.
    CellRect absolute_cells(const CellRect& relative) const;
    // Cell rectangle placed by anchor line: rows anchor_row(line)+top_offset to
    // anchor_row(line)+bottom_offset, absolute columns; clipped to the grid.
    static CellRect anchored(int line, int top_offset, int left_col, int bottom_offset, int right_col);
    void set_clip(const PixelRect& relative);
    void clear_clip();
    // The clip rectangle in absolute pixels, to save and put back around drawing.
    std::optional<PixelRect> clip() const { return m_clip; }
    void restore_clip(const std::optional<PixelRect>& absolute) { m_clip = absolute; }

    // --- Drawing -------------------------------------------------------------
    void clear_screen();
    // Fills the rectangle with the colour a colour number stands for.
    void fill(const PixelRect& r, ColourNumber colour);
    // Fills the rectangle in the frame colour, the ground under text boxes.
    void solid_box(const PixelRect& r);
    void frame(const PixelRect& r, FrameStyle style);
    void line(int x1, int y1, int x2, int y2, LineStyle style);
    void invert(const PixelRect& r);
    void invert_cells(const CellRect& relative);
    // Clears the cells to the area's background colour (its most common colour).
    void erase_cells(const CellRect& relative);
    // Repaints the cells (absolute position, `cols` x `rows`): every pixel whose
    // lowest colour bit is set takes the pair's colour b, every other pixel colour a.
    void recolour_cells(int top_row, int left_col, int cols, int rows);
    RecolourPair& recolour_pair() { return m_recolour; }

    void select_font(FontId id) { m_font = &notionex::font(id); }
    // The current font; none until one is selected.
    const Font* font() const { return m_font; }
    void set_font(const Font* font) { m_font = font; }
    void set_text_colour(Colour colour) { m_text_colour = entry_of(colour); }
    Colour text_colour() const { return colour_of_entry(m_text_colour); }
    // Draws DOS text with its top-left at (x, y): a carriage return starts a new
    // line at x, the font's line spacing lower (its glyphs' height for
    // LineSpacing::Tight); a line feed is ignored.
    void draw_text(int x, int y, std::string_view text, LineSpacing spacing = LineSpacing::Font);
    // Draws text inside a cell box (relative to the origin), clipped to it.
    void draw_text_in_cells(const CellRect& relative, std::string_view text);
    // Draws a text value up to its first control character (code <= 13), at most 80 characters.
    void draw_value(int x, int y, std::string_view value);
    void draw_number(int x, int y, long value, NumberFormat format);
    // Draws an image with its top-left at (x, y), clipped to `clip` (both relative).
    void draw_image(const Image& image, int x, int y, const PixelRect& clip);
    bool draw_image(std::string_view name, int x, int y, const PixelRect& clip);

    // Saves and restores an absolute pixel area (used around screen files).
    std::vector<uint8_t> save_pixels(const PixelRect& absolute) const;
    void restore_pixels(const PixelRect& absolute, const std::vector<uint8_t>& pixels);

  protected:
    struct Origin {
        CellRect cells;
    };

    void put(int x, int y, uint8_t entry);  // absolute, clipped
    void hline_abs(int x1, int x2, int y, uint8_t entry);
    void fill_abs(const PixelRect& abs, uint8_t entry);
    void invert_abs(const PixelRect& abs);
    void draw_text_abs(int x, int y, std::string_view text, const PixelRect& clip,
                       LineSpacing spacing = LineSpacing::Font);

    FrameBuffer m_fb;
    std::vector<Origin> m_origins;
    std::optional<PixelRect> m_clip;  // absolute
    const Font* m_font = nullptr;
    uint8_t m_text_colour = 0;
    RecolourPair m_recolour;
};

// A text value as draw_value shows it: up to its first control character (code
// <= 13), at most 80 characters.
std::string_view value_shown(std::string_view value);

// Keeps a painter's font, text colour and clip rectangle as they were, for code
// that draws over a screen it did not draw (the screen loop, pop-up questions).
class KeepDrawingState {
  public:
    explicit KeepDrawingState(Painter& d)
        : m_d(d), m_font(d.font()), m_colour(d.text_colour()), m_clip(d.clip()) {}
    ~KeepDrawingState() {
        m_d.set_font(m_font);
        m_d.set_text_colour(m_colour);
        m_d.restore_clip(m_clip);
    }
    KeepDrawingState(const KeepDrawingState&) = delete;
    KeepDrawingState& operator=(const KeepDrawingState&) = delete;

  private:
    Painter& m_d;
    const Font* m_font;
    Colour m_colour;
    std::optional<PixelRect> m_clip;
};

// Colours of the look (palette entries; Display::solid_box fills with the frame colour).
inline constexpr Colour kFrameColour = Colour::White;  // solid boxes: the ground of text boxes
inline constexpr Colour kStyleOneColour = Colour::Black;
inline constexpr Colour kStyleTwoColour = Colour::White;

}  // namespace notionex
