// The general help end to end through the main menu: the help map, each box's
// page with its screens, Esc and "RETURN TO MAIN".
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "files/file_test_support.h"

namespace notionex {
namespace {

using testing::ExpectedText;
using testing::load_shot;
using testing::Shot;
using testing::text_mismatch;

// The help window's top-left cell is row 2, column 4 of the screen.
constexpr int kWindowRow = 2, kWindowCol = 4;
// The page area is erased to the colour around it: the window's cyan.
constexpr uint8_t kPageGround = 3;
// A second screen is drawn over the solid box that wiped the first.
constexpr uint8_t kWiped = 15;

// The opening words of a text in a cell box whose top-left cell (relative to the
// help window) is given: the first line's first characters on the page ground.
ExpectedText opening_in_cells(int row, int col, std::string_view words, uint8_t ground = kPageGround) {
    const int x = (kWindowCol + col) * kCellSize, y = (kWindowRow + row) * kCellSize;
    return {{x, y, x + static_cast<int>(words.size()) * kCellSize - 1, y + kCellSize - 1},
            ground,
            FontId::System8x8,
            x,
            y,
            words};
}

// The first screen of the overview: its dedication in Helv Narrow 18 at (68, 44).
const ExpectedText kDedication{{kWindowCol * kCellSize + 68, kWindowRow* kCellSize + 44,
                                kWindowCol* kCellSize + 300, kWindowRow* kCellSize + 61},
                               kPageGround,
                               FontId::HelvNarrow18,
                               kWindowCol* kCellSize + 68,
                               kWindowRow* kCellSize + 44,
                               "Dedicated to the philosophy that software should be:"};

// The help map's Overview box label, on the map's light grey.
const ExpectedText kMapLabel{{221, 72, 270, 78}, 7, FontId::HelvNarrow8pt, 221, 71, "Overview"};

std::string main_screen_mismatch(const Shot& shot) {
    if (shot.pixels.empty())
        return "no screenshot";
    if (shot.entry(10, 10) != 1 || shot.entry(300, 26) != 15)
        return "not the main screen with its clock";
    return {};
}

struct PageCase {
    const char* object;
    std::vector<ExpectedText> screens;  // what each screen shows, in order
};

const PageCase kPageCases[] = {
    // "You " stands left of the wiped area.
    {"OVERVIEW",
     {kDedication, opening_in_cells(6, 4 + 4, "will be able to move around and select options", kWiped)}},
    {"QUOTES/RES", {opening_in_cells(5, 3, "NOTIONEX features two special databases")}},
    {"PICKFILE", {opening_in_cells(5, 4, "NOTIONEX makes it EASY for you to manipulate")}},
    {"ADDTOFILE",
     {opening_in_cells(6, 5, "You ADD new ideas to files by selecting the"),
      opening_in_cells(6, 5, "As with ADDing, when you wish you EDIT ideas", kWiped)}},
    {"EDITFILE", {opening_in_cells(6, 5, "There may be times when you do not want to EDIT")}},
    {"PRINTFILE", {opening_in_cells(6, 5, "Printing your files of ideas with NOTIONEX")}},
};

// Each box opens its page; every screen of it takes one Continue, and the help
// map comes back after the last one.
TEST(HelpMap, EveryBoxShowsItsPageOneContinueAScreenThenTheMapAgain) {
    for (const PageCase& c : kPageCases) {
        SCOPED_TRACE(c.object);
        testing::TempDir dir;
        std::string script = "key Enter\nchoose HELP\nchoose " + std::string(c.object) + "\n";
        for (size_t i = 0; i < c.screens.size(); ++i)
            script += "shot screen" + std::to_string(i) + "\nchoose Continue\n";
        script += "shot after\nchoose RETURN TO MAIN\nshot main\n";
        const auto r = testing::run_headless(script, dir.path(), "2026-12-22 10:30:00",
                                             {"--dir", dir.file("data"), "--shots", dir.path()});
        ASSERT_EQ(r.exit_code, 3) << r.output;
        for (size_t i = 0; i < c.screens.size(); ++i) {
            const Shot shot = load_shot(dir.file("screen" + std::to_string(i) + ".png"));
            EXPECT_EQ(text_mismatch(shot, c.screens[i]), "") << "screen " << i + 1;
            EXPECT_NE(text_mismatch(shot, kMapLabel), "") << "screen " << i + 1 << " is still the page";
        }
        EXPECT_EQ(text_mismatch(load_shot(dir.file("after.png")), kMapLabel), "");
        EXPECT_EQ(main_screen_mismatch(load_shot(dir.file("main.png"))), "");
    }
}

TEST(HelpMap, ReturnToMainLeavesAtOnceAndEscOpensTheWindowWithNoPage) {
    testing::TempDir dir;
    const auto r = testing::run_headless(
        "key Enter\nchoose HELP\nshot map\nkey Esc\nshot empty\nchoose Continue\nshot map_again\n"
        "choose RETURN TO MAIN\nshot main\n",
        dir.path(), "2026-12-22 10:30:00", {"--dir", dir.file("data"), "--shots", dir.path()});
    ASSERT_EQ(r.exit_code, 3) << r.output;
    EXPECT_EQ(text_mismatch(load_shot(dir.file("map.png")), kMapLabel), "");
    // Inside the page frame (16, 32)-(559, 295) of the window all is the page ground: no page.
    const Shot empty = load_shot(dir.file("empty.png"));
    ASSERT_FALSE(empty.pixels.empty());
    const int x0 = kWindowCol * kCellSize, y0 = kWindowRow * kCellSize;
    int not_ground = 0;
    for (int y = y0 + 33; y <= y0 + 294; ++y)
        for (int x = x0 + 17; x <= x0 + 558; ++x)
            not_ground += empty.entry(x, y) != kPageGround;
    EXPECT_EQ(not_ground, 0);
    EXPECT_NE(text_mismatch(empty, kMapLabel), "");
    EXPECT_EQ(text_mismatch(load_shot(dir.file("map_again.png")), kMapLabel), "");
    EXPECT_EQ(main_screen_mismatch(load_shot(dir.file("main.png"))), "");
}

}  // namespace
}  // namespace notionex
