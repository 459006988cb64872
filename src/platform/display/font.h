#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace notionex {

// One character of a bitmap font. Every glyph is `Font::height` rows tall and its
// top row lies on the text's top line, so a line of text is drawn without any
// baseline arithmetic at run time.
struct Glyph {
    uint8_t advance = 0;     // pixels the pen moves to the right after this glyph
    uint8_t width = 0;       // width of the bitmap in pixels (at most 32)
    int8_t left = 0;         // x of the bitmap's first column relative to the pen
    uint32_t first_row = 0;  // index of the glyph's top row in Font::rows
};

// A named bitmap font covering the 256 codes of the DOS character set. Rows are
// 32-bit masks: bit 31 is the bitmap's left-most column.
struct Font {
    std::string_view name;
    uint8_t height = 0;             // the glyphs' height in pixels: the tightest line spacing
    const Glyph* glyphs = nullptr;  // 256 entries, indexed by DOS character code
    const uint32_t* rows = nullptr;
    uint8_t line_spacing = 0;  // pixels from one line of a text to the next (the size in its name)

    const Glyph& glyph(uint8_t code) const { return glyphs[code]; }
    bool ink(uint8_t code, int x, int y) const {
        const Glyph& g = glyphs[code];
        if (x < 0 || x >= g.width || y < 0 || y >= height)
            return false;
        return (rows[g.first_row + static_cast<uint32_t>(y)] >> (31 - x)) & 1u;
    }
};

// The compiled-in fonts, looked up by their exact name (FontId::HelvNarrow12 ...).
// Returns nullptr for an unknown name. Program code names its fonts by FontId;
// this lookup is for names that come from data (the screen-file scenes).
const Font* find_font(std::string_view name);

// The fonts the screens draw in, each under the name the screens ask for it by.
enum class FontId : uint8_t {
    HelvNarrow12,   // message and help texts, the clock digits, labels (the most used)
    HelvNarrow8pt,  // small labels: icon captions, the active-file name, key hints
    HelvNarrow18,   // large texts: the "?" icons, the printing panels, help windows
    Helv18ptBold,   // big headings
    HelvNormal16,   // headings on the search screen and the help map
    HelvNormal8,    // the clock's "AM"/"PM"
    TmsRmnNorm12,   // the file-manager menu
    System8x8,      // the fixed 8 x 8 face of fields and cell boxes, one character a cell
};
inline constexpr size_t kFontCount = 8;

// The name of the font record a FontId stands for (FontId::HelvNarrow12 ...).
std::string_view font_name(FontId id);

// The compiled-in font (the build makes every one; a missing one stops the
// program at its first use).
const Font& font(FontId id);

// How far apart the lines of a multi-line text lie: the font's own line
// spacing, or its glyphs' height where a text would not fit its box so spaced.
enum class LineSpacing : uint8_t { Font, Tight };
inline int line_pitch(const Font& font, LineSpacing spacing) {
    return spacing == LineSpacing::Tight || font.line_spacing == 0 ? font.height : font.line_spacing;
}

// Width in pixels of one line of DOS text in the font (no line breaks handled).
int text_width(const Font& font, std::string_view dos_text);

}  // namespace notionex
