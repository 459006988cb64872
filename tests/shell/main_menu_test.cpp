// The main menu end to end, through the headless runner.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <cstdio>

#include "test_support.h"

namespace notionex {
namespace {

using testing::load_shot;
using testing::run_headless;
using testing::TempDir;

// Centres of the main menu's icons (design pixels).
struct Icon {
    const char* name;
    int x, y;
    bool needs_file;
};
constexpr Icon kIcons[] = {
    {"Add New", 298, 143, true},
    {"Edit", 298, 214, true},
    {"Print All", 419, 143, true},
    {"Print Selected", 419, 214, true},
    {"Print Titles Only", 419, 285, true},
    {"Find Text", 534, 143, true},
    {"View List", 534, 214, true},
    {"Help", 115, 72, false},
    {"ideas ?", 298, 72, false},
    {"print ?", 419, 72, false},
    {"view ?", 534, 72, false},
    {"Quotes", 115, 143, false},
    {"Resources", 115, 214, false},
    {"File Mgr", 298, 287, false},
};

// A pixel inside the no-file warning panel (rows 12-31, columns 16-56) that the
// main screen paints cyan and the panel white.
constexpr int kPanelX = 16 * 8 + 12, kPanelY = 12 * 8 + 12;

TEST(MainMenu, ExitIconEndsTheProgramWithStatusZero) {
    TempDir dir;
    // Enter ends the clock; the focus is on File Mgr; Left reaches the exit icon.
    const auto r = run_headless("key Enter\nkey Left\nkey Enter\n", dir.path());
    EXPECT_EQ(r.exit_code, 0) << r.output;
}

TEST(MainMenu, EscRedrawsTheMenuAndNeverExits) {
    TempDir dir;
    const auto r =
        run_headless("key Enter\nkey Esc\nshot after_esc\nkey Enter\nkey Esc\nkey Esc\n", dir.path());
    EXPECT_EQ(r.exit_code, 3) << "the script ran out while the program waited: " << r.output;
    const auto shot = load_shot(dir.file("after_esc.png"));
    ASSERT_EQ(shot.width, 640);
    ASSERT_EQ(shot.height, 350);
    // A new cycle started: its clock box is up again.
    EXPECT_EQ(shot.entry(300, 26), 15);
    EXPECT_EQ(shot.entry(259, 30), 0);
}

TEST(MainMenu, TheKeyThatEndsTheClockDoesNotReachTheMenu) {
    TempDir dir;
    const auto r = run_headless("key Enter\nshot menu\n", dir.path());
    EXPECT_EQ(r.exit_code, 3) << r.output;
    const auto shot = load_shot(dir.file("menu.png"));
    // Had Enter reached the menu it would have chosen File Mgr and a new cycle's
    // clock would be up; the menu waits instead, the clock box removed.
    EXPECT_EQ(shot.entry(300, 26), 8);
}

TEST(MainMenu, OperationsOnIdeasNeedAnActiveFile) {
    TempDir dir;
    std::string script = "key Enter\n";
    for (const Icon& icon : kIcons) {
        std::string shot = icon.name;
        for (char& c : shot)
            if (c == ' ' || c == '?')
                c = '_';
        script += "click " + std::to_string(icon.x) + " " + std::to_string(icon.y) + "\nshot " + shot + "\n";
        // Close the warning when it is there, else end the next cycle's clock.
        script += "key Enter\n";
    }
    const auto r = run_headless(script, dir.path());
    EXPECT_EQ(r.exit_code, 3) << r.output;
    for (const Icon& icon : kIcons) {
        std::string shot = icon.name;
        for (char& c : shot)
            if (c == ' ' || c == '?')
                c = '_';
        const auto s = load_shot(dir.file(shot + ".png"));
        if (s.pixels.empty())
            continue;
        EXPECT_EQ(s.entry(kPanelX, kPanelY) == 15, icon.needs_file) << icon.name;
    }
}

// The main screen with no active file and with one: the focus mark sits on File Mgr
// or on Help, and the active file's name is drawn into its box.
TEST(MainMenu, MainScreenWithAndWithoutAnActiveFile) {
    TempDir dir;
    const auto r = run_headless(
        "key Enter\nshot without\n"
        // File Mgr, CREATE, the name, Continue; Finished back to the main menu.
        "click 298 287\nclick 199 113\ntype notes\nkey Enter\nkey Enter\nkey Enter\n"
        "key Enter\nshot with\n",
        dir.path());
    EXPECT_EQ(r.exit_code, 3) << r.output;
    const auto without = load_shot(dir.file("without.png"));
    const auto with = load_shot(dir.file("with.png"));
    ASSERT_FALSE(without.pixels.empty());
    ASSERT_FALSE(with.pixels.empty());
    // Hot spot corners on the light grey icon faces: marked (dark grey) where the focus is.
    EXPECT_EQ(without.entry(266, 264), 8);
    EXPECT_EQ(without.entry(83, 51), 7);
    EXPECT_EQ(with.entry(266, 264), 7);
    EXPECT_EQ(with.entry(83, 51), 8);
    const auto ink_in_name_box = [](const testing::Shot& s) {
        int ink = 0;
        for (int y = 325; y <= 334; ++y)
            for (int x = 343; x <= 588; ++x)
                ink += s.entry(x, y) == 0;
        return ink;
    };
    EXPECT_EQ(ink_in_name_box(without), 0);
    EXPECT_GT(ink_in_name_box(with), 20);
}

TEST(MainMenu, MalformedScriptIsRefusedBeforeAnythingRuns) {
    TempDir dir;
    const std::string data = dir.file("data");
    const auto r = run_headless("key Enter\nkey Bogus\n", dir.path(), "2026-12-22 10:30:00", {"--dir", data});
    EXPECT_EQ(r.exit_code, 2);
    EXPECT_NE(r.output.find("line 2"), std::string::npos) << r.output;
    struct stat st;
    EXPECT_NE(stat(data.c_str(), &st), 0) << "the data directory was made";
}

TEST(MainMenu, FirstStartSeedsTheDataDirectory) {
    TempDir dir;
    const std::string data = dir.file("fresh/NOTIONEX");
    const auto r =
        run_headless("key Enter\nkey Left\nkey Enter\n", dir.path(), "2026-12-22 10:30:00", {"--dir", data});
    EXPECT_EQ(r.exit_code, 0) << r.output;
    for (const char* name : {"OVL0001.OVL", "OVL0002.OVL", "OVL0003.OVL"}) {
        struct stat st;
        EXPECT_EQ(stat((data + "/" + name).c_str(), &st), 0) << name;
    }
    // A damaged screen file is restored at the next start; a stray working name is put back.
    testing::write_file(data + "/OVL0001.OVL", "garbage");
    // A crash during the quote of the day left the quotations under their working name.
    ASSERT_EQ(std::rename((data + "/OVL0004.OVL").c_str(), (data + "/QUOTER.CRD").c_str()), 0);
    const auto again =
        run_headless("key Enter\nkey Left\nkey Enter\n", dir.path(), "2026-12-22 10:30:00", {"--dir", data});
    EXPECT_EQ(again.exit_code, 0) << again.output;
    EXPECT_NE(testing::read_file(data + "/OVL0001.OVL"), "garbage");
    struct stat st;
    EXPECT_EQ(stat((data + "/OVL0004.OVL").c_str(), &st), 0);
    EXPECT_NE(stat((data + "/QUOTER.CRD").c_str(), &st), 0);
}

}  // namespace
}  // namespace notionex
