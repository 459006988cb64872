// The PDF of a printed report, drawn with cairo.
#include "platform/printer/report_pdf.h"

#include <cairo-ft.h>
#include <cairo-pdf.h>
#include <cairo.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <optional>
#include <vector>

#include "platform/text/dos_charset.h"

// The font file, compiled in: the PDF needs no font files at run time.
asm(".section .rodata\n"
    ".balign 16\n"
    "notionex_pdf_font:\n"
    ".incbin \"" NOTIONEX_PDF_FONT_FILE
    "\"\n"
    "notionex_pdf_font_end:\n"
    ".previous\n");
extern "C" const unsigned char notionex_pdf_font[];
extern "C" const unsigned char notionex_pdf_font_end[];

namespace notionex {

namespace {

constexpr double kPointsPerMm = 72.0 / 25.4;
// The report's own margins, kept even where the device could print closer.
constexpr double kSideMarginMm = 18, kTopMarginMm = 15, kBottomMarginMm = 15;
// Sheets in hundredths of a millimetre.
constexpr int kLetterWidth = 21590, kLetterLength = 27940, kA4Width = 21000, kA4Length = 29700;
constexpr int kSizeSlack = 100;
// Six lines to the inch and at most 10 points, as a printer's 10-pitch type;
// smaller only when a page has more lines, or a line more columns, than fit.
constexpr double kLinePitch = 12, kLargestFontSize = 10, kLineToFont = 1.15;
constexpr size_t kColumns = 80;
// The structure a reader of the document is given, and the language of its text.
constexpr const char* kDocumentTag = "Document";
constexpr const char* kLineTag = "P";
constexpr std::string_view kLanguage = "en";

// The face, made once; cairo keeps what it needs of it for as long as it lives.
cairo_font_face_t* report_face() {
    static cairo_font_face_t* const face = [] {
        FT_Library library = nullptr;
        FT_Face ft = nullptr;
        if (FT_Init_FreeType(&library) != 0 ||
            FT_New_Memory_Face(library, notionex_pdf_font,
                               static_cast<FT_Long>(notionex_pdf_font_end - notionex_pdf_font), 0, &ft) != 0)
            return static_cast<cairo_font_face_t*>(nullptr);
        return cairo_ft_font_face_create_for_ft_face(ft, 0);
    }();
    return face;
}

PageSetup sheet(int width, int length) {
    return {width / 100.0 * kPointsPerMm,   length / 100.0 * kPointsPerMm, kTopMarginMm * kPointsPerMm,
            kBottomMarginMm * kPointsPerMm, kSideMarginMm * kPointsPerMm,  kSideMarginMm * kPointsPerMm};
}

using Page = std::vector<std::string>;

// The report's pages and lines, in UTF-8: a form feed ends a page, a line feed
// a line; carriage returns go, and a NUL is a blank (as the print line counts it).
std::vector<Page> pages_of(std::string_view dos) {
    std::vector<Page> pages(1);
    std::string line;
    bool open_line = false;
    for (const char c : dos) {
        if (c == '\r')
            continue;
        if (c == '\n') {
            pages.back().push_back(dos_to_utf8(line));
            line.clear();
            open_line = false;
        } else if (c == '\f') {
            if (open_line)
                pages.back().push_back(dos_to_utf8(line));
            line.clear();
            open_line = false;
            pages.emplace_back();
        } else {
            line += c == '\0' ? ' ' : c;
            open_line = true;
        }
    }
    if (open_line)
        pages.back().push_back(dos_to_utf8(line));
    // The form feed that ends the last page starts no page of its own.
    if (pages.size() > 1 && pages.back().empty())
        pages.pop_back();
    return pages;
}

// Characters, not bytes, in a UTF-8 line.
size_t columns_of(const std::string& utf8) {
    return static_cast<size_t>(std::count_if(
        utf8.begin(), utf8.end(), [](char c) { return (static_cast<uint8_t>(c) & 0xC0) != 0x80; }));
}

// The numbers after `key` in `text` ("/Root 12 0 R" gives 12), from `from` on.
std::optional<size_t> number_after(std::string_view text, std::string_view key, size_t from = 0) {
    const size_t at = text.find(key, from);
    if (at == std::string_view::npos)
        return std::nullopt;
    size_t i = at + key.size();
    while (i < text.size() && (text[i] == ' ' || text[i] == '\n' || text[i] == '\r'))
        ++i;
    size_t value = 0;
    const auto [end, ec] = std::from_chars(text.data() + i, text.data() + text.size(), value);
    if (ec != std::errc() || end == text.data() + i)
        return std::nullopt;
    return value;
}

// What the catalog of a document cairo made lacks for a reader of it: the
// language of its text, and that a viewer shows its title rather than its
// file name. Added as an incremental update (the catalog again, under its own
// number, with the entries; a cross-reference section for it; a trailer that
// points back at cairo's), so nothing cairo wrote moves. A document whose
// trailer or catalog is not found is left as it is.
std::string with_catalog_entries(std::string pdf) {
    const std::string_view text(pdf);
    const size_t trailer = text.rfind("trailer");
    const size_t startxref = text.rfind("startxref");
    if (trailer == std::string_view::npos || startxref == std::string_view::npos || startxref < trailer)
        return pdf;
    const auto size = number_after(text, "/Size", trailer);
    const auto root = number_after(text, "/Root", trailer);
    const auto info = number_after(text, "/Info", trailer);
    const auto previous = number_after(text, "startxref", startxref);
    if (!size || !root || !previous)
        return pdf;
    const std::string header = "\n" + std::to_string(*root) + " 0 obj";
    const size_t object = text.rfind(header, trailer);
    const size_t end = object == std::string_view::npos ? object : text.find("endobj", object);
    const size_t open = object == std::string_view::npos ? object : text.find("<<", object);
    const size_t close = end == std::string_view::npos ? end : text.rfind(">>", end);
    if (end == std::string_view::npos || open == std::string_view::npos || close == std::string_view::npos ||
        close < open)
        return pdf;
    const std::string_view entries = text.substr(open + 2, close - open - 2);
    std::string catalog = std::to_string(*root) + " 0 obj\n<<" + std::string(entries);
    if (entries.find("/Lang") == std::string_view::npos)
        catalog += "   /Lang (" + std::string(kLanguage) + ")\n";
    if (entries.find("/ViewerPreferences") == std::string_view::npos)
        catalog += "   /ViewerPreferences << /DisplayDocTitle true >>\n";
    catalog += ">>\nendobj\n";

    const size_t catalog_at = pdf.size();
    pdf += catalog;
    const size_t xref_at = pdf.size();
    char entry[32];
    std::snprintf(entry, sizeof entry, "%010zu 00000 n \n", catalog_at);
    pdf += "xref\n" + std::to_string(*root) + " 1\n" + entry;
    pdf += "trailer\n<< /Size " + std::to_string(*size) + " /Root " + std::to_string(*root) + " 0 R";
    if (info)
        pdf += " /Info " + std::to_string(*info) + " 0 R";
    pdf += " /Prev " + std::to_string(*previous) + " >>\nstartxref\n" + std::to_string(xref_at) + "\n%%EOF\n";
    return pdf;
}

cairo_status_t append_to_string(void* closure, const unsigned char* data, unsigned int length) {
    static_cast<std::string*>(closure)->append(reinterpret_cast<const char*>(data), length);
    return CAIRO_STATUS_SUCCESS;
}

struct SurfaceDeleter {
    void operator()(cairo_surface_t* s) const { cairo_surface_destroy(s); }
};
struct ContextDeleter {
    void operator()(cairo_t* c) const { cairo_destroy(c); }
};

}  // namespace

PageSetup a4_page() {
    return sheet(kA4Width, kA4Length);
}

PageSetup letter_page() {
    return sheet(kLetterWidth, kLetterLength);
}

PageSetup page_for_medium(int width, int length, int top, int bottom, int left, int right) {
    const bool letter =
        std::abs(width - kLetterWidth) <= kSizeSlack && std::abs(length - kLetterLength) <= kSizeSlack;
    PageSetup page = letter ? letter_page() : a4_page();
    const auto at_least = [](double& margin, int device) {
        margin = std::max(margin, std::max(device, 0) / 100.0 * kPointsPerMm);
    };
    at_least(page.top, top);
    at_least(page.bottom, bottom);
    at_least(page.left, left);
    at_least(page.right, right);
    return page;
}

PageSetup system_page() {
    std::string name;
    if (const char* env = std::getenv("PAPERSIZE"))
        name = env;
    else if (std::ifstream in("/etc/papersize"); in)
        std::getline(in, name);
    std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return std::tolower(c); });
    return name.rfind("letter", 0) == 0 ? letter_page() : a4_page();
}

std::string report_pdf(std::string_view dos, const PageSetup& page, std::string_view title) {
    const std::vector<Page> pages = pages_of(dos);
    size_t columns = kColumns, lines = 1;
    for (const Page& p : pages) {
        lines = std::max(lines, p.size());
        for (const std::string& line : p)
            columns = std::max(columns, columns_of(line));
    }

    std::string pdf;
    const std::unique_ptr<cairo_surface_t, SurfaceDeleter> surface(
        cairo_pdf_surface_create_for_stream(append_to_string, &pdf, page.width, page.height));
    const std::unique_ptr<cairo_t, ContextDeleter> cr(cairo_create(surface.get()));
    const std::string title_text(title);
    cairo_pdf_surface_set_metadata(surface.get(), CAIRO_PDF_METADATA_TITLE, title_text.c_str());
    cairo_pdf_surface_set_metadata(surface.get(), CAIRO_PDF_METADATA_CREATOR, "NOTIONEX");

    cairo_font_face_t* face = report_face();
    if (!face)
        return {};
    cairo_set_font_face(cr.get(), face);
    cairo_set_font_size(cr.get(), 1);
    cairo_text_extents_t one{};
    cairo_text_extents(cr.get(), "M", &one);
    const double advance_per_point = one.x_advance > 0 ? one.x_advance : 0.6;
    const double room_x = page.width - page.left - page.right;
    const double room_y = page.height - page.top - page.bottom;
    const double pitch = std::min(kLinePitch, room_y / static_cast<double>(lines));
    const double size = std::min(
        {kLargestFontSize, pitch / kLineToFont, room_x / (static_cast<double>(columns) * advance_per_point)});
    cairo_set_font_size(cr.get(), size);
    cairo_font_extents_t font{};
    cairo_font_extents(cr.get(), &font);
    // The columns fall on a grid of the character pitch counted from the
    // page's left edge (a quarter step in), so a reader of the page at that
    // pitch gets back every line with its blanks.
    const double advance = size * advance_per_point;
    const double x = (std::ceil(page.left / advance) + 0.25) * advance;

    // Tagged for assistive technology: the document, and each line with text a
    // paragraph of its own (a line of blanks shows nothing and is left out).
    cairo_set_source_rgb(cr.get(), 0, 0, 0);
    cairo_tag_begin(cr.get(), kDocumentTag, "");
    for (const Page& p : pages) {
        double y = page.top + font.ascent;
        for (const std::string& line : p) {
            if (line.find_first_not_of(' ') != std::string::npos) {
                cairo_tag_begin(cr.get(), kLineTag, "");
                cairo_move_to(cr.get(), x, y);
                cairo_show_text(cr.get(), line.c_str());
                cairo_tag_end(cr.get(), kLineTag);
            }
            y += pitch;
        }
        cairo_show_page(cr.get());
    }
    cairo_tag_end(cr.get(), kDocumentTag);
    cairo_surface_finish(surface.get());
    if (cairo_surface_status(surface.get()) != CAIRO_STATUS_SUCCESS)
        return {};
    return with_catalog_entries(std::move(pdf));
}

}  // namespace notionex
