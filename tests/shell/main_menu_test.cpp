// The main menu end to end, through the headless runner.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <cstdio>

#include <functional>

#include "files/file_test_support.h"
#include "finding/idea_files.h"

namespace notionex {
namespace {

using testing::ExpectedText;
using testing::load_shot;
using testing::run_headless;
using testing::TempDir;
using testing::text_mismatch;

// What a screen shows that no other does.
using ScreenCheck = std::function<std::string(const testing::Shot&)>;

ScreenCheck shows_text(ExpectedText text) {
    return [text](const testing::Shot& shot) { return text_mismatch(shot, text); };
}

// The no-file warning's first line (panel rows 12-31, columns 16-56, text at 27, 54).
const ScreenCheck kNoFileWarning = shows_text({{16 * 8 + 27, 12 * 8 + 54, 440, 12 * 8 + 65},
                                               15,
                                               FontId::HelvNarrow12,
                                               16 * 8 + 27,
                                               12 * 8 + 54,
                                               "Whoops!  You have not told me which"});
// The quote of the day's question in its window (rows 26-27, columns 60-66, on cyan).
const ScreenCheck kQuoteOfTheDay =
    shows_text({{480, 208, 535, 219}, 3, FontId::HelvNarrow12, 480, 208, "More?"});
// The file manager's menu (window at row 5, column 16; its prompt at 9, 29 on light cyan).
const ScreenCheck kFileManager = shows_text(
    {{137, 69, 400, 80}, 11, FontId::HelvNarrow12, 137, 69, "Please select one of the following:"});
// The resource browser's caption over the card number (window at row 1, column 1).
const ScreenCheck kResourceBrowser =
    shows_text({{406, 45, 498, 55}, 11, FontId::HelvNarrow12, 406, 45, "Resource No. :"});
// The help map's Overview box label, on the map's light grey.
const ScreenCheck kHelpMap = shows_text({{221, 72, 270, 78}, 7, FontId::HelvNarrow8pt, 221, 71, "Overview"});
// The first line of " WORKing with idea files " and of " VIEWing idea files "
// (windows at row 4, column 7, on white).
const ScreenCheck kWorkingHelp = shows_text({{134, 109, 334, 118},
                                             15,
                                             FontId::HelvNarrow18,
                                             134,
                                             109,
                                             "When you want to ADD a new idea, or EDIT an"});
const ScreenCheck kViewingHelp = shows_text(
    {{134, 99, 334, 108}, 15, FontId::HelvNarrow18, 134, 99, "There may be times when you wish simply to"});
// The printing help window's "PRINTING OPTIONS:" (window at row 4, column 11,
// its text at 51, 20 in lines of Helv Narrow 18; this is the second line).
const int kHelp18 = notionex::font(FontId::HelvNarrow18).height;
const ScreenCheck kPrintingHelp = shows_text({{128, 52 + kHelp18, 388, 51 + 2 * kHelp18},
                                              14,
                                              FontId::HelvNarrow18,
                                              139,
                                              52 + kHelp18,
                                              "PRINTING OPTIONS:"});
// Every icon of the main menu and the screen it opens when no file is active.
struct Icon {
    const char* object;
    const char* what;
    const ScreenCheck& opens;
};
const Icon kIcons[] = {
    {"ADD A NEW IDEA", "Add New", kNoFileWarning},
    {"EDIT AN IDEA", "Edit", kNoFileWarning},
    {"PRINT ALL", "Print All", kNoFileWarning},
    {"PRINT SELECTED", "Print Selected", kNoFileWarning},
    {"PRINT TITLES ONLY", "Print Titles Only", kNoFileWarning},
    {"SEARCH BY TITLE", "Find Text", kNoFileWarning},
    {"SEARCH LIST", "View List", kNoFileWarning},
    {"HELP", "Help", kHelpMap},
    {"FILES", "? over the idea column", kWorkingHelp},
    {"PRINT", "? over the printing column", kPrintingHelp},
    {"SEARCH", "? over the viewing column", kViewingHelp},
    {"INSPIRATIONS", "Quotes", kQuoteOfTheDay},
    {"RESOURCES", "Resources", kResourceBrowser},
    {"FILEr", "File Mgr", kFileManager},
};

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

// Each icon, chosen on a fresh start with no active file, opens its own screen:
// the operations on ideas the no-file warning instead.
TEST(MainMenu, EveryIconOpensItsScreenAndOperationsOnIdeasNeedAnActiveFile) {
    for (const Icon& icon : kIcons) {
        TempDir dir;
        const auto r =
            run_headless("key Enter\nchoose " + std::string(icon.object) + "\nshot opened\n", dir.path());
        EXPECT_EQ(r.exit_code, 3) << icon.what << ": " << r.output;
        EXPECT_EQ(icon.opens(load_shot(dir.file("opened.png"))), "") << icon.what;
    }
}

// The main screen with no active file and with one: the focus mark sits on File Mgr
// or on Help, and the active file's name is drawn into its box.
TEST(MainMenu, MainScreenWithAndWithoutAnActiveFile) {
    TempDir dir;
    const auto r = run_headless(
        "key Enter\nshot without\n"
        // File Mgr, CREATE, the name, Continue; Finished back to the main menu.
        "choose FILEr\nchoose NewFile\ntype notes\nkey Enter\nkey Enter\nkey Enter\n"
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

// The window closed (here: the script's end) while the quote of the day or
// the resource browser runs, also right after a report: the quotation and
// resource files are back under their stored names before the program ends.
TEST(MainMenu, ClosingTheWindowInTheQuotesOrResourcesPutsTheirNamesBack) {
    const char* const scripts[] = {"key Enter\nchoose INSPIRATIONS\n", "key Enter\nchoose RESOURCES\n",
                                   "key Enter\nchoose PRINT ALL\n"};
    for (const char* script : scripts) {
        SCOPED_TRACE(script);
        TempDir dir;
        const std::string ideas = dir.file("IDEAS.CRD");
        testing::write_ideas(FileSystem::real(), ideas, {{"Business", "Repair cafe"}});
        const auto r = run_headless(script, dir.path(), "2026-12-22 10:30:00",
                                    {"--open", ideas, "--printer", dir.file("printout.txt")});
        EXPECT_EQ(r.exit_code, 3) << r.output;
        for (const char* stored : {"OVL0004.OVL", "OVL0005.OVL"})
            EXPECT_TRUE(testing::exists(dir.file(stored))) << stored;
        for (const char* working : {"QUOTER.CRD", "RESOURCE.CRD"})
            EXPECT_FALSE(testing::exists(dir.file(working))) << working;
    }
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
