// The builder of the shipped card files, and the shipped files themselves.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>

#include "cards/card_file.h"
#include "cards/card_test_support.h"
#include "cards/idea_card.h"
#include "common/date_box.h"
#include "platform/text/multi_line_text.h"
#include "test_support.h"

namespace notionex {
namespace {

using testing::read_file;
using testing::run_program;
using testing::TempDir;
using testing::write_file;

// The build supplies NOTIONEX_BINARY_DIR as a string literal, so the tests run the program from
// that build tree and need it built first.
std::string builder() {
    return std::string(NOTIONEX_BINARY_DIR) + "/card_data_builder";
}

// True for a directory as well as a file. A failed stat of whatever kind counts as absent.
bool exists(const std::string& path) {
    struct stat st;
    return stat(path.c_str(), &st) == 0;
}

// Calls `each` with every card of a card file in its layout's buffer.
template <class Each>
uint32_t for_each_card(const std::string& path, CardLayout layout, Each each) {
    // The layout goes in by value, while `each` receives a CardLayout& whose buffer holds the
    // current card, so a callback must copy out what it wants to keep. The sample test below uses
    // the result as the number of cards.
    return testing::read_each_card(FileSystem::real(), path, layout, each);
}

// A refusal has three parts, checked for each case: exit code 1, a message that gives the source
// line and the reason, and no output file left behind.
TEST(CardDataBuilder, RefusesWhatDoesNotFitNamingTheLine) {
    const std::string long_line(62, 'x');
    std::string sixteen_lines;
    for (int i = 0; i < 16; ++i)
        sixteen_lines += "line\n";
    struct Case {
        const char* kind;
        std::string source;
        // Comment and blank lines count towards the position: in the first case "# c", "Fine.",
        // "-- A" and the blank line come first, so the long line is reported at 5. A block with
        // too many lines is reported at its first line, as is an idea that lacks its title, but a
        // missing author at the block's last line.
        const char* where;
        const char* why;
    };
    const Case cases[] = {
        {"quotations", "# c\nFine.\n-- A\n\n" + long_line + "\n-- B\n", ":5:", "62 characters"},
        {"quotations", "1\n2\n3\n4\n5\n6\n7\n-- Too long\n", ":1:", "8 lines"},
        {"quotations", "No author here.\nNone.\n", ":2:", "author"},
        {"quotations", "Caf\xC3\xA9 \xE2\x82\xAC\n-- A\n", ":1:", "character"},
        {"resources", "Fits\n===\nTitle\n" + std::string(64, 'r') + "\n", ":4:", "64 characters"},
        {"resources", "Fits\n===\n" + sixteen_lines, ":3:", "16 lines"},
        {"ideas", "date: 2026-01-05\ncategory: A\ntitle: " + std::string(38, 't') + "\n\nText\n",
         ":3:", "38 characters"},
        {"ideas", "date: 2026-01-05\ncategory:  Blank first\ntitle: T\n", ":2:", "blank"},
        {"ideas", "date: 2026-01-05\ncategory: A\ntitle: T\n\n" + std::string(49, 'd') + "\n",
         ":5:", "49 characters"},
        {"ideas", "date: 2026-02-30\ncategory: A\ntitle: T\n", ":1:", "no such date"},
        {"ideas", "date: 2026-01-05\ncategory: A\n===\ndate: 2026-01-06\n", ":1:", "\"title\""},
    };
    for (const Case& c : cases) {
        // Each case gets its own directory, so an OUT.CRD from one case cannot affect the
        // existence check of the next.
        TempDir dir;
        write_file(dir.file("source.txt"), c.source);
        const std::string out = dir.file("OUT.CRD");
        const auto r = run_program({builder(), c.kind, dir.file("source.txt"), out});
        EXPECT_EQ(r.exit_code, 1) << c.source;
        EXPECT_NE(r.output.find("source.txt" + std::string(c.where) + " error:"), std::string::npos)
            << r.output;
        EXPECT_NE(r.output.find(c.why), std::string::npos) << r.output;
        EXPECT_FALSE(exists(out)) << c.source;
    }
}

TEST(CardDataBuilder, WritesTheLinesAndFieldsAsGiven) {
    TempDir dir;
    // The comment and the blank lines vanish, the two spaces before "-- Someone" stay, and each
    // two-byte UTF-8 é becomes the single byte 0x82.
    write_file(dir.file("q.txt"),
               "# comment\n\nFirst, \xC3\xA9t\xC3\xA9.\n  -- Someone\n\nSecond\n-- Other\n");
    ASSERT_EQ(run_program({builder(), "quotations", dir.file("q.txt"), dir.file("Q.OVL")}).exit_code, 0);
    std::vector<std::vector<std::string>> quotes;
    for_each_card(dir.file("Q.OVL"), CardLayout::quote(), [&](CardLayout& l) {
        quotes.push_back(MultiLineText::lines(l.field_data(*l.find_field("QUOTE"))));
    });
    EXPECT_EQ(quotes, (std::vector<std::vector<std::string>>{{"First, \x82t\x82.", "  -- Someone"},
                                                             {"Second", "-- Other"}}));

    // The two cards give their fields in different orders, and the source has no weekday: the
    // builder must work out that 2026-02-01 is a Sunday. The blank line between two description
    // lines is kept, which gives the "||" below, but the one before "===" is dropped.
    write_file(dir.file("i.txt"),
               "title: Soup\ncategory: Food\ndate: 2026-02-01\n\nLine one\n\nLine three\n\n===\n"
               "date: 2025-09-17\ncategory: Work\ntitle: Plan\n");
    ASSERT_EQ(run_program({builder(), "ideas", dir.file("i.txt"), dir.file("I.CRD")}).exit_code, 0);
    std::vector<std::string> seen;
    for_each_card(dir.file("I.CRD"), CardLayout::ideas(), [&](CardLayout& l) {
        IdeaCard c(l);
        std::string s = c.day_name() + " " + c.month_name() + " " + std::to_string(c.day_no()) + " " +
                        std::to_string(c.year()) + "|" + c.title() + "|" + c.category();
        // A card without a description adds nothing here, so the second card ends at its category
        // with no bar after it.
        for (const auto& line : c.description_lines())
            s += "|" + line;
        seen.push_back(s);
    });
    EXPECT_EQ(seen, (std::vector<std::string>{"Sunday Feburary 1 2026|Soup|Food|Line one||Line three",
                                              "Wednesday September 17 2025|Plan|Work"}));
}

// The synopses of the resource browser: every block of data/resources.txt is
// one card of the shipped file, within the 15 lines of 63 characters a card shows.
TEST(ShippedCardFiles, ResourceSynopsesAreAllThereAndFitTheirCards) {
    // Separators stand between blocks, so there is one block more than there are matches: two
    // blocks have a single "===" line.
    size_t blocks = 1;
    for (size_t at = 0;
         (at = read_file(std::string(NOTIONEX_SOURCE_DIR) + "/data/resources.txt").find("\n===\n", at)) !=
         std::string::npos;
         ++at)
        ++blocks;
    std::vector<std::string> titles;
    for_each_card(std::string(NOTIONEX_SHARE_DIR) + "/OVL0005.OVL", CardLayout::resource(),
                  [&](CardLayout& l) {
                      const auto lines = MultiLineText::lines(l.field_data(*l.find_field("RESRCE")));
                      // A failed ASSERT leaves only this lambda, not the test. It also guards the
                      // front() calls below, and the skipped title then makes the count differ
                      // from `blocks`.
                      ASSERT_GE(lines.size(), 3u);
                      EXPECT_LE(lines.size(), 15u) << lines.front();
                      for (const auto& line : lines)
                          EXPECT_LE(line.size(), 63u) << lines.front() << ": " << line;
                      EXPECT_FALSE(lines.front().empty() || lines.front()[0] == ' ');
                      titles.push_back(lines.front());
                  });
    // The fixed minimum catches a loss of synopses from source and shipped file alike, which the
    // comparison of the two counts would miss.
    EXPECT_GE(titles.size(), 40u);
    EXPECT_EQ(titles.size(), blocks) << "a card for every synopsis of data/resources.txt";
    // adjacent_find compares neighbours only, so equal titles must first be sorted next to each
    // other.
    std::sort(titles.begin(), titles.end());
    EXPECT_EQ(std::adjacent_find(titles.begin(), titles.end()), titles.end()) << "a title shipped twice";
}

TEST(ShippedCardFiles, QuotationsAndSamplesAreWhole) {
    const std::string share = NOTIONEX_SHARE_DIR;
    size_t quotations = 0;
    for_each_card(share + "/OVL0004.OVL", CardLayout::quote(), [&](CardLayout& l) {
        const auto lines = MultiLineText::lines(l.field_data(*l.find_field("QUOTE")));
        ++quotations;
        // At least one line of text and the author's line; the check also makes back() and front()
        // valid below.
        ASSERT_GE(lines.size(), 2u);
        EXPECT_LE(lines.size(), 7u);
        // The mark may stand anywhere in the last line, because an author's line can be indented.
        EXPECT_NE(lines.back().find("-- "), std::string::npos) << lines.front();
    });
    EXPECT_GE(quotations, 250u);

    for (const char* name : {"SAMPLE01.CRD", "SAMPLE02.CRD", "SAMPLE03.CRD"}) {
        const uint32_t ideas = for_each_card(share + "/" + name, CardLayout::ideas(), [&](CardLayout& l) {
            IdeaCard c(l);
            EXPECT_FALSE(c.title().empty() || c.title()[0] == ' ') << name;
            EXPECT_FALSE(c.category().empty() || c.category()[0] == ' ') << name << " " << c.title();
            // The shipped samples must meet a stricter rule than the builder sets, since it
            // accepts an idea with no description.
            EXPECT_GT(c.description_line_count(), 0) << c.title();
        });
        EXPECT_GE(ideas, 15u) << name;
        EXPECT_LE(ideas, 25u) << name;
    }
}

}  // namespace
}  // namespace notionex
