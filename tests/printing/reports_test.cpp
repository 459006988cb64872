// The three reports, byte for byte, from small card files; Esc between lines;
// the printer not ready; a printer that fails while a report is sent.
#include <gtest/gtest.h>

#include "printing/print_notice.h"
#include "printing/printing_flows.h"
#include "printing/report_pages.h"

#include "cards/card_file.h"
#include "cards/idea_card.h"
#include "files/file_test_support.h"
#include "platform/testing/memory_file_system.h"
#include "printing/printing_test_support.h"

namespace notionex {
namespace {

using testing::RecordingPort;
using testing::ScriptedPresenter;

// Both sides of each comparison come from these values: fill() puts them in a card buffer, and
// idea_page() or titles_page() spells out the bytes expected.
struct Idea {
    std::string month;
    uint16_t day, year;
    std::string title, category;
    std::vector<std::string> description;
};

std::vector<std::string> numbered_lines(int n) {
    std::vector<std::string> lines;
    for (int i = 1; i <= n; ++i)
        lines.push_back("Description line " + std::to_string(i));
    return lines;
}

// Twenty lines fall between the two page sizes: print all cuts them to 12, print selected shows
// all 20 and leaves 15 blank lines.
const Idea kOneDigitDay{"June", 5, 1990, "Repair cafe", "Business", numbered_lines(20)};
const Idea kEmptyDescription{"December", 22, 2026, "Quiet garden", "Home", {}};

// Clearing first keeps an earlier idea's text from showing through when the same layout is filled
// again, as write_ideas() does. A failed ASSERT returns from this function only, so the caller
// carries on with a half-filled buffer. The day name is set although no expected page shows it.
void fill(CardLayout& layout, const Idea& idea) {
    layout.clear_buffer();
    IdeaCard card(layout);
    ASSERT_TRUE(card.set_day_name("Tuesday"));
    ASSERT_TRUE(card.set_month_name(idea.month));
    card.set_day_no(idea.day);
    card.set_year(idea.year);
    ASSERT_TRUE(card.set_title(idea.title));
    ASSERT_TRUE(card.set_category(idea.category));
    ASSERT_TRUE(card.set_description_lines(idea.description));
}

// The number serves as both day and title, so each entry shows its place in the file. It may run
// past 31: these days only have to fit the two columns of the printed date.
std::vector<Idea> numbered_ideas(int n) {
    std::vector<Idea> ideas;
    for (int i = 1; i <= n; ++i)
        ideas.push_back({"May", static_cast<uint16_t>(i), 1991, "Idea " + std::to_string(i), "Cat", {}});
    return ideas;
}

// One printed line as the printer gets it.
std::string line(std::string_view text) {
    std::string s(text);
    // No line goes out shorter than two characters: line("") is two spaces and CR LF, four bytes
    // in all.
    if (s.size() < 2)
        s.resize(2, ' ');
    return s + "\r\n";
}

std::string blank_lines(int n) {
    std::string s;
    for (int i = 0; i < n; ++i)
        s += line("");
    return s;
}

// The page of one idea in print all (12 description lines) or print selected (35).
std::string idea_page(const Idea& idea, const std::string& date_line, IdeaPage page) {
    // The Category heading starts at column 27 (from 0) in print all and at 29 in print selected,
    // while the category itself starts at 27 and 25. The date line is therefore passed in
    // ready-made rather than worked out from the idea.
    const bool all = page == IdeaPage::OfAll;
    std::string s =
        all ? line(" Date Idea Created         Category") + line(" -----------------         --------")
            : line(" Date Idea Created           Category") + line(" -----------------           --------");
    s += blank_lines(1) + line(date_line) + blank_lines(3);
    s += line(" Title of IDEA") + line(" -------------") + blank_lines(1) + line(" " + idea.title) +
         blank_lines(2);
    s += line("     Description of IDEA") + line("     -------------------") + blank_lines(1);
    const size_t lines = all ? 12 : 35;
    // Description lines past the limit are dropped, and missing ones become blank lines, so the
    // page length never depends on the idea: 29 lines in print all, 52 in print selected.
    for (size_t n = 0; n < lines; ++n)
        s += line(n < idea.description.size() ? "       " + idea.description[n] : "");
    return s + blank_lines(1) + "\f";
}

const std::string kOneDigitDayAll = " June      5 , 1990        Business";
const std::string kOneDigitDaySelected = " June      5 , 1990      Business";
const std::string kEmptyDescriptionAll = " December  22, 2026        Home";

// Each resize pads to the column where the next part starts: day at 11, comma at 13, title at 22,
// category at 59. Day 5 gives "5 , 1991" and day 25 gives "25, 1991". A resize also cuts, so a
// title over 37 characters would lose its end here.
std::string titles_page(int page_no, const std::vector<Idea>& entries) {
    std::string s = line(std::string(69, ' ') + "Page   " + std::to_string(page_no)) + blank_lines(1);
    s += line(" Date Idea Created    Title of IDEA                       Category");
    s += line(" -----------------    -------------                       --------");
    s += blank_lines(2);
    for (const Idea& e : entries) {
        std::string day = std::to_string(e.day);
        std::string entry = " " + e.month;
        entry.resize(11, ' ');
        entry += day;
        entry.resize(13, ' ');
        entry += ", " + std::to_string(e.year);
        entry.resize(22, ' ');
        entry += e.title;
        entry.resize(59, ' ');
        s += line(entry + e.category) + blank_lines(1);
    }
    return s + blank_lines(1) + "\f";
}

// The layout is local, so the program's own card buffer stays untouched and a report can get these
// cards only from the file. An empty list still creates a file, one without cards.
void write_ideas(FileSystem& fs, Clock& clock, const std::vector<Idea>& ideas) {
    CardLayout layout = CardLayout::ideas();
    CardFile file(fs, clock);
    ASSERT_EQ(file.open(CardOpenMode::Create, "/d/IDEAS.CRD", layout), OpenStatus::Success);
    for (const Idea& idea : ideas) {
        fill(layout, idea);
        (void)file.move(MoveMode::End);
        // append() takes no card: what it stores is the buffer of the layout given to open(), so
        // fill() has to come first.
        ASSERT_EQ(file.append(), CardStatus::Success);
    }
    ASSERT_EQ(file.close(), CloseStatus::Success);
}

struct ReportFixture : testing::PrintingFixture {
    void write(const std::vector<Idea>& ideas) { write_ideas(fs, clock, ideas); }
};

TEST(Reports, PrintAllGivesTwelveDescriptionLinesAPageForEveryCard) {
    ReportFixture f;
    f.write({kOneDigitDay, kEmptyDescription});
    run_print_all(f.program);
    EXPECT_EQ(f.port->bytes, idea_page(kOneDigitDay, kOneDigitDayAll, IdeaPage::OfAll) +
                                 idea_page(kEmptyDescription, kEmptyDescriptionAll, IdeaPage::OfAll));
    EXPECT_EQ(f.port->jobs, std::deque<std::string>{"NOTIONEX Print All - IDEAS.CRD"});
    EXPECT_FALSE(f.program.active_card.is_open());
    EXPECT_EQ(f.display.origin_depth(), 0u);
}

TEST(Reports, PrintSelectedPrintsTheCardBufferWithAllItsLinesAndNeverTheFile) {
    const struct {
        const Idea& idea;
        std::string date_line;
    } cases[] = {{kOneDigitDay, kOneDigitDaySelected}, {kEmptyDescription, " December  22, 2026      Home"}};
    for (const auto& c : cases) {
        // A new fixture for each case keeps the port's bytes and the file system free of the case
        // before.
        ReportFixture f;
        fill(f.program.ideas, c.idea);
        run_print_selected(f.program);
        EXPECT_EQ(f.port->bytes, idea_page(c.idea, c.date_line, IdeaPage::Selected)) << c.idea.title;
        EXPECT_FALSE(f.fs.file_exists("/d/IDEAS.CRD")) << "the file was opened";
    }
}

TEST(Reports, TitlesOnlyPagesHoldTwentyFourEntriesAndNoEmptyLastPage) {
    const std::vector<Idea> ideas = numbered_ideas(49);
    const auto first = [&](int n) { return std::vector<Idea>(ideas.begin(), ideas.begin() + n); };
    // Counts from 0 and leaves out `to`: range(24, 25) is the 25th idea alone.
    const auto range = [&](int from, int to) {
        return std::vector<Idea>(ideas.begin() + from, ideas.begin() + to);
    };
    // The cases stand on both sides of a full page: 24 cards fill one, the 25th starts a second,
    // and 48 end without a third. No cards at all still give one page of headings, unlike print
    // all.
    const struct {
        int cards;
        std::string pages;
    } cases[] = {
        {0, titles_page(1, {})},
        {1, titles_page(1, first(1))},
        {24, titles_page(1, first(24))},
        {25, titles_page(1, first(24)) + titles_page(2, range(24, 25))},
        {48, titles_page(1, first(24)) + titles_page(2, range(24, 48))},
    };
    for (const auto& c : cases) {
        ReportFixture f;
        f.write(first(c.cards));
        run_print_titles(f.program);
        EXPECT_EQ(f.port->bytes, c.pages) << c.cards << " cards";
        EXPECT_EQ(f.display.recolour_pair().a, 0);
        EXPECT_EQ(f.display.recolour_pair().b, 14);
    }
}

TEST(Reports, AnEmptyOrMissingFilePrintsNothingInPrintAll) {
    // True is a file holding no cards, false a file that was never created.
    for (bool exists : {true, false}) {
        ReportFixture f;
        if (exists)
            f.write({});
        run_print_all(f.program);
        EXPECT_EQ(f.port->bytes, "") << exists;
        EXPECT_FALSE(f.program.active_card.is_open());
    }
}

// The user is asked before every line: Esc, or a close of the window, stops
// the report there; the page begun is ended with its form feed, and the lines
// sent are still handed on as the job.
TEST(Reports, EscOrTheWindowsCloseStopsTheReportBeforeTheNextLine) {
    enum class Stop : uint8_t { Esc, Close };
    // A print-all page has 29 lines, so 5 stops inside the first page and 33 stops four lines into
    // the second, after one form feed has already gone out.
    const struct {
        Stop stop;
        int after_lines;  // how many lines go out before the user acts
    } cases[] = {{Stop::Esc, 0}, {Stop::Esc, 5}, {Stop::Esc, 33}, {Stop::Close, 5}};
    for (const auto& c : cases) {
        testing::LivePrintingFixture f;
        write_ideas(f.fs, f.clock, numbered_ideas(3));
        int lines = 0;
        const auto act = [&] { c.stop == Stop::Esc ? f.presenter.press(Key::Esc) : f.presenter.close(); };
        // The callback below first counts 1 and would never match 0, so here the user acts before
        // the report starts.
        if (c.after_lines == 0)
            act();
        f.port->after_line = [&] {
            if (++lines == c.after_lines)
                act();
        };
        run_print_all(f.program);
        std::string report;
        for (const Idea& idea : numbered_ideas(3))
            report += idea_page(idea, " May       " + std::to_string(idea.day) + " , 1991        Cat",
                                IdeaPage::OfAll);
        std::string expected;
        // Copies the full report up to and including the line feed of the last line sent. Form
        // feeds are not counted as lines, so for 33 the one ending page one is copied along the
        // way.
        for (size_t at = 0; std::count(expected.begin(), expected.end(), '\n') < c.after_lines;)
            expected += report.at(at++);
        // With no lines sent no page was begun, so no form feed is due and the expected output
        // stays empty.
        if (!expected.empty() && expected.back() != '\f')
            expected += '\f';
        EXPECT_EQ(f.port->bytes, expected) << c.after_lines;
        // The job is ended once in every case, even when nothing was printed.
        EXPECT_EQ(f.port->ends, 1) << c.after_lines;
        EXPECT_FALSE(f.program.active_card.is_open());
        EXPECT_EQ(f.display.origin_depth(), 0u);
        // A close is left for the screen that waits next, which ends the program.
        if (c.stop == Stop::Close) {
            EXPECT_THROW((void)f.display.wait_event(), QuitRequested);
        }
    }
}

// Enter is waiting before the report begins, so each check for Esc meets it and must leave it
// queued. Thirty ideas make pages of 24 and 6, hence two form feeds, which shows the report ran to
// its end.
TEST(Reports, KeysOtherThanEscStayForTheScreenAfterTheReport) {
    ReportFixture g;
    g.write(numbered_ideas(30));
    g.presenter.key(Key::Enter);
    run_print_titles(g.program);
    EXPECT_EQ(std::count(g.port->bytes.begin(), g.port->bytes.end(), '\f'), 2);
    EXPECT_EQ(g.display.peek_key().key.key, Key::Enter);
}

}  // namespace
}  // namespace notionex
