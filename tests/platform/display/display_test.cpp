/*
 * Draws through the display and reads the frame buffer back, pixel by pixel or as a whole picture
 * compared with another. Pixel rectangles are given as left, top, right, bottom and cell
 * rectangles as top, left, bottom, right, both including their last row and column. A cell is 8
 * pixels wide and high. Colour numbers count from 1 and the buffer's entries from 0, so filling
 * with colour 16 stores 15. Panels and windows nest: each moves the origin for later drawing, and
 * they are closed innermost first.
 */
#include "platform/display/display.h"

#include <gtest/gtest.h>

#include "test_support.h"

namespace notionex {
namespace {

using testing::QueuePresenter;

TEST(AnchorRows, SpreadOverTheFortyThreeRowSurface) {
    const int expected[24] = {0,  1,  2,  3,  5,  7,  9,  11, 13, 15, 17, 19,
                              21, 23, 25, 27, 29, 31, 33, 35, 37, 39, 41, 42};
    for (int line = 0; line < 24; ++line)
        EXPECT_EQ(anchor_row(line), expected[line]) << "line " << line;
    // A panel on line 12 with row offsets -9 and +10 covers rows 12-31.
    EXPECT_EQ(Display::anchored(12, -9, 16, 10, 56), (CellRect{12, 16, 31, 56}));
}

TEST(Display, ClipsRectanglesToTheSurfaceAndTheClipRectangle) {
    QueuePresenter presenter;
    Display d(presenter);
    d.fill({600, 340, 700, 400}, ColourNumber{16});  // past the right and bottom edges
    d.fill({-20, -20, 3, 3}, ColourNumber{5});       // negative corner
    const FrameBuffer& fb = d.frame_buffer();
    EXPECT_EQ(fb.at(639, 349), 15);
    EXPECT_EQ(fb.at(600, 340), 15);
    EXPECT_EQ(fb.at(599, 340), 0);
    EXPECT_EQ(fb.at(0, 0), 4);
    EXPECT_EQ(fb.at(3, 3), 4);
    EXPECT_EQ(fb.at(4, 3), 0);
    // Cell rectangles are cut to rows 0-42 and columns 0-79.
    EXPECT_EQ(d.absolute_cells({40, 70, 60, 95}), (CellRect{40, 70, 42, 79}));

    // The clip rectangle includes its edges: 10 and 19 are painted, 9 and 20 are not.
    d.set_clip({10, 10, 19, 19});
    d.fill({0, 0, 639, 349}, ColourNumber{3});
    d.clear_clip();
    EXPECT_EQ(fb.at(10, 10), 2);
    EXPECT_EQ(fb.at(19, 19), 2);
    EXPECT_EQ(fb.at(20, 20), 0);
    EXPECT_EQ(fb.at(9, 10), 0);
}

TEST(Display, DrawsRelativeToTheInnermostPanel) {
    QueuePresenter presenter;
    Display d(presenter);
    const CellRect panel{10, 20, 20, 40};
    d.open_panel(panel, PanelStyle::Plain);
    d.fill({8, 8, 8, 8}, ColourNumber{13});  // one pixel, 8 pixels into the panel
    // Column 20 gives x and row 10 gives y, so the pixel lies at 168, 88 on the screen.
    EXPECT_EQ(d.frame_buffer().at(20 * 8 + 8, 10 * 8 + 8), 12);
    d.close_panel(panel);
    EXPECT_EQ(d.origin_depth(), 0u);
}

TEST(Display, NestedPanelsRestoreTheScreenPixelForPixel) {
    QueuePresenter presenter;
    Display d(presenter);
    // Neighbouring pixels differ in both directions, so a background put back one pixel off would
    // show.
    for (int y = 0; y < kScreenHeight; ++y)
        for (int x = 0; x < kScreenWidth; ++x)
            d.frame_buffer().set(x, y, static_cast<uint8_t>((x * 7 + y * 3) % 16));
    const FrameBuffer before = d.frame_buffer();

    const CellRect outer{5, 5, 30, 60};
    const CellRect middle = Display::anchored(12, -9, 16, 10, 56);
    // Reaches beyond both the window and the middle panel, so closing it must restore parts of all
    // three layers.
    const CellRect inner{1, 40, 42, 79};
    d.open_window(outer, " A window ");
    // The window is 56 by 26 cells, 448 by 208 pixels, and coordinates count from its corner.
    d.fill({0, 16, 447, 207}, ColourNumber{12});  // the window body below its title bar
    const FrameBuffer with_window = d.frame_buffer();
    d.open_panel(middle, PanelStyle::Message);
    d.fill({0, 0, 100, 100}, ColourNumber{5});
    d.open_panel(inner, PanelStyle::Notice);
    d.invert({0, 0, 319, 335});  // the whole inner panel
    // Closed in the reverse of the opening order, as each one puts back the picture that it
    // covered.
    d.close_panel(inner);
    d.close_panel(middle);
    EXPECT_TRUE(d.frame_buffer() == with_window);
    d.close_window(outer);
    EXPECT_TRUE(d.frame_buffer() == before);
    EXPECT_EQ(d.open_panel_count(), 0u);
    EXPECT_EQ(d.origin_depth(), 0u);
}

TEST(Display, InvertTwiceRestoresAndEraseLeavesNoTrace) {
    QueuePresenter presenter;
    Display d(presenter);
    d.fill({0, 0, 639, 349}, ColourNumber{4});
    d.fill({20, 20, 22, 22}, ColourNumber{1});  // a speck of "text"
    const FrameBuffer before = d.frame_buffer();
    d.invert_cells({1, 1, 3, 5});
    // Colour 4 is stored as 3, and inverting flips all four bits: 3 becomes 12.
    EXPECT_EQ(d.frame_buffer().at(8, 8), 3 ^ 15);
    d.invert_cells({1, 1, 3, 5});
    EXPECT_TRUE(d.frame_buffer() == before);
    // Cell 2,2 covers pixels 16-23 both ways and so holds the whole speck.
    d.erase_cells({2, 2, 2, 2});
    EXPECT_EQ(d.frame_buffer().at(20, 20), 3);  // the area's own background
}

TEST(Display, RecolourUsesTheLowestColourBit) {
    QueuePresenter presenter;
    Display d(presenter);
    // Cells of row 2, columns 3-4: white, black, light grey, yellow, light blue.
    const uint8_t entries[5] = {15, 0, 7, 14, 9};
    for (int i = 0; i < 5; ++i)
        d.frame_buffer().set(24 + i, 16, entries[i]);
    d.frame_buffer().set(40, 16, 15);  // outside the rectangle
    // An even entry takes the first colour and an odd one the second: 0 and 14 become 14, while
    // 15, 7 and 9 become 8.
    d.recolour_pair() = RecolourPair{14, 8, 0};
    d.recolour_cells(2, 3, 2, 1);
    const uint8_t expected[5] = {8, 14, 8, 14, 8};
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(d.frame_buffer().at(24 + i, 16), expected[i]) << "pixel " << i;
    EXPECT_EQ(d.frame_buffer().at(40, 16), 15);
}

TEST(Display, CarriageReturnBreaksLinesAndLineFeedIsIgnored) {
    QueuePresenter presenter;
    ASSERT_NE(&font(FontId::HelvNarrow12), nullptr);
    // Each call draws on a new display and returns a copy of its picture, so nothing carries over
    // between the texts compared.
    const auto draw = [&](std::string_view text) {
        Display d(presenter);
        d.select_font(FontId::HelvNarrow12);
        d.draw_text(10, 10, text);
        return d.frame_buffer();
    };
    EXPECT_TRUE(draw("A\r\rB") == draw("A\r\r\nB"));
    EXPECT_TRUE(draw("A\n\rB") == draw("A\rB"));
    // "\r\r" leaves one empty line: B lands two font heights below A.
    Display expect(presenter);
    expect.select_font(FontId::HelvNarrow12);
    expect.draw_text(10, 10, "A");
    // 34 is 10 plus two lines of 12 pixels.
    expect.draw_text(10, 34, "B");
    EXPECT_TRUE(draw("A\r\rB") == expect.frame_buffer());
}

TEST(Display, DrawValueStopsAtControlCharactersAndEightyCharacters) {
    QueuePresenter presenter;
    const auto draw = [&](const std::string& value, bool as_value) {
        Display d(presenter);
        d.select_font(FontId::HelvNarrow8pt);
        if (as_value)
            d.draw_value(0, 0, value);
        else
            d.draw_text(0, 0, value);
        return d.frame_buffer();
    };
    // The literal is split because D, E and F are hex digits and would join the \x0D escape. The
    // length of 7 counts the carriage return.
    EXPECT_TRUE(draw(std::string("ABC\x0D"
                                 "DEF",
                                 7),
                     true) == draw("ABC", false));
    EXPECT_TRUE(draw(std::string(100, 'i'), true) == draw(std::string(80, 'i'), false));
    Display d(presenter);
    d.select_font(FontId::HelvNarrow12);
    d.draw_number(0, 0, 7, NumberFormat::TwoDigits);
    Display e(presenter);
    e.select_font(FontId::HelvNarrow12);
    e.draw_text(0, 0, "07");
    EXPECT_TRUE(d.frame_buffer() == e.frame_buffer());
}

TEST(Display, ImagesAreClippedToTheirRectangle) {
    QueuePresenter presenter;
    Display d(presenter);
    const Image* help = find_image("help");
    ASSERT_NE(help, nullptr);
    d.fill({0, 0, 639, 349}, ColourNumber{1});
    // The rectangle shows only the image's first 10 columns and 5 rows; the pixels just past it
    // keep the background entry 0.
    d.draw_image(*help, 100, 100, {100, 100, 109, 104});
    EXPECT_EQ(d.frame_buffer().at(100, 100), help->at(0, 0));
    EXPECT_EQ(d.frame_buffer().at(109, 104), help->at(9, 4));
    EXPECT_EQ(d.frame_buffer().at(110, 100), 0);
    EXPECT_EQ(d.frame_buffer().at(100, 105), 0);
}

}  // namespace
}  // namespace notionex
