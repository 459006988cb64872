// The exact search of the quick find's texts: the same places as
// std::string_view::find, wherever the match lies among the blocks of 16
// starts the search looks at together.
#include "platform/text/text_scan.h"

#include <gtest/gtest.h>

#include <string>

namespace notionex {
namespace {

TEST(FindExact, FindsWhatStringViewFindFinds) {
    // A text of 70 bytes with NULs among them, and the pattern put in at
    // every place in turn (in the blocks, at their edges, in the tail).
    std::string base;
    for (int i = 0; i < 70; ++i)
        base += i % 9 == 4 ? '\0' : static_cast<char>('a' + i % 7);
    const std::string patterns[] = {"x", "xy", "xyz", std::string("x\0z", 3), "xyzxyzxyzxyzxyzxyz", "wx"};
    for (const std::string& pattern : patterns) {
        for (size_t at = 0; at + pattern.size() <= base.size(); ++at) {
            std::string text = base;
            text.replace(at, pattern.size(), pattern);
            for (const size_t from : {size_t{0}, at, at + 1, text.size(), text.size() + 3}) {
                SCOPED_TRACE(pattern + " at " + std::to_string(at) + " from " + std::to_string(from));
                EXPECT_EQ(find_exact(text, pattern, from), std::string_view(text).find(pattern, from));
            }
        }
    }
    // Parts of the pattern in the text, never the whole.
    EXPECT_EQ(find_exact(std::string(40, 'x') + "y" + std::string(40, 'x'), "xxy" + std::string(3, 'y')),
              std::string_view::npos);
    EXPECT_EQ(find_exact("abc", ""), 0u);
    EXPECT_EQ(find_exact("abc", "", 3), 3u);
    EXPECT_EQ(find_exact("abc", "", 4), std::string_view::npos);
    EXPECT_EQ(find_exact("ab", "abc"), std::string_view::npos);
}

}  // namespace
}  // namespace notionex
