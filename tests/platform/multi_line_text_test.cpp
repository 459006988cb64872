// The multi-line field format, read and written in the card layer's way (whole
// values, refusing what does not fit) and in the editor's (cutting it).
#include "platform/multi_line_text.h"

#include <gtest/gtest.h>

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

}  // namespace
}  // namespace notionex
