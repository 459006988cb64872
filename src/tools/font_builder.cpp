// Rasterises the program's seven bitmap fonts from outline fonts at build time and
// writes them out as C++ tables (with find_font and text_width), so the program
// itself needs no font files and no font library at run time.
//
// Usage: font_builder --output FILE --pixels PATH [--console PSF] --font KEY=PATH ...
// --console adds the fixed 8 x 8 face that fields use, from a PC console font.
// The keys are the outline fonts of kSourceKeys below; all of them are required.
// PATH of --pixels is the hand-drawn glyph source of the 8-pixel faces: outline
// fonts hinted down to a 4-pixel x-height lose too much to be read comfortably.
//
// Every glyph is rendered monochrome with hinting (no anti-aliasing). Box-drawing,
// block and shade characters are drawn here instead, as cells of the full line
// height, so that they join up across neighbouring characters and lines.

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iostream>
#include <map>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include <zlib.h>

#include "platform/base/atomic_replace.h"
#include "platform/base/little_endian.h"
#include "platform/text/dos_charset.h"

namespace notionex {
namespace {

// The outline fonts the builder reads, named on the command line by these keys.
enum class Source {
    kSansNarrow,
    kSans,
    kSansBold,
    kSerif,
    kDejaVuSans,
    kDejaVuSansBold,
    kDejaVuMono,
    kCount
};
constexpr std::array<std::string_view, static_cast<size_t>(Source::kCount)> kSourceKeys = {
    "sans-narrow", "sans", "sans-bold", "serif", "dejavu-sans", "dejavu-sans-bold", "dejavu-mono",
};

// FreeType's automatic hinter gives the sans faces even stems and open counters in
// monochrome; the serif face keeps its serifs only with the font's own instructions.
enum class Hinting { kAuto, kNative };

// One font to build. The outline is scaled to `x_ppem` by `y_ppem` pixels per em:
// the screen surface's pixels are taller than wide, so the faces are rendered
// wider than square to keep their shapes on screen. `baseline` is the row
// (counted from the line's top) just below the baseline: rows 0..baseline-1 hold
// everything above it, the rest of the line holds the descenders.
//
// `height` is the glyphs' cell, and every glyph lies inside it. The heights and
// widths are measured against where the screens place their texts, not taken
// from the nominal size in the font's name: a frame drawn round two words of a
// message must ring them, and a caption of blanks and words must put each word
// under its field. So the 12s are 9 pixels high with wide small letters and
// 4-pixel blanks, the 18s 14 pixels; the small 8-pixel faces keep their height
// and get a 4-pixel blank and one more pixel between letters. The order of the
// sizes is that of the names. `line_spacing` is the nominal size: lines of a
// text lie that far apart where they fit (Font::line_spacing).
struct FaceSpec {
    std::string_view name;
    int height;
    Source source;
    int y_ppem;
    int x_ppem;
    int lower_x_ppem;  // x_ppem of small letters; 0 keeps x_ppem
    int baseline;
    int tracking;     // extra pixels added to every advance
    int blank;        // advance of a blank in pixels; 0 keeps the outline font's own
    bool hand_drawn;  // glyphs come from the --pixels source where it has them
    Hinting hinting;
    int line_spacing;  // pixels from one line's top to the next one's
};

constexpr FaceSpec kFaces[] = {
    {"Helv Narrow 12", 9, Source::kSansNarrow, 9, 13, 19, 7, 0, 4, false, Hinting::kAuto, 12},
    {"Helv Narrow 8pt", 8, Source::kSansNarrow, 8, 9, 0, 6, 1, 4, true, Hinting::kAuto, 8},
    {"Helv Narrow 18", 14, Source::kSansNarrow, 14, 20, 24, 11, 0, 5, false, Hinting::kAuto, 18},
    {"Helv 18pt Bold", 14, Source::kSansBold, 14, 18, 20, 11, 0, 0, false, Hinting::kAuto, 18},
    {"Helv Normal 16", 12, Source::kSans, 12, 16, 18, 10, 0, 0, false, Hinting::kAuto, 16},
    {"Helv Normal 8", 8, Source::kSans, 8, 9, 0, 6, 1, 0, true, Hinting::kAuto, 8},
    {"Tms Rmn Norm 12", 9, Source::kSerif, 10, 13, 15, 7, 0, 4, false, Hinting::kNative, 12},
};

// Small letters of the Latin alphabets (ASCII and Latin-1), which some faces
// render wider than the capitals.
bool is_small_letter(char32_t ch) {
    return (ch >= U'a' && ch <= U'z') || (ch >= 0xDF && ch <= 0xFF && ch != 0xF7);
}

// Fallbacks, in order, for characters the face's own outline font lacks.
std::vector<Source> fallbacks_for(Source source) {
    if (source == Source::kSansBold)
        return {Source::kDejaVuSansBold, Source::kDejaVuSans, Source::kDejaVuMono};
    return {Source::kDejaVuSans, Source::kDejaVuMono};
}

// A glyph under construction: ink pixels of a bitmap whose top-left pixel lies at
// (left, top) relative to the pen position on the line's top.
struct Bitmap {
    int left = 0;
    int top = 0;
    int advance = 0;
    std::vector<std::vector<bool>> ink;  // ink[row][column]

    int rows() const { return static_cast<int>(ink.size()); }
    int columns() const { return ink.empty() ? 0 : static_cast<int>(ink.front().size()); }
    bool row_empty(int r) const {
        return std::none_of(ink[r].begin(), ink[r].end(), [](bool b) { return b; });
    }
};

// Drops empty rows and columns around the ink (a glyph without ink keeps none).
void trim(Bitmap& bm) {
    while (bm.rows() > 0 && bm.row_empty(0)) {
        bm.ink.erase(bm.ink.begin());
        ++bm.top;
    }
    while (bm.rows() > 0 && bm.row_empty(bm.rows() - 1))
        bm.ink.pop_back();
    if (bm.rows() == 0) {
        bm.ink.clear();
        return;
    }
    auto column_empty = [&](int c) {
        return std::none_of(bm.ink.begin(), bm.ink.end(),
                            [c](const std::vector<bool>& row) { return row[c]; });
    };
    int first = 0;
    int last = bm.columns() - 1;
    while (column_empty(first))
        ++first;
    while (column_empty(last))
        --last;
    for (auto& row : bm.ink)
        row = std::vector<bool>(row.begin() + first, row.begin() + last + 1);
    bm.left += first;
}

class FontFile {
  public:
    FontFile(FT_Library library, const std::string& path) {
        if (FT_New_Face(library, path.c_str(), 0, &m_face) != 0)
            m_face = nullptr;
    }
    ~FontFile() {
        if (m_face != nullptr)
            FT_Done_Face(m_face);
    }
    FontFile(const FontFile&) = delete;
    FontFile& operator=(const FontFile&) = delete;

    bool ok() const { return m_face != nullptr; }
    bool has(char32_t ch) const { return FT_Get_Char_Index(m_face, ch) != 0; }

    // Renders `ch` monochrome and hinted at the given size, its baseline at row
    // `baseline` of the line. Returns nothing when the font has no such glyph.
    std::optional<Bitmap> render(char32_t ch, int x_ppem, int y_ppem, int baseline, Hinting hinting) {
        const FT_UInt index = FT_Get_Char_Index(m_face, ch);
        if (index == 0)
            return std::nullopt;
        if (FT_Set_Pixel_Sizes(m_face, static_cast<FT_UInt>(x_ppem), static_cast<FT_UInt>(y_ppem)) != 0) {
            return std::nullopt;
        }
        FT_Int32 flags = FT_LOAD_RENDER | FT_LOAD_TARGET_MONO | FT_LOAD_MONOCHROME;
        if (hinting == Hinting::kAuto)
            flags |= FT_LOAD_FORCE_AUTOHINT;
        if (FT_Load_Glyph(m_face, index, flags) != 0) {
            return std::nullopt;
        }
        const FT_GlyphSlot slot = m_face->glyph;
        const FT_Bitmap& src = slot->bitmap;
        if (src.pixel_mode != FT_PIXEL_MODE_MONO && src.rows > 0)
            return std::nullopt;
        Bitmap bm;
        bm.left = slot->bitmap_left;
        bm.top = baseline - slot->bitmap_top;
        bm.advance = static_cast<int>((slot->advance.x + 32) >> 6);
        bm.ink.assign(src.rows, std::vector<bool>(src.width, false));
        for (unsigned r = 0; r < src.rows; ++r) {
            const unsigned char* line = src.buffer + static_cast<std::ptrdiff_t>(r) * src.pitch;
            for (unsigned c = 0; c < src.width; ++c)
                bm.ink[r][c] = (line[c / 8] >> (7 - c % 8)) & 1;
        }
        trim(bm);
        return bm;
    }

  private:
    FT_Face m_face = nullptr;
};

// Removes empty rows inside the ink (such as the gap between an accent and its
// letter) until the bitmap fits above row 0 and below row `height`, as the
// hand-made bitmap fonts of small sizes do.
void collapse_gaps(Bitmap& bm, int height) {
    for (int r = 1; bm.top < 0 && r < bm.rows() - 1;) {
        if (bm.row_empty(r) && bm.top + r < height / 2) {
            bm.ink.erase(bm.ink.begin() + r);
            ++bm.top;
        } else {
            ++r;
        }
    }
    for (int r = bm.rows() - 2; bm.top + bm.rows() > height && r > 0; --r) {
        if (bm.row_empty(r) && bm.top + r >= height / 2)
            bm.ink.erase(bm.ink.begin() + r);
    }
}

bool fits(const Bitmap& bm, int height) {
    return bm.top >= 0 && bm.top + bm.rows() <= height;
}

// Line-drawing weights of the arms of a box-drawing character: 0 none, 1 single,
// 2 double.
struct Arms {
    int up, down, left, right;
};

// The arms of each line-drawing character, by code point.
struct BoxChar {
    char32_t ch;
    Arms arms;
};
constexpr BoxChar kBoxChars[] = {
    {0x2500, {0, 0, 1, 1}}, {0x2502, {1, 1, 0, 0}}, {0x250C, {0, 1, 0, 1}}, {0x2510, {0, 1, 1, 0}},
    {0x2514, {1, 0, 0, 1}}, {0x2518, {1, 0, 1, 0}}, {0x251C, {1, 1, 0, 1}}, {0x2524, {1, 1, 1, 0}},
    {0x252C, {0, 1, 1, 1}}, {0x2534, {1, 0, 1, 1}}, {0x253C, {1, 1, 1, 1}}, {0x2550, {0, 0, 2, 2}},
    {0x2551, {2, 2, 0, 0}}, {0x2552, {0, 1, 0, 2}}, {0x2553, {0, 2, 0, 1}}, {0x2554, {0, 2, 0, 2}},
    {0x2555, {0, 1, 2, 0}}, {0x2556, {0, 2, 1, 0}}, {0x2557, {0, 2, 2, 0}}, {0x2558, {1, 0, 0, 2}},
    {0x2559, {2, 0, 0, 1}}, {0x255A, {2, 0, 0, 2}}, {0x255B, {1, 0, 2, 0}}, {0x255C, {2, 0, 1, 0}},
    {0x255D, {2, 0, 2, 0}}, {0x255E, {1, 1, 0, 2}}, {0x255F, {2, 2, 0, 1}}, {0x2560, {2, 2, 0, 2}},
    {0x2561, {1, 1, 2, 0}}, {0x2562, {2, 2, 1, 0}}, {0x2563, {2, 2, 2, 0}}, {0x2564, {0, 1, 2, 2}},
    {0x2565, {0, 2, 1, 1}}, {0x2566, {0, 2, 2, 2}}, {0x2567, {1, 0, 2, 2}}, {0x2568, {2, 0, 1, 1}},
    {0x2569, {2, 0, 2, 2}}, {0x256A, {1, 1, 2, 2}}, {0x256B, {2, 2, 1, 1}}, {0x256C, {2, 2, 2, 2}},
};

std::optional<Arms> box_arms(char32_t ch) {
    for (const BoxChar& b : kBoxChars)
        if (b.ch == ch)
            return b.arms;
    return std::nullopt;
}

// Draws a box-drawing character into a cell of `width` x `height` pixels. Single
// lines run through the cell's centre, double lines one pixel to either side of it;
// where double lines meet, the inner line of a corner is cut short so the two
// lines turn the corner side by side.
Bitmap draw_box(const Arms& a, int width, int height) {
    Bitmap bm;
    bm.advance = width;
    bm.ink.assign(height, std::vector<bool>(width, false));
    const int cx = width / 2;
    const int cy = height / 2;
    const int across = std::max(a.up, a.down);    // weight of the vertical stroke
    const int along = std::max(a.left, a.right);  // weight of the horizontal stroke
    auto hline = [&](int y, int x1, int x2) {
        for (int x = std::max(0, x1); x <= std::min(width - 1, x2); ++x)
            bm.ink[y][x] = true;
    };
    auto vline = [&](int x, int y1, int y2) {
        for (int y = std::max(0, y1); y <= std::min(height - 1, y2); ++y)
            bm.ink[y][x] = true;
    };
    // How far a horizontal line at row y reaches towards the centre: `near` and
    // `far` are the columns of the vertical stroke on its own side and beyond.
    auto h_reach = [&](int weight, int y, int near, int far) {
        if (across < 2)
            return cx;
        if (weight == 2)
            return (y < cy ? a.up : a.down) == 2 ? near : far;
        const bool through = (near < cx ? a.right : a.left) > 0;
        return (a.up == 2 && a.down == 2 && !through) ? near : far;
    };
    auto v_reach = [&](int weight, int x, int near, int far) {
        if (along < 2)
            return cy;
        if (weight == 2)
            return (x < cx ? a.left : a.right) == 2 ? near : far;
        const bool through = (near < cy ? a.down : a.up) > 0;
        return (a.left == 2 && a.right == 2 && !through) ? near : far;
    };
    auto rows_of = [&](int weight) {
        return weight == 2 ? std::vector<int>{cy - 1, cy + 1} : std::vector<int>{cy};
    };
    auto columns_of = [&](int weight) {
        return weight == 2 ? std::vector<int>{cx - 1, cx + 1} : std::vector<int>{cx};
    };
    if (a.left > 0) {
        for (int y : rows_of(a.left))
            hline(y, 0, h_reach(a.left, y, cx - 1, cx + 1));
    }
    if (a.right > 0) {
        for (int y : rows_of(a.right))
            hline(y, h_reach(a.right, y, cx + 1, cx - 1), width - 1);
    }
    if (a.up > 0) {
        for (int x : columns_of(a.up))
            vline(x, 0, v_reach(a.up, x, cy - 1, cy + 1));
    }
    if (a.down > 0) {
        for (int x : columns_of(a.down))
            vline(x, v_reach(a.down, x, cy + 1, cy - 1), height - 1);
    }
    return bm;
}

// Blocks and shades fill the whole cell (or half of it) so they tile seamlessly.
std::optional<Bitmap> draw_block(char32_t ch, int width, int height) {
    Bitmap bm;
    bm.advance = width;
    bm.ink.assign(height, std::vector<bool>(width, false));
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            bool on = false;
            switch (ch) {
                case 0x2580:
                    on = y < height / 2;
                    break;  // upper half
                case 0x2584:
                    on = y >= height / 2;
                    break;  // lower half
                case 0x2588:
                    on = true;
                    break;  // full block
                case 0x258C:
                    on = x < width / 2;
                    break;  // left half
                case 0x2590:
                    on = x >= width / 2;
                    break;  // right half
                case 0x2591:
                    on = y % 2 == 0 && (x + y) % 4 == 0;
                    break;  // light shade
                case 0x2592:
                    on = (x + y) % 2 == 0;
                    break;  // medium shade
                case 0x2593:
                    on = !(y % 2 == 0 && (x + y) % 4 == 0);
                    break;  // dark shade
                default:
                    return std::nullopt;
            }
            bm.ink[y][x] = on;
        }
    }
    return bm;
}

// The four arrows of the DOS set (codes 24-27), drawn here for the faces that
// are rendered from outlines (the hand-drawn ones have their own): hinted down
// to the small faces' heights the outline arrows lose a barb of their heads. Each is a
// stem with a symmetric head, as tall as the capitals (rows 1 to the baseline),
// with a blank column on each side.
std::optional<Bitmap> draw_arrow(char32_t ch, int height, int baseline) {
    const bool vertical = ch == 0x2191 || ch == 0x2193;
    if (!vertical && ch != 0x2190 && ch != 0x2192)
        return std::nullopt;
    const int top = height >= 12 ? 2 : 1;
    const int length = std::max(5, baseline - top);                       // along the stem
    const int half = std::max(2, (length - 1) / 2 - (vertical ? 0 : 1));  // head half-width
    const int across = 2 * half + 1;
    Bitmap bm;
    bm.left = 1;
    if (vertical) {
        bm.top = top;
        bm.advance = across + 2;
        bm.ink.assign(length, std::vector<bool>(across, false));
        for (int i = 0; i < length; ++i) {
            const int row = ch == 0x2191 ? i : length - 1 - i;
            for (int x = 0; x < across; ++x)
                bm.ink[row][x] = x == half || (i <= half && std::abs(x - half) <= i);
        }
    } else {
        bm.top = std::max(0, top + (length - across) / 2);
        bm.advance = length + 2;
        bm.ink.assign(across, std::vector<bool>(length, false));
        for (int i = 0; i < length; ++i) {
            const int col = ch == 0x2192 ? length - 1 - i : i;
            for (int y = 0; y < across; ++y)
                bm.ink[y][col] = y == half || (i <= half && std::abs(y - half) <= i);
        }
    }
    return bm;
}

// The hand-drawn glyphs, by Unicode character.
using PixelGlyphs = std::map<char32_t, Bitmap>;

constexpr int kPixelRows = 8;

// Reads the hand-drawn glyph source (its format is described at its top). On a
// malformed block writes the line number to `error` and returns nothing.
std::optional<PixelGlyphs> read_pixel_glyphs(const std::string& path, std::string* error) {
    std::ifstream in(path);
    if (!in) {
        *error = "cannot open " + path;
        return std::nullopt;
    }
    PixelGlyphs glyphs;
    std::string line;
    int number = 0;
    while (std::getline(in, line)) {
        ++number;
        if (line.empty() || line[0] == '#')
            continue;
        if (line.rfind(": ", 0) != 0) {
            *error = path + ":" + std::to_string(number) + ": expected \": CHARACTER\"";
            return std::nullopt;
        }
        const std::string name = line.substr(2);
        char32_t ch = 0;
        if (name.size() > 2 && name.rfind("U+", 0) == 0) {
            uint32_t value = 0;
            const char* end = name.data() + name.size();
            const auto [ptr, ec] = std::from_chars(name.data() + 2, end, value, 16);
            if (ec != std::errc() || ptr != end) {
                *error = path + ":" + std::to_string(number) + ": bad character code";
                return std::nullopt;
            }
            ch = static_cast<char32_t>(value);
        } else {
            size_t pos = 0;
            ch = next_utf8(name, &pos);
            if (ch == 0xFFFFFFFF || pos != name.size()) {
                *error = path + ":" + std::to_string(number) + ": not one character";
                return std::nullopt;
            }
        }
        Bitmap bm;
        for (int r = 0; r < kPixelRows; ++r) {
            ++number;
            if (!std::getline(in, line) || line.empty() || line.size() > 32 ||
                line.find_first_not_of(".#") != std::string::npos ||
                (r > 0 && line.size() != bm.ink.front().size())) {
                *error = path + ":" + std::to_string(number) +
                         ": expected a row of '.' and '#' as wide as the first";
                return std::nullopt;
            }
            std::vector<bool> row;
            for (char c : line)
                row.push_back(c == '#');
            bm.ink.push_back(row);
        }
        bm.advance = bm.columns() + 1;
        trim(bm);
        glyphs[ch] = bm;
    }
    return glyphs;
}

class Builder {
  public:
    Builder(std::array<FontFile*, static_cast<size_t>(Source::kCount)> files, const PixelGlyphs& pixels)
        : m_files(files), m_pixels(pixels) {}

    // Builds one face: 256 bitmaps, each fitted into the line height.
    std::vector<Bitmap> build(const FaceSpec& face, std::ostream& log) {
        std::vector<Bitmap> glyphs(256);
        Bitmap space = render_text_glyph(face, U' ', log).value_or(Bitmap{});
        if (face.blank > 0)
            space.advance = face.blank;
        // Box-drawing cells are as wide as a digit, rounded up to an even width so
        // that shade patterns line up from one cell to the next.
        const Bitmap zero = render_text_glyph(face, U'0', log).value_or(Bitmap{});
        const int cell_width = std::max(4, (zero.advance + 1) / 2 * 2);
        for (int code = 0; code < 256; ++code) {
            const char32_t ch = unicode_from_dos(static_cast<uint8_t>(code));
            if (code == 0 || ch == U' ' || ch == 0x00A0) {
                glyphs[code] = Bitmap{};
                glyphs[code].advance = space.advance;
            } else if (const auto arms = box_arms(ch)) {
                glyphs[code] = draw_box(*arms, cell_width, face.height);
            } else if (auto block = draw_block(ch, cell_width, face.height)) {
                glyphs[code] = *block;
            } else if (auto arrow =
                           face.hand_drawn ? std::nullopt : draw_arrow(ch, face.height, face.baseline)) {
                glyphs[code] = *arrow;
            } else if (auto bm = render_text_glyph(face, ch, log)) {
                glyphs[code] = *bm;
            } else {
                log << face.name << ": no font has U+" << std::hex << static_cast<uint32_t>(ch) << std::dec
                    << " (code " << code << ")\n";
                m_missing = true;
            }
        }
        restore_diaereses(glyphs);
        return glyphs;
    }

    bool missing() const { return m_missing; }

    // At the smallest sizes the hinter can drop the two dots of a capital with a
    // diaeresis, leaving a plain A or O. Such a capital is redrawn as its base
    // letter with two dots on the row above it, when there is a row above it.
    static void restore_diaereses(std::vector<Bitmap>& glyphs) {
        constexpr std::pair<uint8_t, uint8_t> kCapitals[] = {{0x8E, 'A'}, {0x99, 'O'}, {0x9A, 'U'}};
        for (const auto& [code, base_code] : kCapitals) {
            const Bitmap& base = glyphs[base_code];
            Bitmap& bm = glyphs[code];
            if (base.rows() == 0 || bm.rows() == 0 || bm.top < base.top || base.top < 1)
                continue;
            Bitmap dotted = base;
            std::vector<bool> dots(static_cast<size_t>(base.columns()), false);
            dots[static_cast<size_t>(base.columns() / 4)] = true;
            dots[static_cast<size_t>(base.columns() - 1 - base.columns() / 4)] = true;
            dotted.ink.insert(dotted.ink.begin(), dots);
            --dotted.top;
            bm = dotted;
        }
    }

  private:
    // Renders a character from the face's font or its first fallback that has it,
    // shrinking it (after closing gaps inside it) until it fits the line height.
    std::optional<Bitmap> render_text_glyph(const FaceSpec& face, char32_t ch, std::ostream& log) {
        if (face.hand_drawn && face.height == kPixelRows) {
            const auto it = m_pixels.find(ch);
            if (it != m_pixels.end()) {
                Bitmap bm = it->second;
                bm.advance += face.tracking;
                return bm;
            }
        }
        std::vector<Source> order{face.source};
        for (Source s : fallbacks_for(face.source))
            order.push_back(s);
        for (Source s : order) {
            FontFile& file = *m_files[static_cast<size_t>(s)];
            if (!file.has(ch))
                continue;
            // The glyph at full size; a smaller one replaces it only when that fits.
            std::optional<Bitmap> full;
            std::optional<Bitmap> best;
            const int face_x_ppem =
                face.lower_x_ppem > 0 && is_small_letter(ch) ? face.lower_x_ppem : face.x_ppem;
            for (int y_ppem = face.y_ppem; y_ppem >= face.y_ppem * 2 / 3; --y_ppem) {
                const int x_ppem = static_cast<int>(std::lround(double(face_x_ppem) * y_ppem / face.y_ppem));
                auto bm = file.render(ch, x_ppem, y_ppem, face.baseline, face.hinting);
                if (!bm)
                    break;
                collapse_gaps(*bm, face.height);
                if (!full) {
                    full = bm;
                    best = bm;
                }
                if (fits(*bm, face.height)) {
                    if (y_ppem != face.y_ppem) {
                        log << face.name << ": U+" << std::hex << static_cast<uint32_t>(ch) << std::dec
                            << " shrunk to " << y_ppem << " pixels per em to fit the line\n";
                    }
                    // A shrunk glyph keeps the full size's advance and centre, so text keeps its width.
                    bm->advance = full->advance;
                    if (bm->rows() > 0 && full->rows() > 0)
                        bm->left = full->left + (full->columns() - bm->columns()) / 2;
                    best = bm;
                    break;
                }
            }
            if (!best)
                continue;
            Bitmap& bm = *best;
            if (!fits(bm, face.height)) {
                log << face.name << ": U+" << std::hex << static_cast<uint32_t>(ch) << std::dec
                    << " does not fit the line; moved or cut\n";
                if (bm.rows() <= face.height) {
                    bm.top = std::clamp(bm.top, 0, face.height - bm.rows());
                } else {
                    bm.ink.resize(face.height);
                    bm.top = 0;
                }
            }
            bm.advance += face.tracking;
            return bm;
        }
        return std::nullopt;
    }

    std::array<FontFile*, static_cast<size_t>(Source::kCount)> m_files;
    const PixelGlyphs& m_pixels;
    bool m_missing = false;
};

std::string identifier_suffix(size_t index) {
    return std::to_string(index);
}

// Writes all faces as one C++ source file.
// The fixed-pitch face that fields show their values in: every character fills
// one 8 x 8 cell, so a field of N columns holds N characters.
constexpr FaceSpec kFieldFace = {"System 8x8",   8, Source::kDejaVuMono, 8, 8, 0, 7, 0, 0, false,
                                 Hinting::kAuto, 8};

// Reads a PC console font (PSF version 1, gzip-compressed or plain) with its
// Unicode table; returns the 8 x 8 glyph of each Unicode character it has.
std::optional<std::map<char32_t, std::array<uint8_t, 8>>> read_console_font(const std::string& path,
                                                                            std::string* error) {
    gzFile file = gzopen(path.c_str(), "rb");
    if (!file) {
        *error = "cannot open " + path;
        return std::nullopt;
    }
    std::vector<uint8_t> bytes;
    uint8_t chunk[4096];
    int n;
    while ((n = gzread(file, chunk, sizeof chunk)) > 0)
        bytes.insert(bytes.end(), chunk, chunk + n);
    gzclose(file);
    if (bytes.size() < 4 || bytes[0] != 0x36 || bytes[1] != 0x04 || bytes[3] != 8 || !(bytes[2] & 0x02)) {
        *error = path + " is not an 8-pixel console font with a Unicode table";
        return std::nullopt;
    }
    const size_t count = (bytes[2] & 0x01) ? 512 : 256;
    const size_t table = 4 + count * 8;
    if (bytes.size() < table) {
        *error = path + " is cut short";
        return std::nullopt;
    }
    std::map<char32_t, std::array<uint8_t, 8>> glyphs;
    size_t glyph = 0;
    bool in_sequence = false;
    for (size_t i = table; i + 1 < bytes.size() && glyph < count; i += 2) {
        const unsigned cp = load_u16(bytes, i);
        if (cp == 0xFFFF) {
            ++glyph;
            in_sequence = false;
        } else if (cp == 0xFFFE) {
            in_sequence = true;  // combining sequences are not single characters
        } else if (!in_sequence && !glyphs.count(cp)) {
            std::array<uint8_t, 8> rows;
            std::copy_n(bytes.begin() + static_cast<long>(4 + glyph * 8), 8, rows.begin());
            glyphs[cp] = rows;
        }
    }
    return glyphs;
}

// Builds the field face from the console font; a character it lacks takes the
// small proportional face's glyph, centred in its cell.
std::vector<Bitmap> build_field_face(const std::map<char32_t, std::array<uint8_t, 8>>& console,
                                     const std::vector<Bitmap>& small) {
    std::vector<Bitmap> face(256);
    for (int code = 0; code < 256; ++code) {
        Bitmap& bm = face[code];
        bm.advance = 8;
        const auto it =
            code == 0 ? console.end() : console.find(unicode_from_dos(static_cast<uint8_t>(code)));
        if (it != console.end()) {
            bm.ink.assign(8, std::vector<bool>(8, false));
            for (int y = 0; y < 8; ++y)
                for (int x = 0; x < 8; ++x)
                    bm.ink[y][x] = (it->second[y] >> (7 - x)) & 1;
            trim(bm);
        } else if (code != 0) {
            bm = small[code];
            if (bm.columns() > 8) {
                const int cut = (bm.columns() - 8) / 2;
                for (auto& row : bm.ink)
                    row = std::vector<bool>(row.begin() + cut, row.begin() + cut + 8);
            }
            bm.left = std::max(0, (8 - bm.columns()) / 2);
            bm.advance = 8;
        }
    }
    return face;
}

bool write_source(const std::string& path, const std::vector<std::vector<Bitmap>>& faces) {
    std::ostringstream out;
    out << "// Generated by font_builder from outline fonts at build time. Do not edit.\n"
           "#include \"platform/display/font.h\"\n\n"
           "namespace notionex {\n"
           "namespace {\n\n";
    for (size_t f = 0; f < faces.size(); ++f) {
        const FaceSpec& spec = f < std::size(kFaces) ? kFaces[f] : kFieldFace;
        std::vector<uint32_t> rows;
        std::ostringstream glyphs;
        glyphs << "constexpr Glyph kGlyphs" << identifier_suffix(f) << "[256] = {\n";
        for (int code = 0; code < 256; ++code) {
            const Bitmap& bm = faces[f][code];
            const uint32_t first_row = static_cast<uint32_t>(rows.size());
            const int width = bm.rows() == 0 ? 0 : bm.columns();
            if (width > 0) {
                for (int y = 0; y < spec.height; ++y) {
                    uint32_t mask = 0;
                    const int r = y - bm.top;
                    if (r >= 0 && r < bm.rows()) {
                        for (int x = 0; x < width; ++x) {
                            if (bm.ink[r][x])
                                mask |= 1u << (31 - x);
                        }
                    }
                    rows.push_back(mask);
                }
            }
            glyphs << "    {" << bm.advance << ", " << width << ", " << bm.left << ", "
                   << (width > 0 ? first_row : 0) << "},  // " << code << "\n";
        }
        glyphs << "};\n\n";
        out << "// " << spec.name << "\n";
        out << "constexpr uint32_t kRows" << identifier_suffix(f) << "[] = {\n";
        for (size_t i = 0; i < rows.size(); ++i) {
            char word[16];
            std::snprintf(word, sizeof word, "0x%08xu,", rows[i]);
            out << (i % 8 == 0 ? "    " : " ") << word << (i % 8 == 7 || i + 1 == rows.size() ? "\n" : "");
        }
        out << "};\n\n" << glyphs.str();
    }
    out << "constexpr Font kFonts[] = {\n";
    for (size_t f = 0; f < faces.size(); ++f) {
        const FaceSpec& spec = f < std::size(kFaces) ? kFaces[f] : kFieldFace;
        out << "    {\"" << spec.name << "\", " << int{spec.height} << ", kGlyphs" << identifier_suffix(f)
            << ", kRows" << identifier_suffix(f) << ", " << spec.line_spacing << "},\n";
    }
    out << "};\n\n"
           "}  // namespace\n\n"
           "const Font* find_font(std::string_view name) {\n"
           "    for (const Font& font : kFonts) {\n"
           "        if (font.name == name) return &font;\n"
           "    }\n"
           "    return nullptr;\n"
           "}\n\n"
           "int text_width(const Font& font, std::string_view dos_text) {\n"
           "    int width = 0;\n"
           "    for (char c : dos_text) width += font.glyph(static_cast<uint8_t>(c)).advance;\n"
           "    return width;\n"
           "}\n\n"
           "}  // namespace notionex\n";
    // Written beside the target and renamed, so an interrupted build never leaves half a table.
    const std::string text = out.str();
    const auto* bytes = reinterpret_cast<const uint8_t*>(text.data());
    return notionex::replace_with_copy(notionex::FileSystem::real(), path, {bytes, text.size()}).ok();
}

int run(int argc, char** argv) {
    std::string output;
    std::string pixels_path;
    std::string console_path;
    std::array<std::string, static_cast<size_t>(Source::kCount)> paths;
    bool verbose = false;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (arg == "--output" && i + 1 < argc) {
            output = argv[++i];
        } else if (arg == "--font" && i + 1 < argc) {
            const std::string_view spec = argv[++i];
            const size_t eq = spec.find('=');
            const auto key = spec.substr(0, eq);
            const auto it = std::find(kSourceKeys.begin(), kSourceKeys.end(), key);
            if (eq == std::string_view::npos || it == kSourceKeys.end()) {
                std::cerr << "font_builder: unknown font key in '" << spec << "'\n";
                return 2;
            }
            paths[static_cast<size_t>(it - kSourceKeys.begin())] = std::string(spec.substr(eq + 1));
        } else if (arg == "--pixels" && i + 1 < argc) {
            pixels_path = argv[++i];
        } else if (arg == "--console" && i + 1 < argc) {
            console_path = argv[++i];
        } else if (arg == "--verbose") {
            verbose = true;
        } else {
            std::cerr << "usage: font_builder --output FILE --pixels PATH [--console PSF] --font KEY=PATH "
                         "... [--verbose]\n";
            return 2;
        }
    }
    if (output.empty() || pixels_path.empty()) {
        std::cerr << "font_builder: --output and --pixels are required\n";
        return 2;
    }
    std::string error;
    const auto pixels = read_pixel_glyphs(pixels_path, &error);
    if (!pixels) {
        std::cerr << "font_builder: " << error << "\n";
        return 1;
    }
    FT_Library library = nullptr;
    if (FT_Init_FreeType(&library) != 0) {
        std::cerr << "font_builder: cannot initialise FreeType\n";
        return 1;
    }
    int status = 0;
    {
        std::vector<std::unique_ptr<FontFile>> owned;
        std::array<FontFile*, static_cast<size_t>(Source::kCount)> files{};
        for (size_t s = 0; s < paths.size(); ++s) {
            if (paths[s].empty()) {
                std::cerr << "font_builder: no --font " << kSourceKeys[s] << "=PATH given\n";
                status = 2;
                break;
            }
            owned.push_back(std::make_unique<FontFile>(library, paths[s]));
            if (!owned.back()->ok()) {
                std::cerr << "font_builder: cannot open " << paths[s] << "\n";
                status = 1;
                break;
            }
            files[s] = owned.back().get();
        }
        if (status == 0) {
            Builder builder(files, *pixels);
            std::ostringstream log;
            std::vector<std::vector<Bitmap>> faces;
            for (const FaceSpec& face : kFaces)
                faces.push_back(builder.build(face, log));
            if (!console_path.empty()) {
                const auto console = read_console_font(console_path, &error);
                if (!console) {
                    std::cerr << "font_builder: " << error << "\n";
                    status = 1;
                } else {
                    faces.push_back(build_field_face(*console, faces[1]));
                }
            }
            if (verbose || builder.missing())
                std::cerr << log.str();
            if (status != 0) {
                // reported above
            } else if (builder.missing()) {
                std::cerr << "font_builder: characters missing from every font\n";
                status = 1;
            } else if (!write_source(output, faces)) {
                std::cerr << "font_builder: cannot write " << output << "\n";
                status = 1;
            }
        }
    }
    FT_Done_FreeType(library);
    return status;
}

}  // namespace
}  // namespace notionex

int main(int argc, char** argv) {
    return notionex::run(argc, argv);
}
