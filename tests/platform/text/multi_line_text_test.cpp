// The multi-line field format, read and written in the card layer's way (whole
// values, refusing what does not fit) and in the editor's (cutting it).
#include "platform/text/multi_line_text.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>

namespace notionex {
namespace {

using Lines = std::vector<std::string>;

TEST(MultiLineText, TheCheckedStoreRefusesAndTheEditorsStoreCuts) {
    // Room for three lines of four characters: 16 + 3 x 5 bytes.
    std::array<uint8_t, 16 + 15> field{};
    EXPECT_FALSE(MultiLineText::set_lines(field, {"abcde"}, 3, 4)) << "a line too long";
    EXPECT_FALSE(MultiLineText::set_lines(field, {"a", "b", "c", "d"}, 3, 4)) << "too many lines";
    EXPECT_FALSE(MultiLineText::set_lines(field, {"a\rb"}, 3, 4)) << "a separator inside a line";
    EXPECT_EQ(MultiLineText::line_count(field), 0) << "nothing changed";

    MultiLineText::fit_lines(field, {"abcde", "", "fg", "hi", ""}, 3, 4);
    EXPECT_EQ(MultiLineText::lines(field), (Lines{"abcd", "", "fg"}));
    EXPECT_EQ(MultiLineText::max_lines_word(field), 3);
    MultiLineText::fit_lines(field, {"x", "", ""}, 3, 4);
    EXPECT_EQ(MultiLineText::lines(field), Lines{"x"}) << "empty lines at the end are not kept";
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(field.data() + 16)), "x") << "the rest is cleared";

    ASSERT_TRUE(MultiLineText::set_lines(field, {"ab", "", "cd"}, 3, 4));
    EXPECT_EQ(MultiLineText::lines_within(field, 3, 4), (Lines{"ab", "", "cd"}));
    EXPECT_EQ(MultiLineText::line(field, 3), "cd");
    EXPECT_EQ(MultiLineText::line(field, 4), "");
    EXPECT_EQ(MultiLineText::line(field, 0), "");
}

TEST(MultiLineText, TheEditorReadsNoMoreThanItsFieldHolds) {
    std::array<uint8_t, 16 + 40> field{};
    ASSERT_TRUE(MultiLineText::set_lines(field, {"abcdefgh", "two", "three"}, 5, 10));
    // Seen as a field of two lines of four: two lines, cut to four, read from
    // its room of 2 x 5 bytes ("abcdefgh\rt").
    EXPECT_EQ(MultiLineText::lines_within(field, 2, 4), (Lines{"abcd", "t"}));
    // A count beyond the text gives empty lines.
    field[6] = 5;
    EXPECT_EQ(MultiLineText::lines(field), (Lines{"abcdefgh", "two", "three", "", ""}));
    EXPECT_EQ(MultiLineText::lines_within(field, 0, 4), Lines{});
}

// The wrap lays a paragraph out in lines that joined give it back: it breaks
// after the last blank that lets the next line begin with a word, else at the
// edge of a word longer than a line.
TEST(MultiLineText, TheWrapBreaksAfterABlankBeforeAWordOrAtTheEdge) {
    struct Case {
        std::string paragraph;
        size_t width;
        Lines lines;
    };
    const std::string word48(48, 'w');
    const Case cases[] = {
        {"the quick brown fox", 10, {"the quick ", "brown fox"}},
        {"abcdefghijklmn", 10, {"abcdefghij", "klmn"}},
        // Blanks at the break stay on the line before it: the next line never
        // begins with one.
        {"ab cd  efgh", 6, {"ab ", "cd  ", "efgh"}},
        {"abcdef", 6, {"abcdef"}},
        {"abcdef g", 6, {"abcdef", " g"}},
        {"", 6, {""}},
        {"          ", 4, {"    ", "    ", "  "}},
        {word48 + " x", 48, {word48, " x"}},
        {"a " + word48, 48, {"a ", word48}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.paragraph);
        EXPECT_EQ(MultiLineText::wrap(c.paragraph, c.width), c.lines);
    }
}

// A field stored before soft breaks were recorded: the editor takes a break
// for one the wrap made when the line is what the wrap would have left.
TEST(MultiLineText, RunsOnRecognisesTheBreaksTheWrapMade) {
    struct Case {
        const char* line;
        const char* next;
        bool runs_on;
    };
    const Case cases[] = {
        {"the quick ", "brown fox", true},
        {"abcdefghij", "klmn", true},   // a word broken at the edge
        {"abcdefghi", "jklmn", false},  // short of the edge, no blank
        {"the quick", "brown fox", false},
        {"aaa ", "bbb", false},           // "bbb" would have fitted the line
        {"ab cdefghi", "jk", false},      // full, but the wrap breaks after "ab "
        {"the quick ", " brown", false},  // the next line begins with a blank
        {"", "x", false},
        {"x ", "", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.line) + "|" + c.next);
        EXPECT_EQ(MultiLineText::runs_on(c.line, c.next, 10), c.runs_on);
    }
}

std::string text_of(const std::span<const uint8_t> field) {
    std::vector<uint8_t> out(field.size());
    out.resize(MultiLineText::paragraph_text(field, MultiLineText::soft_breaks(field), out));
    return {out.begin(), out.end()};
}

// Paragraphs are stored wrapped with the record of their soft breaks; every
// reader gets the paragraphs back, and lines stored as lines have only hard
// breaks.
TEST(MultiLineText, ParagraphsKeepTheRecordOfTheirSoftBreaks) {
    std::array<uint8_t, 16 + 5 * 11> field{};
    ASSERT_TRUE(MultiLineText::set_paragraphs(field, Lines{"the quick brown fox", "", "jumps"}, 5, 10));
    EXPECT_EQ(MultiLineText::lines(field), (Lines{"the quick ", "brown fox", "", "jumps"}));
    EXPECT_TRUE(MultiLineText::has_break_record(field));
    EXPECT_EQ(field[14], 'W');
    EXPECT_EQ(field[15], 'S');
    EXPECT_EQ(MultiLineText::soft_breaks(field), 0b001u);
    EXPECT_EQ(MultiLineText::paragraphs(field, 5), (Lines{"the quick brown fox", "", "jumps"}));
    EXPECT_EQ(text_of(field), "the quick brown fox\r\rjumps");
    EXPECT_FALSE(MultiLineText::set_paragraphs(
        field, Lines{"a b c d e f g h i j k l m n o p q r s t u v w x y z"}, 5, 10))
        << "six lines";
    EXPECT_EQ(MultiLineText::lines(field).size(), 4u) << "nothing changed";

    // Stored as lines: the record goes with the soft breaks.
    ASSERT_TRUE(MultiLineText::set_lines(field, Lines{"the quick ", "brown fox"}, 5, 10));
    EXPECT_FALSE(MultiLineText::has_break_record(field));
    EXPECT_EQ(MultiLineText::soft_breaks(field), 0u);
    EXPECT_EQ(text_of(field), "the quick \rbrown fox");
    EXPECT_EQ(std::count(field.begin(), field.begin() + 16, 0), 14) << "the header holds only its two words";

    // Paragraphs the wrap does not break need no record, unless one of their
    // breaks would read as soft to the editor (Enter typed at the edge).
    ASSERT_TRUE(MultiLineText::set_paragraphs(field, Lines{"short", "lines"}, 5, 10));
    EXPECT_FALSE(MultiLineText::has_break_record(field));
    ASSERT_TRUE(MultiLineText::set_paragraphs(field, Lines{"abcdefghij", "klmn"}, 5, 10));
    EXPECT_TRUE(MultiLineText::has_break_record(field));
    EXPECT_EQ(MultiLineText::soft_breaks(field), 0u);
    EXPECT_EQ(MultiLineText::paragraphs(field, 5), (Lines{"abcdefghij", "klmn"}));
}

// A record is read only as far as the lines in use, and a field without one
// (every card stored before it was kept) has only hard breaks.
TEST(MultiLineText, TheRecordIsReadOnlyWhereItIsAndForTheLinesInUse) {
    std::array<uint8_t, 16 + 5 * 11> field{};
    ASSERT_TRUE(MultiLineText::set_lines(field, Lines{"the quick ", "brown fox", "x"}, 5, 10));
    field[0] = 0xFF;  // the editor's bytes of another program, without the mark
    EXPECT_EQ(MultiLineText::soft_breaks(field), 0u);
    EXPECT_EQ(text_of(field), "the quick \rbrown fox\rx");
    MultiLineText::mark_breaks(field, ~uint64_t{0}, 10);
    EXPECT_EQ(MultiLineText::soft_breaks(field), 0b11u) << "two breaks between three lines";
    EXPECT_EQ(text_of(field), "the quick brown foxx");
    field[6] = 2;  // two lines in use: the second break is no longer one
    EXPECT_EQ(MultiLineText::soft_breaks(field), 0b01u);
    // Cleared where no break needs it, and only where the mark says it is ours.
    MultiLineText::mark_breaks(field, 0, 10);
    EXPECT_TRUE(MultiLineText::has_break_record(field)) << "\"the quick \" would read as wrapped";
    ASSERT_TRUE(MultiLineText::set_lines(field, Lines{"one", "two"}, 5, 10));
    field[0] = 0x5A;
    MultiLineText::mark_breaks(field, 0, 10);
    EXPECT_EQ(field[0], 0x5A) << "another program's byte is left as it is";
    EXPECT_FALSE(MultiLineText::has_break_record(field));
}

}  // namespace
}  // namespace notionex
