// The PDF of a report: its page size, its pages, and text that gives back
// every character of the report.
#include "platform/printer/report_pdf.h"

#include <gtest/gtest.h>

#include <regex>

#include "platform/printer/cups_printer_port.h"
#include "platform/printer/pdf_text.h"
#include "test_support.h"

namespace notionex {
namespace {

constexpr double kMm = 72.0 / 25.4;

TEST(ReportPdf, TheQueuesMediumGivesLetterOrA4AndTheWiderMargins) {
    const struct {
        const char* what;
        int width, length, margin;  // hundredths of a millimetre
        double page_width, page_height, side_margin;
    } cases[] = {
        {"Letter", 21590, 27940, 0, 612, 792, 18 * kMm},
        {"A4", 21000, 29700, 423, 210 * kMm, 297 * kMm, 18 * kMm},
        {"nothing said", 0, 0, 0, 210 * kMm, 297 * kMm, 18 * kMm},
        {"another size", 10000, 15000, 0, 210 * kMm, 297 * kMm, 18 * kMm},
        {"a device that cannot print near the edge", 21000, 29700, 2500, 210 * kMm, 297 * kMm, 25 * kMm},
    };
    for (const auto& c : cases) {
        const PageSetup page = page_for_medium(c.width, c.length, c.margin, c.margin, c.margin, c.margin);
        EXPECT_NEAR(page.width, c.page_width, 0.5) << c.what;
        EXPECT_NEAR(page.height, c.page_height, 0.5) << c.what;
        EXPECT_NEAR(page.left, c.side_margin, 0.5) << c.what;
        EXPECT_NEAR(page.right, c.side_margin, 0.5) << c.what;
        EXPECT_GE(page.top, 15 * kMm - 0.5) << c.what;
    }
}

int pdf_pages(const std::string& pdf) {
    const std::regex page("/Type\\s*/Page[^s]");
    return static_cast<int>(
        std::distance(std::sregex_iterator(pdf.begin(), pdf.end(), page), std::sregex_iterator()));
}

TEST(ReportPdf, EachReportPageIsOnePdfPage) {
    const struct {
        const char* what;
        std::string report;
        int pages;
    } cases[] = {
        {"one page", " one\r\n\f", 1},
        {"three pages", " one\r\n\f two\r\n\f three\r\n\f", 3},
        {"a last page without its form feed", " one\r\n\f two\r\n", 2},
        {"an empty page between two", " one\r\n\f\f three\r\n\f", 3},
        {"more lines than fit at six to the inch", std::string(100 * 4, ' ') + "\f", 1},
    };
    for (const auto& c : cases) {
        const std::string pdf = report_pdf(c.report, a4_page(), "NOTIONEX Print All - IDEAS.CRD");
        ASSERT_EQ(pdf.rfind("%PDF-", 0), 0u) << c.what;
        EXPECT_EQ(pdf_pages(pdf), c.pages) << c.what;
        EXPECT_NE(pdf.find("NOTIONEX Print All - IDEAS.CRD"), std::string::npos) << c.what << ": no title";
    }
}

// Every character of the DOS set's upper half (accented letters, signs, box
// and block characters) comes back from the PDF as the same character in
// UTF-8, in its column; so do lines wider than 80 columns and a page of 60
// lines, each on a line of its own.
TEST(ReportPdf, TheTextGivesBackEveryCharacterInItsColumn) {
    std::string report;
    for (int row = 0; row < 4; ++row) {
        std::string line = " ";
        for (int code = 0x80 + 32 * row; code < 0x80 + 32 * (row + 1); ++code)
            line += static_cast<char>(code);
        report += line + "|\r\n";
    }
    report += std::string(100, '=') + "\r\n";
    report += std::string(69, ' ') + "Page   1\r\n\f";
    for (int n = 1; n <= 60; ++n)
        report += "  line " + std::to_string(n) + "\r\n";
    report += "\f";
    testing::TempDir dir;
    const std::string path = dir.file("charset.pdf");
    testing::write_file(path, report_pdf(report, letter_page(), "charset"));
    // The last code is the no-break space, which the text tool reads as the
    // blank it looks like; every other character comes back as it is.
    std::string text = print_text_in_utf8(report);
    const std::string no_break_space = "\xC2\xA0";
    const size_t no_break_at = text.find(no_break_space);
    ASSERT_NE(no_break_at, std::string::npos);
    text[no_break_at] = ' ';  // (replace() here draws a false -Wrestrict from GCC 12)
    text.erase(no_break_at + 1, no_break_space.size() - 1);
    const testing::TextPages want = testing::text_pages(text);
    const auto got = testing::pdf_text(path, want);
    if (!got)
        GTEST_SKIP() << "pdftotext (poppler-utils) is not installed";
    ASSERT_EQ(got->size(), want.size());
    for (size_t p = 0; p < want.size(); ++p) {
        ASSERT_EQ((*got)[p].size(), want[p].size()) << "page " << p + 1;
        for (size_t l = 0; l < want[p].size(); ++l)
            EXPECT_EQ((*got)[p][l], want[p][l]) << "page " << p + 1 << " line " << l + 1;
    }
}

// For assistive technology: the PDF is tagged (pdfinfo says so), its
// structure a Document of one paragraph for each line with text, in order and
// page after page; its language is given and a viewer shows its title. The
// catalog that says so is added to what cairo wrote, which still reads.
TEST(ReportPdf, TheDocumentIsTaggedWithALineAParagraphItsLanguageAndItsTitle) {
    const std::string report = " Title of IDEA\r\n  \r\n Lisbon trams\r\n\f  Page   2\r\n  \r\n\f";
    testing::TempDir dir;
    const std::string path = dir.file("tagged.pdf");
    testing::write_file(path, report_pdf(report, a4_page(), "NOTIONEX Print All - IDEAS.CRD"));
    const auto info = testing::command_output("pdfinfo '" + path + "' 2>&1");
    if (!info)
        GTEST_SKIP() << "pdfinfo (poppler-utils) is not installed";
    EXPECT_TRUE(std::regex_search(*info, std::regex("Tagged: +yes"))) << *info;
    EXPECT_TRUE(std::regex_search(*info, std::regex("Title: +NOTIONEX Print All - IDEAS.CRD"))) << *info;
    EXPECT_TRUE(std::regex_search(*info, std::regex("Pages: +2"))) << *info;
    EXPECT_EQ(info->find("Syntax"), std::string::npos) << *info;
    const auto structure = testing::command_output("pdfinfo -struct-text '" + path + "'");
    ASSERT_TRUE(structure);
    std::string lines;
    for (const char* l : {"Document", "  P (block)", "    \" Title of IDEA\"", "  P (block)",
                          "    \" Lisbon trams\"", "  P (block)", "    \"  Page   2\""})
        lines += std::string(l) + "\n";
    EXPECT_EQ(*structure, lines);
    const std::string pdf = testing::read_file(path);
    const size_t catalog = pdf.rfind("/Type /Catalog");
    ASSERT_NE(catalog, std::string::npos);
    EXPECT_NE(pdf.find("/Lang (en)", catalog), std::string::npos);
    EXPECT_NE(pdf.find("/DisplayDocTitle true", catalog), std::string::npos);
    const auto text = testing::command_output("pdftotext '" + path + "' -");
    ASSERT_TRUE(text);
    EXPECT_NE(text->find("Lisbon trams"), std::string::npos) << *text;
}

}  // namespace
}  // namespace notionex
