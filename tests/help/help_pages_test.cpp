// The general help's pages: every text within its box and clear of the
// pictures and buttons beside it.
#include <gtest/gtest.h>

#include "help/help_map.h"
#include "help/help_pages.h"
#include "help/help_texts.h"
#include "platform/display/image.h"
#include "test_support.h"

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

namespace notionex {
namespace {

// The lines of a text as drawn: a carriage return starts a line, a line feed is ignored.
std::vector<std::string> lines_of(std::string_view text) {
    std::vector<std::string> lines(1);
    for (char c : text) {
        if (c == '\r')
            lines.emplace_back();
        else if (c != '\n')
            lines.back().push_back(c);
    }
    if (lines.back().empty())
        lines.pop_back();
    return lines;
}

bool inside(const PixelRect& inner, const PixelRect& outer) {
    return inner.empty() || inner.intersect(outer) == inner;
}

// Inside the frame drawn around the page area.
constexpr PixelRect kInsidePageFrame{kHelpPageFrame.x1 + 1, kHelpPageFrame.y1 + 1, kHelpPageFrame.x2 - 1,
                                     kHelpPageFrame.y2 - 1};

// A Continue button (10 columns, 2 rows) at a cell of the window.
PixelRect continue_button_at(PanelCell at) {
    return CellRect{at.row, at.col, at.row + 1, at.col + 9}.pixels();
}

// Where a picture's pixels land: from the top-left of its clip rectangle, cut by it.
PixelRect drawn_picture(const HelpImage& image) {
    const Image* picture = find_image(image.image);
    EXPECT_NE(picture, nullptr) << image.image;
    if (picture == nullptr)
        return {};
    return PixelRect{image.clip.x1, image.clip.y1, image.clip.x1 + picture->width - 1,
                     image.clip.y1 + picture->height - 1}
        .intersect(image.clip);
}

// The pixels a text inks, as the window draws it (coordinates relative to the window).
struct Ink {
    std::vector<std::pair<int, int>> pixels;

    explicit Ink(const PanelText& t) {
        testing::QueuePresenter presenter;
        Display scratch(presenter);
        constexpr PixelRect kAll{0, 0, kScreenWidth - 1, kScreenHeight - 1};
        scratch.fill(kAll, ColourNumber{16});
        draw_panel_text(scratch, t, kAll);
        for (int y = 0; y < kScreenHeight; ++y)
            for (int x = 0; x < kScreenWidth; ++x)
                if (scratch.frame_buffer().at(x, y) != 15)
                    pixels.emplace_back(x, y);
    }
    // The first inked pixel outside `r`, or none.
    std::optional<std::pair<int, int>> outside(const PixelRect& r) const {
        for (const auto& [x, y] : pixels)
            if (!r.contains(x, y))
                return std::pair{x, y};
        return std::nullopt;
    }
    std::optional<std::pair<int, int>> within(const PixelRect& r) const {
        for (const auto& [x, y] : pixels)
            if (r.contains(x, y))
                return std::pair{x, y};
        return std::nullopt;
    }
    bool touches(const Ink& other) const {
        for (const auto& p : pixels)
            if (std::find(other.pixels.begin(), other.pixels.end(), p) != other.pixels.end())
                return true;
        return false;
    }
};

std::string at(const std::optional<std::pair<int, int>>& p) {
    return p ? "ink at " + std::to_string(p->first) + "," + std::to_string(p->second) : "";
}

TEST(HelpPages, EveryTextFitsItsBoxAndLeavesThePicturesAndButtonsFree) {
    ASSERT_EQ(help_pages().size(), 6u);
    for (const HelpPage& page : help_pages()) {
        for (size_t s = 0; s < page.screens.size(); ++s) {
            const HelpScreen& screen = page.screens[s];
            SCOPED_TRACE(std::string(page.object) + ", screen " + std::to_string(s + 1));
            ASSERT_FALSE(screen.texts.empty());
            // A screen that another follows is wiped before it: all it draws lies under the wipe.
            const PixelRect area =
                screen.continue_at ? screen.wipe.intersect(kInsidePageFrame) : kInsidePageFrame;
            std::vector<PixelRect> covers;
            for (const HelpImage& image : screen.images) {
                const PixelRect picture = drawn_picture(image);
                EXPECT_TRUE(inside(picture, area)) << image.image;
                covers.push_back(picture);
                if (!image.label.text.empty()) {
                    EXPECT_EQ(at(Ink(image.label).outside(picture)), "")
                        << image.label.text << " off its picture";
                }
            }
            if (screen.continue_at)
                covers.push_back(continue_button_at(*screen.continue_at));

            std::vector<Ink> inks;
            for (const PanelText& t : screen.texts) {
                const std::string opening(t.text.substr(0, 30));
                if (t.clip == TextClip::ToBox) {
                    // One character a cell: nothing is cut at the box's edges.
                    const auto lines = lines_of(t.text);
                    EXPECT_LE(static_cast<int>(lines.size()), t.box.rows()) << opening;
                    for (const auto& line : lines)
                        EXPECT_LE(static_cast<int>(line.size()), t.box.cols()) << line;
                }
                Ink ink(t);
                EXPECT_FALSE(ink.pixels.empty()) << opening;
                EXPECT_EQ(at(ink.outside(area)), "") << opening;
                for (const PixelRect& c : covers)
                    EXPECT_EQ(at(ink.within(c)), "") << opening << ": under a picture or a button";
                for (const Ink& other : inks)
                    EXPECT_FALSE(ink.touches(other)) << opening << " runs into another text";
                inks.push_back(std::move(ink));
            }
        }
    }
}

}  // namespace
}  // namespace notionex

namespace notionex {
namespace {

// The Overview's first screen has the sixteen lines of text it is laid out for.
TEST(HelpPages, TheOverviewsFirstScreenHasSixteenLines) {
    EXPECT_EQ(std::count(help_text::kOverviewIntro.begin(), help_text::kOverviewIntro.end(), '\r') + 1, 16);
}

}  // namespace
}  // namespace notionex
