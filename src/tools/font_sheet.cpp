// Writes a PNG sheet showing every compiled-in font: all 256 characters, sample
// texts of the screens with the marks drawn around them, and box drawing, so the
// glyphs can be judged by eye.
//
// Usage: font_sheet OUT.png [--scale N] [--aspect]
//   --scale N  magnify every screen pixel N times (default 2)
//   --aspect   also stretch rows by 1.37, as the window shows the screen surface
//   --font F   show only the font named F (no samples)

#include <png.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "platform/base/atomic_replace.h"
#include "platform/display/font.h"

namespace notionex {
namespace {

enum Colour : uint8_t { kWhite, kBlack, kLineShade, kMark, kLimit };
constexpr uint8_t kRgb[][3] = {{255, 255, 255}, {0, 0, 0}, {232, 240, 255}, {220, 0, 0}, {0, 160, 0}};

constexpr const char* kFontNames[] = {
    "Helv Narrow 12", "Helv Narrow 8pt", "Helv Narrow 18",  "Helv 18pt Bold",
    "Helv Normal 16", "Helv Normal 8",   "Tms Rmn Norm 12",
};

// A sample text at the x the screens draw it, with the x of a mark under it (a
// line the screens draw, or the right edge the text must stay left of).
struct Sample {
    std::string_view font;
    std::string_view text;
    int x;
    int mark_from;  // 0: no mark line
    int mark_to;
    int limit;  // 0: none
};

constexpr Sample kSamples[] = {
    {"Helv Narrow 18", "Select EDIT if you wish to change their", 48, 105, 142, 384},
    {"Helv Narrow 18", "EDITing or PRINTing them.  VIEWing files gives", 78, 0, 0, 486},
    {"Helv Narrow 18", "3.  PRINT TITLES ONLY - A report which lists the", 51, 0, 0, 459},
    {"Helv Narrow 12", "Press  RETURN", 473, 0, 0, 569},
    {"Helv Narrow 12", "REMEMBER,", 38, 36, 106, 0},
    {"Helv Narrow 12", "You  must  give  me  a  TITLE and CATEGORY ", 42, 0, 0, 392},
    {"Helv Narrow 12", "Active File:", 245, 0, 0, 333},
    {"Helv Narrow 12", "12:34:56", 265, 0, 0, 328},
    {"Helv Narrow 8pt", " Resources ", 89, 0, 0, 159},
    {"Helv Narrow 8pt", "Titles Only", 391, 0, 0, 464},
    {"Helv Narrow 8pt", "(activate) ", 167, 0, 0, 219},
    {"Helv Normal 8", "AM PM", 328, 0, 0, 0},
    {"Helv Normal 16", "NOTIONEX  Help Map  Enter the text", 57, 0, 0, 0},
    {"Helv 18pt Bold", "FUN   USEFUL   EASY-TO-USE  ?", 103, 0, 0, 0},
    {"Tms Rmn Norm 12", "CREATE new file", 121, 0, 0, 255},
    {"Tms Rmn Norm 12", "SELECT", 118, 0, 0, 167},
};

constexpr int kWidth = 640;

class Sheet {
  public:
    void add_rows(int n) { m_pixels.resize(m_pixels.size() + static_cast<size_t>(n) * kWidth, kWhite); }
    int height() const { return static_cast<int>(m_pixels.size() / kWidth); }
    void set(int x, int y, Colour c) {
        if (x >= 0 && x < kWidth && y >= 0 && y < height())
            m_pixels[static_cast<size_t>(y) * kWidth + x] = c;
    }
    uint8_t at(int x, int y) const { return m_pixels[static_cast<size_t>(y) * kWidth + x]; }

    // Draws one line of DOS text at (x, y) on a shaded band one line high, so the
    // line's height shows. Returns the pen position after the text.
    int text(const Font& font, int x, int y, std::string_view dos) {
        for (int r = 0; r < font.height; ++r) {
            for (int c = x; c < x + text_width(font, dos); ++c)
                set(c, y + r, kLineShade);
        }
        for (char ch : dos) {
            const auto code = static_cast<uint8_t>(ch);
            const Glyph& g = font.glyph(code);
            for (int r = 0; r < font.height; ++r) {
                for (int c = 0; c < g.width; ++c) {
                    if (font.ink(code, c, r))
                        set(x + g.left + c, y + r, kBlack);
                }
            }
            x += g.advance;
        }
        return x;
    }

    bool write_png(const char* path, int scale, double aspect) const {
        const int out_w = kWidth * scale;
        const int out_h = static_cast<int>(std::lround(height() * scale * aspect));
        // Encoded in memory, then written beside and renamed into place.
        std::vector<uint8_t> bytes;
        png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
        png_infop info = png != nullptr ? png_create_info_struct(png) : nullptr;
        if (png == nullptr || info == nullptr || setjmp(png_jmpbuf(png))) {
            png_destroy_write_struct(&png, &info);
            return false;
        }
        png_set_write_fn(
            png, &bytes,
            [](png_structp p, png_bytep data, png_size_t size) {
                auto* out = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(p));
                out->insert(out->end(), data, data + size);
            },
            [](png_structp) {});
        png_set_IHDR(png, info, static_cast<png_uint_32>(out_w), static_cast<png_uint_32>(out_h), 8,
                     PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                     PNG_FILTER_TYPE_DEFAULT);
        png_write_info(png, info);
        std::vector<png_byte> row(static_cast<size_t>(out_w) * 3);
        for (int oy = 0; oy < out_h; ++oy) {
            const int y = std::min(height() - 1, static_cast<int>(oy / (scale * aspect)));
            for (int ox = 0; ox < out_w; ++ox) {
                const uint8_t* rgb = kRgb[at(ox / scale, y)];
                for (int k = 0; k < 3; ++k)
                    row[static_cast<size_t>(ox) * 3 + k] = rgb[k];
            }
            png_write_row(png, row.data());
        }
        png_write_end(png, nullptr);
        png_destroy_write_struct(&png, &info);
        return notionex::replace_with_copy(notionex::FileSystem::real(), path, bytes).ok();
    }

  private:
    std::vector<uint8_t> m_pixels;
};

std::string codes(int from, int to) {
    std::string s;
    for (int c = from; c <= to; ++c)
        s.push_back(static_cast<char>(c));
    return s;
}

void draw_font(Sheet& sheet, const Font& font) {
    const Font* label = find_font("Helv Narrow 12");
    auto new_line = [&](int h) {
        const int y = sheet.height() + 2;
        sheet.add_rows(h + 2);
        return y;
    };
    int y = new_line(label->height);
    sheet.text(*label, 0, y, std::string(font.name) + " (height " + std::to_string(font.height) + ")");
    // All 256 codes in lines of 32, each code in a cell of its own advance.
    for (int start = 0; start < 256; start += 32) {
        y = new_line(font.height);
        sheet.text(font, 8, y, codes(start == 0 ? 1 : start, start + 31));
    }
    y = new_line(font.height);
    sheet.text(font, 8, y, "The quick brown fox jumps over the lazy dog. 0123456789 (g,j;p|q?y)");
    // A double and a single box with a dividing line, shaded blocks beside them.
    const std::string rows[] = {
        "\xC9\xCD\xCB\xCD\xBB \xDA\xC4\xC2\xC4\xBF \xD5\xCD\xD1\xCD\xB8 \xD6\xC4\xD2\xC4\xB7 "
        "\xB0\xB0\xB1\xB1\xB2\xB2\xDB\xDB\xDF\xDC",
        "\xCC\xCD\xCE\xCD\xB9 \xC3\xC4\xC5\xC4\xB4 \xC6\xCD\xD8\xCD\xB5 \xC7\xC4\xD7\xC4\xB6 "
        "\xB0\xB0\xB1\xB1\xB2\xB2\xDB\xDB\xDC\xDF",
        "\xC8\xCD\xCA\xCD\xBC \xC0\xC4\xC1\xC4\xD9 \xD4\xCD\xCF\xCD\xBE \xD3\xC4\xD0\xC4\xBD "
        "\xDD\xDE\xDD\xDE\x18\x19\x1A\x1B",
    };
    for (const std::string& r : rows) {
        const int ry = sheet.height();
        sheet.add_rows(font.height);
        sheet.text(font, 8, ry, r);
    }
}

void draw_samples(Sheet& sheet) {
    for (const Sample& s : kSamples) {
        const Font* font = find_font(s.font);
        if (font == nullptr)
            continue;
        const int y = sheet.height() + 3;
        sheet.add_rows(font->height + 6);
        sheet.text(*font, s.x, y, s.text);
        if (s.mark_from > 0) {
            for (int x = s.mark_from; x <= s.mark_to; ++x)
                sheet.set(x, y + font->height + 1, kMark);
        }
        if (s.limit > 0) {
            for (int r = -2; r < font->height + 2; ++r)
                sheet.set(s.limit, y + r, kLimit);
        }
    }
}

}  // namespace
}  // namespace notionex

int main(int argc, char** argv) {
    using namespace notionex;
    if (argc < 2) {
        std::fprintf(stderr, "usage: font_sheet OUT.png [--scale N] [--aspect] [--font NAME]\n");
        return 2;
    }
    int scale = 2;
    double aspect = 1.0;
    std::string_view only;
    for (int i = 2; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (arg == "--scale" && i + 1 < argc) {
            scale = std::max(1, std::atoi(argv[++i]));
        } else if (arg == "--font" && i + 1 < argc) {
            only = argv[++i];
        } else if (arg == "--aspect") {
            aspect = (640.0 / 4.0) / (350.0 / 3.0);  // 640 x 350 shown at 4:3
        } else {
            std::fprintf(stderr, "font_sheet: unknown argument %s\n", argv[i]);
            return 2;
        }
    }
    Sheet sheet;
    for (const char* name : kFontNames) {
        if (!only.empty() && only != name)
            continue;
        const Font* font = find_font(name);
        if (font == nullptr) {
            std::fprintf(stderr, "font_sheet: font \"%s\" not found\n", name);
            return 1;
        }
        draw_font(sheet, *font);
    }
    if (only.empty())
        draw_samples(sheet);
    if (!sheet.write_png(argv[1], scale, aspect)) {
        std::fprintf(stderr, "font_sheet: cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
