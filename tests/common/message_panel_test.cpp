// The message panel: one routine draws every panel from its data and reports
// where the text was laid out.
#include "common/message_panel.h"

#include <gtest/gtest.h>

#include "common/common_lists.h"
#include "files/file_test_support.h"

namespace notionex {
namespace {

using testing::ScriptedPresenter;

int width_of(FontId id, std::string_view text) {
    return text_width(font(id), text);
}

// Extents are inclusive pixel corners, hence the - 1 in the expected values: "AB" drawn from x 10
// and ab pixels wide ends at 10 + ab - 1.
TEST(MessagePanel, LayoutIsTheExtentOfTheTextLines) {
    struct Case {
        const char* what;
        PanelText text;
        PixelRect extent;
    };
    const int ab = width_of(FontId::HelvNarrow12, "AB"), wide = width_of(FontId::HelvNarrow12, "Wide line");
    // Lines lie the font's line spacing apart; each is as high as its glyphs.
    const int h12 = font(FontId::HelvNarrow12).height, h18 = font(FontId::HelvNarrow18).height;
    const int p12 = font(FontId::HelvNarrow12).line_spacing, p18 = font(FontId::HelvNarrow18).line_spacing;
    // A \r starts a new line. In "AB\r\rWide line" the third line begins two spacings down, so the
    // extent ends at 20 + 2 * p12 + h12 - 1. A leading \r moves the top of the extent down instead
    // of adding to it. The cell box {1, 2, 1, 4} is row 1, columns 2 to 4: with 8-pixel cells that
    // is x 16 to 39 and y 8 to 15, whatever the text's length.
    const Case cases[] = {
        {"one line", {FontId::HelvNarrow12, 10, 20, "AB"}, {10, 20, 10 + ab - 1, 20 + h12 - 1}},
        {"the widest line, an empty line counted",
         {FontId::HelvNarrow12, 10, 20, "AB\r\rWide line"},
         {10, 20, 10 + wide - 1, 20 + 2 * p12 + h12 - 1}},
        {"line feeds take no room",
         {FontId::HelvNarrow12, 0, 0, "AB\n\rA\n\r"},
         {0, 0, ab - 1, p12 + h12 - 1}},
        {"a tight text's lines lie its glyphs' height apart",
         {FontId::HelvNarrow12, 0, 0, "AB\rA", TextClip::None, {}, LineSpacing::Tight},
         {0, 0, ab - 1, 2 * h12 - 1}},
        {"leading and trailing empty lines are not text",
         {FontId::HelvNarrow18, 4, 6, "\rAB\r\r"},
         {4, 6 + p18, 4 + width_of(FontId::HelvNarrow18, "AB") - 1, 6 + p18 + h18 - 1}},
        {"a cell box cuts its text",
         PanelText::in_cells({1, 2, 1, 4}, "ABCDEFG\rsecond line"),
         {16, 8, 39, 15}},
    };
    for (const Case& c : cases) {
        const PanelText texts[] = {c.text};
        const MessagePanel panel{{10, 10, 19, 49}, PanelStyle::Message, texts, {}, {}};
        const PanelLayout layout = layout_of(panel);
        // Rows 10 to 19 and columns 10 to 49 make 10 by 40 cells; the layout counts from the
        // panel's own corner, so it starts at 0, 0.
        EXPECT_EQ(layout.panel, (PixelRect{0, 0, 40 * 8 - 1, 10 * 8 - 1})) << c.what;
        EXPECT_EQ(layout.text, c.extent) << c.what;
    }
    const MessagePanel empty{{10, 10, 19, 49}, PanelStyle::Message, {}, {}, {}};
    EXPECT_TRUE(layout_of(empty).text.empty());
}

TEST(MessagePanel, DrawsGroundTextsMarksAndFacesThenPutsTheScreenBack) {
    ScriptedPresenter presenter;
    Display display(presenter);
    presenter.attach(&display.frame_buffer());
    display.fill(kScreenRect, ColourNumber{2});
    const FrameBuffer before = display.frame_buffer();

    // The drawing lambdas capture nothing and can reach these flags only because they are static.
    // A static is initialised once per process, so the next line clears them for a repeated run.
    static bool under_drawn = false, over_drawn = false;
    under_drawn = over_drawn = false;
    constexpr PanelText kTexts[] = {{FontId::HelvNarrow12, 16, 16, "Hello", TextClip::ToPanel}};
    constexpr PanelFace kFaces[] = {{continue_face(6, 20)}};
    const MessagePanel panel{{5, 10, 14, 49},
                             PanelStyle::Message,
                             kTexts,
                             kFaces,
                             {6, 20},
                             [](Display& d) {
                                 under_drawn = true;
                                 // Drawn in the panel's own pixels: its corner 8, 60 is looked up
                                 // below at 10 * 8 + 8, 5 * 8 + 60 on the screen.
                                 d.fill({8, 8, 300, 60}, ColourNumber{15});
                             },
                             [](Display&) { over_drawn = !over_drawn && under_drawn; }};
    FrameBuffer shown;
    // The screen has to be copied while the panel is up, before Enter closes it and the covered
    // pixels return.
    presenter.then([&] { shown = display.frame_buffer(); });
    presenter.key(Key::Enter);
    VirtualClock clock({2026, 12, 22, 2, 10, 30, 0, 0});
    Program program(display, FileSystem::real(), clock, "/");
    const Choice closed_by = show_message_panel(program, panel);
    const PanelLayout layout = layout_of(panel);
    // The marks set over_drawn only if the ground came first, and a second call would turn it back
    // to false.
    EXPECT_TRUE(under_drawn && over_drawn) << "the ground first, the marks after the texts";
    EXPECT_TRUE(closed_by.is(std::string(kContinueButtonList), std::string(kContinueObject)));
    // The text is black on the yellow ground, inside the extent reported.
    const PixelRect text = layout.text.offset(10 * 8, 5 * 8);
    // Only black pixels within the reported extent count, so text drawn elsewhere than reported
    // fails the check.
    int ink = 0;
    for (int y = 5 * 8; y < 15 * 8; ++y)
        for (int x = 10 * 8; x < 50 * 8; ++x)
            if (shown.at(x, y) == entry_of(Colour::Black) && text.contains(x, y))
                ++ink;
    EXPECT_GT(ink, 20);
    EXPECT_EQ(shown.at(10 * 8 + 8, 5 * 8 + 60), entry_of(Colour::Yellow));
    EXPECT_EQ(shown.at(10 * 8 + continue_face(6, 20).x1, 5 * 8 + continue_face(6, 20).y1),
              entry_of(Colour::LightGreen));
    EXPECT_TRUE(display.frame_buffer() == before) << "closing puts back what the panel covered";
}

}  // namespace
}  // namespace notionex
