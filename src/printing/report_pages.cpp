#include "printing/report_pages.h"

namespace notionex {

namespace {

// Placements of the idea pages (positions 1-160).
constexpr int kLeft = 2;
constexpr int kDayAt = 12, kCommaAt = 14, kYearAt = 16;
constexpr int kDescriptionHeadingAt = 6, kDescriptionAt = 8;
constexpr std::string_view kComma = ",\r";

struct IdeaPageSpec {
    std::string_view heading;
    int category_at;
    uint32_t description_lines;
};

constexpr IdeaPageSpec kOfAll{
    "Date Idea Created         Category\n\r-----------------         --------\n\r\r\r", 28, 12};
// Eleven blanks put the heading "Category" at 30; the category value is at 26.
constexpr IdeaPageSpec kSelected{
    "Date Idea Created           Category\n\r-----------------           --------\n\r\r\r", 26, 35};
constexpr std::string_view kTitleHeading = "Title of IDEA\n\r-------------\n\r\r\r";
constexpr std::string_view kDescriptionHeading = "Description of IDEA\n\r-------------------\n\r\r";

// The titles-only pages.
constexpr int kPageWordAt = 70, kPageNumberAt = 77;
constexpr std::string_view kPageWord = "Page \r";
constexpr std::string_view kTitlesHeading =
    "Date Idea Created    Title of IDEA                       Category\n\r"
    "-----------------    -------------                       --------\n\r\r\r";
constexpr int kTitleAt = 23, kTitlesCategoryAt = 60;
// The line counter of a page runs from 2 to 50 in steps of two lines an entry.
constexpr int kPageLines = 50, kFirstEntryLine = 2, kLinesAnEntry = 2;

void put_date(PrintLine& line, const IdeaCard& card) {
    line.put_value(card.month_name(), kLeft);
    line.put_number(card.day_no(), kDayAt);
    line.put_text(kComma, kCommaAt);
    line.put_number(card.year(), kYearAt);
}

void send_lines(PrintLine& line, int n) {
    for (int i = 0; i < n; ++i)
        line.send_line();
}

}  // namespace

void print_idea_page(PrintLine& line, const IdeaCard& card, IdeaPage page) {
    const IdeaPageSpec& spec = page == IdeaPage::OfAll ? kOfAll : kSelected;
    line.put_text(spec.heading, kLeft);
    put_date(line, card);
    line.put_value(card.category(), spec.category_at, AndSend::Yes);
    send_lines(line, 3);
    line.put_text(kTitleHeading, kLeft);
    line.put_value(card.title(), kLeft);
    send_lines(line, 3);
    line.put_text(kDescriptionHeading, kDescriptionHeadingAt);
    line.send_line();
    // Lines beyond the description's last one print empty.
    for (uint32_t n = 1; n <= spec.description_lines; ++n)
        line.put_value(card.description_line(n), kDescriptionAt, AndSend::Yes);
    line.send_line_and_form_feed();
}

void print_every_idea(PrintLine& line, CardFile& file, CardLayout& layout, const StopRequested& stop) {
    const uint32_t count = file.count_and_position().count;
    // An unreadable card prints whatever the card buffer holds.
    (void)file.move(MoveMode::First);
    (void)file.read();
    for (uint32_t card = 1; card <= count; ++card) {
        if (card > 1 && stop && stop())
            return;
        print_idea_page(line, IdeaCard(layout), IdeaPage::OfAll);
        (void)file.move(MoveMode::Next);
        (void)file.read();
    }
}

void print_title_pages(PrintLine& line, CardFile& file, CardLayout& layout, const StopRequested& stop) {
    const uint32_t count = file.count_and_position().count;
    (void)file.move(MoveMode::First);
    (void)file.read();
    uint32_t card = 1;
    int page_no = 1;
    // A full last page leaves the counter at its limit; a further page is
    // started only when cards are left, so no page holds just the heading
    // (except the one page of an empty file).
    do {
        if (page_no > 1 && stop && stop())
            return;
        line.put_text(kPageWord, kPageWordAt);
        line.put_number(page_no, kPageNumberAt);
        line.send_line();
        line.send_line();
        line.put_text(kTitlesHeading, kLeft);
        line.send_line();
        ++page_no;
        for (int list_line = kFirstEntryLine; card <= count && list_line != kPageLines;
             list_line += kLinesAnEntry) {
            const IdeaCard entry(layout);
            put_date(line, entry);
            line.put_value(entry.title(), kTitleAt);
            line.put_value(entry.category(), kTitlesCategoryAt, AndSend::Yes);
            line.send_line();
            (void)file.move(MoveMode::Next);
            (void)file.read();
            ++card;
        }
        line.send_line_and_form_feed();
    } while (card <= count);
}

}  // namespace notionex
