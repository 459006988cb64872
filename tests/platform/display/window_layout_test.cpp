#include "platform/display/window_layout.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace notionex {
namespace {

struct OpeningCase {
    const char* desktop;
    WindowRect usable;
    WindowBorders borders;
    WindowRect expected;
};

TEST(WindowOpening, TheLargestFourToThreeSizeOrAWholeMultipleWhenThatCostsLittle) {
    const OpeningCase cases[] = {
        // A laptop: one times 640 x 480 would waste more than a third; 4:3 it is.
        {"1366x768, no frame", {0, 0, 1366, 768}, {}, {171, 0, 1024, 768}},
        {"1366x768, title bar 20, frame 1/5", {0, 0, 1366, 768}, {1, 20, 1, 5}, {188, 20, 990, 743}},
        {"1366x768 less a 32 px top panel", {0, 32, 1366, 736}, {}, {192, 32, 981, 736}},
        // Full HD: twice 640 x 480 fits and is within an eighth of the largest.
        {"1920x1080 less a panel, title 30", {0, 27, 1920, 1053}, {0, 30, 0, 0}, {320, 88, 1280, 960}},
        // 2560x1440: twice would be a third smaller than what fits, three times does not fit.
        {"2560x1440, title 30", {0, 0, 2560, 1440}, {0, 30, 0, 0}, {340, 30, 1880, 1410}},
        {"exactly 640x480", {0, 0, 640, 480}, {}, {0, 0, 640, 480}},
        {"smaller than 640x480", {0, 0, 600, 400}, {}, {33, 0, 533, 400}},
        {"a second monitor to the right", {1920, 0, 1366, 768}, {}, {2091, 0, 1024, 768}},
    };
    for (const auto& c : cases) {
        const WindowRect r = opening_rect(c.usable, c.borders);
        EXPECT_EQ(r, c.expected) << c.desktop << ": got " << r.x << "," << r.y << " " << r.w << "x" << r.h;
        EXPECT_EQ(opening_size({c.usable.w, c.usable.h}, c.borders), (WindowSize{r.w, r.h})) << c.desktop;
        // Picture and frame lie inside the usable area.
        EXPECT_GE(r.x - c.borders.left, c.usable.x) << c.desktop;
        EXPECT_GE(r.y - c.borders.top, c.usable.y) << c.desktop;
        EXPECT_LE(r.x + r.w + c.borders.right, c.usable.x + c.usable.w) << c.desktop;
        EXPECT_LE(r.y + r.h + c.borders.bottom, c.usable.y + c.usable.h) << c.desktop;
        EXPECT_LE(std::abs(r.w * 3 - r.h * 4), 4) << c.desktop << " is not 4:3";
    }
}

TEST(WindowPicture, LiesCentredAtFourToThreeAndMapsPointsToDesignPixels) {
    // A wide window: black bars left and right.
    EXPECT_EQ(picture_rect({1366, 768}), (WindowRect{171, 0, 1024, 768}));
    // A tall window: bars above and below.
    EXPECT_EQ(picture_rect({800, 900}), (WindowRect{0, 150, 800, 600}));

    const WindowRect p{171, 0, 1024, 768};
    EXPECT_EQ(design_point(171, 0, p), (std::pair{0, 0}));
    EXPECT_EQ(design_point(171 + 1023.9, 767.9, p), (std::pair{639, 349}));
    EXPECT_EQ(design_point(171 + 512, 384, p), (std::pair{320, 175}));
    EXPECT_FALSE(design_point(170.9, 10, p)) << "left of the picture, on the bar";
    EXPECT_FALSE(design_point(171 + 1024, 10, p)) << "right of the picture";
    EXPECT_FALSE(design_point(300, 768, p)) << "below the picture";
}

TEST(WindowPicture, ShownSpansCoverExactlyTheWindowPixelsOfTheirDesignPixels) {
    for (const int shown : {350, 480, 743, 768, 1080}) {
        // Every window pixel belongs to the span of whichever screen pixel it shows.
        for (int i = 0; i < shown; ++i) {
            const int v = i * 350 / shown;
            const Span s = shown_span(v, v, 350, shown);
            EXPECT_LE(s.first, i) << shown << " pixel " << i;
            EXPECT_LT(i, s.end) << shown << " pixel " << i;
        }
        // Neighbouring screen pixels meet without gap or overlap, and the whole
        // axis spans the whole window.
        for (int v = 0; v + 1 < 350; ++v)
            EXPECT_EQ(shown_span(v, v, 350, shown).end, shown_span(v + 1, v + 1, 350, shown).first) << shown;
        const Span all = shown_span(0, 349, 350, shown);
        EXPECT_EQ(all.first, 0);
        EXPECT_EQ(all.end, shown);
    }
}

TEST(WindowFrames, TheChangedAreaIsTheSmallestBoxAroundEveryDifference) {
    FrameBuffer before, after;
    EXPECT_FALSE(changed_area(before, after)) << "equal frames need no drawing";
    after.set(10, 20, 3);
    EXPECT_EQ(changed_area(before, after), (PixelRect{10, 20, 10, 20}));
    after.set(600, 5, 1);
    after.set(0, 349, 7);
    after.set(639, 100, 2);
    EXPECT_EQ(changed_area(before, after), (PixelRect{0, 5, 639, 349}));
}

}  // namespace
}  // namespace notionex
