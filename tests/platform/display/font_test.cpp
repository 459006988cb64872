#include "platform/display/font.h"

#include <gtest/gtest.h>

#include "platform/text/dos_charset.h"

#include <algorithm>
#include <string>
#include <string_view>

namespace notionex {
namespace {

struct FaceCase {
    std::string_view name;
    int height;
};

// The line pitch of each face: what the screens' coordinates fit (lines of the
// 12s 9 pixels apart, of the 18s 14), in the order of the sizes in the names.
constexpr FaceCase kFaces[] = {
    {"Helv Narrow 12", 9},  {"Helv Narrow 8pt", 8}, {"Helv Narrow 18", 14}, {"Helv 18pt Bold", 14},
    {"Helv Normal 16", 12}, {"Helv Normal 8", 8},   {"Tms Rmn Norm 12", 9},
};

const Font& font_named(std::string_view name) {
    const Font* font = find_font(name);
    EXPECT_NE(font, nullptr) << name;
    static const Font kEmpty{};
    return font != nullptr ? *font : kEmpty;
}

// Top and bottom ink rows of a text, or {-1, -1} without ink.
std::pair<int, int> ink_rows(const Font& font, std::string_view text) {
    int top = -1;
    int bottom = -1;
    for (char ch : text) {
        const auto code = static_cast<uint8_t>(ch);
        for (int y = 0; y < font.height; ++y) {
            for (int x = 0; x < font.glyph(code).width; ++x) {
                if (!font.ink(code, x, y))
                    continue;
                if (top < 0 || y < top)
                    top = y;
                bottom = std::max(bottom, y);
            }
        }
    }
    return {top, bottom};
}

bool same_bitmap(const Font& font, uint8_t a, uint8_t b) {
    for (int y = 0; y < font.height; ++y) {
        for (int x = -8; x < 40; ++x) {
            if (font.ink(a, x - font.glyph(a).left, y) != font.ink(b, x - font.glyph(b).left, y))
                return false;
        }
    }
    return true;
}

bool has_ink(const Font& font, uint8_t code) {
    return ink_rows(font, std::string(1, static_cast<char>(code))).first >= 0;
}

TEST(FontTest, FindsEveryFaceByItsExactNameWithItsHeight) {
    for (const FaceCase& face : kFaces) {
        const Font* font = find_font(face.name);
        ASSERT_NE(font, nullptr) << face.name;
        EXPECT_EQ(font->name, face.name);
        EXPECT_EQ(font->height, face.height) << face.name;
    }
    EXPECT_EQ(find_font("helv narrow 12"), nullptr);
    EXPECT_EQ(find_font("Helv Narrow 12 "), nullptr);
    EXPECT_EQ(find_font(""), nullptr);
}

// Widths the screens' layouts depend on: the text must end before a frame, box or
// the next item drawn beside it, or match a line the screens draw under it.
struct WidthCase {
    std::string_view font;
    std::string_view text;
    int min;
    int max;
};

constexpr WidthCase kWidths[] = {
    // The line (105,129)-(142,129) under "EDIT" of "Select EDIT if..." drawn from x = 48.
    {"Helv Narrow 18", "Select ", 53, 61},
    {"Helv Narrow 18", "EDIT", 34, 42},
    {"Helv Narrow 18", "3.  PRINT TITLES ONLY - A report which lists the", 300, 408},
    {"Helv Narrow 18", "EDITing or PRINTing them.  VIEWing files gives", 300, 408},
    {"Helv Narrow 18", "4.  Using the right printer driver?", 200, 298},
    // The prompt box: text from 473, the return arrow from 570.
    {"Helv Narrow 12", "Press  RETURN", 60, 95},
    // Clock fields at 265, 280, 286, 301, 310 and "AM" at 328.
    {"Helv Narrow 12", "00", 8, 15},
    {"Helv Narrow 12", ":", 2, 6},
    {"Helv Narrow 12", "Active File:", 40, 88},
    // The frame (37,245)-(110,257) around "REMEMBER," drawn at x = 39.
    {"Helv Narrow 12", "REMEMBER,", 60, 71},
    {"Helv Narrow 12", "OR", 10, 17},
    {"Helv Narrow 12", "You  must  give  me  a  TITLE and CATEGORY ", 200, 350},
    {"Helv Narrow 8pt", " Resources ", 30, 70},
    {"Helv Narrow 8pt", "Titles Only", 30, 73},
    // "(activate) " at 167 before "file" at 219: its ink ends before "file" starts.
    {"Helv Narrow 8pt", "(activate)", 30, 51},
    // The frame (104,88)-(175,99) rings "File Icon" of the no-file warning's line
    // "choose the File Icon from the main" drawn from x = 27.
    {"Helv Narrow 12", "choose the ", 78, 84},
    {"Helv Narrow 12", "choose the File Icon", 100, 147},
    // "Total ideas in file: " at 78 before the file name at 228; "ACTIVE FILE:"
    // on its white strip (75,14)-(166,23) drawn from x = 77.
    {"Helv Narrow 12", "Total ideas in file: ", 80, 150},
    {"Helv Narrow 12", "ACTIVE FILE:", 40, 89},
    {"Helv Normal 8", "AM", 8, 20},
    {"Helv Normal 16", "NOTIONEX", 60, 118},
    {"Helv 18pt Bold", "?", 6, 16},
    {"Tms Rmn Norm 12", "CREATE new file", 70, 134},
    {"Tms Rmn Norm 12", "SELECT", 30, 49},
};

TEST(FontTest, ScreenTextsFitTheirFrames) {
    for (const WidthCase& c : kWidths) {
        const int width = text_width(font_named(c.font), c.text);
        EXPECT_GE(width, c.min) << c.font << ": \"" << c.text << "\"";
        EXPECT_LE(width, c.max) << c.font << ": \"" << c.text << "\"";
    }
}

// Rows the ink of a text must stay within: texts drawn into boxes just a little
// taller than the text.
struct RowsCase {
    std::string_view font;
    std::string_view text;
    int last_row;
};

constexpr RowsCase kRows[] = {
    {"Helv Narrow 12", "Press  RETURN", 9},  // drawn at y 26 in the solid box ending at 35
    {"Helv Narrow 12", "REMEMBER", 8},       // drawn at y 248 in a frame whose bottom is 257
    {"Helv 18pt Bold", "?", 11},             // drawn at y 250 on a panel ending at 261
    {"Helv Normal 16", "NOTIONEX", 13},      // drawn at y 246 above "Version 2.0" at 260
};

TEST(FontTest, CapitalsStayInsideTheBoxesDrawnAroundThem) {
    for (const RowsCase& c : kRows) {
        const auto [top, bottom] = ink_rows(font_named(c.font), c.text);
        EXPECT_GE(top, 0) << c.font << ": " << c.text;
        EXPECT_LE(bottom, c.last_row) << c.font << ": " << c.text;
    }
}

TEST(FontTest, DescendersAndAscendersKeepTheirShape) {
    for (const FaceCase& face : kFaces) {
        const Font& font = font_named(face.name);
        const auto [x_top, x_bottom] = ink_rows(font, "x");
        const auto [d_top, d_bottom] = ink_rows(font, "d");
        EXPECT_LT(d_top, x_top - 1) << face.name << ": ascender of d";
        EXPECT_EQ(d_bottom, x_bottom) << face.name << ": d and x share the baseline";
        for (char ch : std::string_view("gjpqy")) {
            EXPECT_GT(ink_rows(font, std::string(1, ch)).second, x_bottom)
                << face.name << ": descender of " << ch;
        }
        // Capitals with accents are fitted into the line, not cut: A-diaeresis starts
        // no lower than A and differs from it, C-cedilla reaches below the baseline.
        EXPECT_LE(ink_rows(font, "\x8E").first, ink_rows(font, "A").first) << face.name;
        EXPECT_FALSE(same_bitmap(font, 0x8E, 'A')) << face.name;
        EXPECT_GT(ink_rows(font, "\x80").second, x_bottom) << face.name << ": cedilla";
    }
}

TEST(FontTest, EveryCharacterButTheBlanksHasInkWithinItsBitmap) {
    for (const FaceCase& face : kFaces) {
        const Font& font = font_named(face.name);
        ASSERT_NE(font.glyphs, nullptr) << face.name;
        for (int code = 0; code < 256; ++code) {
            const auto c = static_cast<uint8_t>(code);
            const Glyph& g = font.glyph(c);
            const bool blank = code == 0 || code == 32 || code == 255;
            EXPECT_EQ(has_ink(font, c), !blank) << face.name << ": code " << code;
            EXPECT_LE(g.width, 32) << face.name << ": code " << code;
            if (code != 0) {
                EXPECT_GT(g.advance, 0) << face.name << ": code " << code;
            }
            // Ink stays within a pixel or two of the glyph's own cell.
            if (g.width > 0) {
                EXPECT_GE(g.left, -2) << face.name << ": code " << code;
                EXPECT_LE(g.left + g.width, g.advance + 2) << face.name << ": code " << code;
            }
            // No bits beyond the bitmap's width: they would be invisible to ink()
            // and mean the table is out of step with the widths.
            for (int y = 0; y < font.height && g.width > 0; ++y) {
                const uint32_t beyond = g.width >= 32 ? 0u : (0xFFFFFFFFu >> g.width);
                EXPECT_EQ(font.rows[g.first_row + static_cast<uint32_t>(y)] & beyond, 0u)
                    << face.name << ": code " << code << " row " << y;
            }
        }
        EXPECT_EQ(font.glyph(255).advance, font.glyph(32).advance) << face.name;
    }
}

TEST(FontTest, LineDrawingCharactersJoinTheirNeighbours) {
    struct Edge {
        uint8_t code;
        bool left, right, top, bottom;
    };
    constexpr Edge kEdges[] = {
        {0xC4, true, true, false, false},  // single horizontal
        {0xCD, true, true, false, false},  // double horizontal
        {0xB3, false, false, true, true},  // single vertical
        {0xBA, false, false, true, true},  // double vertical
        {0xC5, true, true, true, true},    // single cross
        {0xCE, true, true, true, true},    // double cross
        {0xC9, false, true, false, true},  // double top-left corner
        {0xD9, true, false, true, false},  // single bottom-right corner
    };
    for (const FaceCase& face : kFaces) {
        const Font& font = font_named(face.name);
        for (const Edge& e : kEdges) {
            const Glyph& g = font.glyph(e.code);
            ASSERT_EQ(g.left, 0) << face.name << ": code " << int(e.code);
            ASSERT_EQ(g.width, g.advance) << face.name << ": code " << int(e.code);
            auto column_has_ink = [&](int x) {
                for (int y = 0; y < font.height; ++y) {
                    if (font.ink(e.code, x, y))
                        return true;
                }
                return false;
            };
            auto row_has_ink = [&](int y) {
                for (int x = 0; x < g.width; ++x) {
                    if (font.ink(e.code, x, y))
                        return true;
                }
                return false;
            };
            EXPECT_EQ(column_has_ink(0), e.left) << face.name << ": code " << int(e.code);
            EXPECT_EQ(column_has_ink(g.width - 1), e.right) << face.name << ": code " << int(e.code);
            EXPECT_EQ(row_has_ink(0), e.top) << face.name << ": code " << int(e.code);
            EXPECT_EQ(row_has_ink(font.height - 1), e.bottom) << face.name << ": code " << int(e.code);
        }
        // The full block covers its whole cell.
        const Glyph& block = font.glyph(0xDB);
        for (int y = 0; y < font.height; ++y) {
            for (int x = 0; x < block.width; ++x)
                ASSERT_TRUE(font.ink(0xDB, x, y)) << face.name;
        }
    }
}

TEST(FontTest, TextWidthIsTheSumOfTheAdvances) {
    const std::string text = "Press  RETURN \x01\x18\x19\x80\xE1\xFE\xFF";
    for (const FaceCase& face : kFaces) {
        const Font& font = font_named(face.name);
        int sum = 0;
        for (char ch : text)
            sum += font.glyph(static_cast<uint8_t>(ch)).advance;
        EXPECT_EQ(text_width(font, text), sum) << face.name;
        EXPECT_EQ(text_width(font, ""), 0) << face.name;
    }
}

// Every FontId names a compiled-in font of its name and line pitch.
TEST(FontTest, EveryFontIdIsBuiltInUnderItsName) {
    struct Case {
        FontId id;
        std::string_view name;
        int height;
    };
    constexpr Case kIds[] = {
        {FontId::HelvNarrow12, "Helv Narrow 12", 9},  {FontId::HelvNarrow8pt, "Helv Narrow 8pt", 8},
        {FontId::HelvNarrow18, "Helv Narrow 18", 14}, {FontId::Helv18ptBold, "Helv 18pt Bold", 14},
        {FontId::HelvNormal16, "Helv Normal 16", 12}, {FontId::HelvNormal8, "Helv Normal 8", 8},
        {FontId::TmsRmnNorm12, "Tms Rmn Norm 12", 9}, {FontId::System8x8, "System 8x8", 8},
    };
    static_assert(std::size(kIds) == kFontCount);
    for (const Case& c : kIds) {
        EXPECT_EQ(font_name(c.id), c.name);
        EXPECT_EQ(&font(c.id), find_font(c.name)) << c.name;
        EXPECT_EQ(font(c.id).name, c.name);
        EXPECT_EQ(font(c.id).height, c.height) << c.name;
    }
}

// Fields show one character per 8 x 8 cell, so a field of N columns holds N characters.
TEST(FontTest, FieldFaceIsFixedPitchAndCoversEveryTypeableCharacter) {
    const Font* f = find_font("System 8x8");
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->height, 8);
    for (int code = 1; code < 256; ++code) {
        const Glyph& g = f->glyph(static_cast<uint8_t>(code));
        EXPECT_EQ(g.advance, 8) << "code " << code;
        // Every glyph lies inside its 8 x 8 cell, descenders included.
        EXPECT_GE(g.left, 0) << "code " << code;
        EXPECT_LE(g.left + g.width, 8) << "code " << code;
        if (code == 32 || code == 255 || !is_typeable_dos(static_cast<uint8_t>(code)))
            continue;
        bool ink = false;
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < g.width; ++x)
                ink = ink || f->ink(static_cast<uint8_t>(code), x, y);
        EXPECT_TRUE(ink) << "code " << code << " has no ink";
    }
}

}  // namespace
}  // namespace notionex
