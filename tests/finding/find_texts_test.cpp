// The texts of the find windows fit where they are drawn.
#include <gtest/gtest.h>

#include <sstream>
#include <utility>
#include <vector>

#include "finding/find_screens.h"
#include "finding/found_ideas_list.h"
#include "platform/display/font.h"

namespace notionex {
namespace {

TEST(FindTexts, WindowTextsLieInsideTheirWindows) {
    for (const MessagePanel* window : {&kSearchHelpWindow, &kNoMatchWindow}) {
        SCOPED_TRACE(window->title);
        const PanelLayout layout = layout_of(*window);
        EXPECT_TRUE(layout.panel.contains(layout.text.x1, layout.text.y1));
        EXPECT_TRUE(layout.panel.contains(layout.text.x2, layout.text.y2));
    }
    // The help text: lines of at most 53 characters, none cut by its box.
    const PanelText& help = kSearchHelpWindow.texts[0];
    std::istringstream lines{std::string(help.text)};
    std::string line;
    int rows = 0;
    while (std::getline(lines, line, '\r')) {
        if (line != "\n") {
            EXPECT_LE(line.size(), 53u) << line;
        }
        ++rows;
    }
    EXPECT_LE(rows, help.box.rows());
    EXPECT_NE(help.text.find("typing\rDezove, Dodidu, Mar or Bran in the Description field\r"),
              std::string_view::npos);
}

// The two help texts of the finds show one empty line between paragraphs,
// never two (a line feed is no line on the screen).
TEST(FindTexts, HelpParagraphsAreSeparatedByOneEmptyLine) {
    struct Case {
        const MessagePanel* window;
        int paragraphs;
    };
    for (const Case& c : {Case{&kSearchHelpWindow, 4}, Case{&kChooserHelpWindow, 5}}) {
        SCOPED_TRACE(c.window->title);
        std::vector<std::string> shown;  // the lines as the screen shows them
        std::string line;
        for (char ch : c.window->texts[0].text) {
            if (ch == '\r')
                shown.push_back(std::exchange(line, {}));
            else if (ch != '\n')
                line += ch;
        }
        int paragraphs = 1;
        for (size_t i = 0; i < shown.size(); ++i) {
            if (!shown[i].empty())
                continue;
            ++paragraphs;
            EXPECT_TRUE(i + 1 < shown.size() && !shown[i + 1].empty()) << "two empty lines after line " << i;
        }
        EXPECT_EQ(paragraphs, c.paragraphs);
    }
}

// The say-so of a list that could not take every card, at its widest, in the
// room left of the question box.
TEST(FindTexts, LeftOutNotesFitBesideTheQuestion) {
    const Font& f = font(FontId::HelvNarrow12);
    struct Case {
        std::string text;
        int x, room_right;
    };
    const Case cases[] = {
        {left_out_note(300, 4294967295u, "matches"), 79, 348},
        {left_out_note(300, 4294967295u, "ideas"), 19, 366},
        {"Use Find Text to find the ideas not listed.", 19, 366},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_LT(c.x + text_width(f, c.text), c.room_right);
    }
}

}  // namespace
}  // namespace notionex
