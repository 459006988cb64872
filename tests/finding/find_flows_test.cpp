// The finds end to end through the main menu, with notionex-headless and key
// scripts on idea files in a fresh data directory; and the lists' calls to the
// view screen in-process.
#include <gtest/gtest.h>

#include "cards/idea_card.h"
#include "common/found_ideas.h"
#include "files/file_test_support.h"
#include "finding/find_flows.h"
#include "finding/find_screens.h"
#include "finding/finding_catalogue.h"
#include "finding/found_ideas_list.h"
#include "finding/idea_files.h"
#include "platform/testing/memory_file_system.h"

namespace notionex {
namespace {

using testing::cell_text;
using testing::ExpectedText;
using testing::IdeaText;
using testing::load_shot;
using testing::run_headless;
using testing::TempDir;
using testing::text_mismatch;
using testing::write_ideas;

// The main menu's clock, File Mgr, Select, the file starting with Q (QUILL.CRD),
// then the clock of the main menu again.
constexpr const char* kSelectQuill =
    "key Enter\nchoose FILEr\nchoose Defaultfile\nkey Q\nkey Enter\nkey Enter\n";
constexpr const char* kExit = "key Enter\nchoose \"EXIT  \"\n";

const std::vector<IdeaText> kIdeas = {
    {"Books", "Notes", "June"},   {"Garden", "Roses", "May"},  {"Business plans", "Repair cafe", "June"},
    {"Travel", "Lisbon", "July"}, {"Cooking", "Soup", "June"},
};

enum class Highlight : bool { No, Yes };

// Empty when line i (1-based) of a list whose first line is at absolute cell
// (first_row, col) shows `text`, one character a cell, each centred in its
// cell, on white (white on black when highlighted); else where it differs
// first.
std::string list_line(const testing::Shot& shot, int first_row, int col, int i, std::string_view text,
                      int cells = 68, Highlight highlight = Highlight::No) {
    if (shot.pixels.empty())
        return "no screenshot";
    const Font& f = font(FontId::System8x8);
    const int row = first_row + i - 1;
    // A highlighted line is compared with its black and white swapped.
    const auto at = [&](int x, int y) {
        const int e = shot.entry(x, y);
        return highlight == Highlight::No ? e : e == 0 ? 15 : e == 15 ? 0 : e;
    };
    for (int c = 0; c < cells; ++c) {
        const std::string_view ch = c < static_cast<int>(text.size()) ? text.substr(c, 1) : " ";
        const int offset = std::max(0, (kCellSize - f.glyph(static_cast<uint8_t>(ch[0])).advance) / 2);
        const std::string why =
            text_mismatch(at, {CellRect{row, col + c, row, col + c}.pixels(), 15, FontId::System8x8,
                               (col + c) * kCellSize + offset, row * kCellSize, ch});
        if (!why.empty())
            return "column " + std::to_string(c) + ": " + why;
    }
    return {};
}
// The lines of the match list and of the list of all ideas.
constexpr int kMatchRow = 9, kMatchCol = 3;
constexpr int kAllRow = 10, kAllCol = 4;

std::string line_of(const IdeaText& idea, int gap) {
    CardLayout layout = CardLayout::ideas();
    IdeaCard card(layout);
    EXPECT_TRUE(card.set_category(idea.category));
    EXPECT_TRUE(card.set_title(idea.title));
    return found_line(card, gap);
}

TEST(FindText, ThreeMatchesAreListedInCardOrderOneLineEach) {
    TempDir dir;
    write_ideas(FileSystem::real(), dir.file("QUILL.CRD"), kIdeas);
    const auto r = run_headless(
        std::string(kSelectQuill) +
            "choose SEARCH BY TITLE\nchoose Continue\nchoose MONTHVARIABLE\ntype jun\nchoose Continue\n"
            "shot list\nkey Down\nshot moved\nchoose Return to Main Menu\n" +
            kExit,
        dir.path());
    ASSERT_EQ(r.exit_code, 0) << r.output;
    const auto list = load_shot(dir.file("list.png"));
    const auto moved = load_shot(dir.file("moved.png"));
    // The first line is highlighted until Down moves the highlight on.
    EXPECT_EQ(list_line(moved, kMatchRow, kMatchCol, 1, line_of(kIdeas[0], 5)), "");
    EXPECT_EQ(list_line(list, kMatchRow, kMatchCol, 2, line_of(kIdeas[2], 5)), "");
    EXPECT_EQ(list_line(list, kMatchRow, kMatchCol, 3, line_of(kIdeas[4], 5)), "");
    EXPECT_EQ(
        text_mismatch(list, {cell_text({kMatchRow + 3, kMatchCol, kMatchRow + 3, kMatchCol + 67}, "x").region,
                             15, FontId::System8x8, 0, 0, ""}),
        "")
        << "a fourth line";
    // Five cards, three matches, in at least two digits (window at row 1, column 1).
    EXPECT_EQ(
        text_mismatch(
            list, {{8 + 251, 8 + 220, 8 + 278, 8 + 233}, 15, FontId::HelvNarrow12, 8 + 251, 8 + 222, "05"}),
        "");
    EXPECT_EQ(
        text_mismatch(
            list, {{8 + 208, 8 + 245, 8 + 278, 8 + 257}, 15, FontId::HelvNarrow12, 8 + 208, 8 + 248, "03"}),
        "");
}

// The query screen's prompt shows in full in its box: no picture of the form
// covers a word of it (window at row 3, column 9).
TEST(FindText, QueryScreenPromptShowsEveryWord) {
    TempDir dir;
    write_ideas(FileSystem::real(), dir.file("QUILL.CRD"), kIdeas);
    const auto r = run_headless(
        std::string(kSelectQuill) + "choose SEARCH BY TITLE\nchoose Continue\nshot query\n", dir.path());
    ASSERT_EQ(r.exit_code, 3) << r.output;
    const auto shot = load_shot(dir.file("query.png"));
    const TextsAmongObjects prompt = query_screen_prompt();
    const int dx = 9 * kCellSize, dy = 3 * kCellSize;
    for (const PanelText& t : prompt.texts) {
        const PixelRect region = text_extent(t).offset(dx, dy);
        EXPECT_EQ(text_mismatch(shot, {region, 15, t.font, t.x + dx, t.y + dy, t.text}), "");
    }
}

TEST(FindText, NoMatchOffersAnotherSearchWithEmptyFieldsAndTheNewCriteria) {
    TempDir dir;
    write_ideas(FileSystem::real(), dir.file("QUILL.CRD"), kIdeas);
    const auto r = run_headless(
        std::string(kSelectQuill) +
            "choose SEARCH BY TITLE\nchoose Continue\nchoose IDEA_TITLE\ntype zebra\nchoose Continue\n"
            "shot sorry\nchoose Search for another\nshot again\n"
            "choose IDEA_TITLE\ntype lis\nchoose Continue\nshot found\n"
            "choose Return to Main Menu\n" +
            kExit,
        dir.path());
    ASSERT_EQ(r.exit_code, 0) << r.output;
    // The window at row 10, column 15.
    EXPECT_EQ(text_mismatch(load_shot(dir.file("sorry.png")), {{120 + 21, 80 + 34, 120 + 120, 80 + 50},
                                                               14,
                                                               FontId::HelvNarrow12,
                                                               120 + 21,
                                                               80 + 36,
                                                               "Would you like to"}),
              "");
    // The title field of the query screen (window at row 3, column 9) is empty.
    const PixelRect title_field = CellRect{16, 27, 16, 63}.pixels();
    EXPECT_EQ(text_mismatch(load_shot(dir.file("again.png")), {title_field, 15, FontId::System8x8, 0, 0, ""}),
              "");
    // The new criteria find the one card: its line, highlighted, alone, and
    // one match ("01").
    const auto found = load_shot(dir.file("found.png"));
    EXPECT_EQ(list_line(found, kMatchRow, kMatchCol, 1, line_of(kIdeas[3], 5), 68, Highlight::Yes), "");
    EXPECT_EQ(list_line(found, kMatchRow, kMatchCol, 2, ""), "");
    EXPECT_EQ(
        text_mismatch(
            found, {{8 + 208, 8 + 245, 8 + 278, 8 + 257}, 15, FontId::HelvNarrow12, 8 + 208, 8 + 248, "01"}),
        "");
}

// What was typed is found as it was typed. Two ideas hold the same two lines:
// the first typed straight on (the wrap broke its line after "then "), the
// second with Enter where the wrap broke the first. The quick find, the text
// search and crdtool find each find "then sprinkle" in the first only: a
// break the wrap made is no line end of the text, one typed with Enter is.
TEST(FindText, APhraseTheWrapBrokeIsFoundButNotOneAcrossEnter) {
    TempDir dir;
    const auto add = [](const std::string& title, const std::string& description) {
        return "choose ADD A NEW IDEA\nkey Right\nkey Enter\nchoose Category\ntype Recipes\nchoose IDEA_TITLE\ntype " +
               title + "\nchoose IDEA_DESCRIPTION\n" + description + "choose ADD IDEA\nchoose Continue\n";
    };
    const std::string script =
        "key Enter\nchoose FILEr\nchoose NewFile\ntype CARAMEL\nkey Enter\nkey Enter\nchoose \"DONE  \"\n"
        "key Enter\n" +
        add("Typed straight on",
            "type Caramelise the sugar with a blowtorch, then sprinkle flakes of smoked sea salt.\n") +
        add("Enter where it wrapped",
            "type Caramelise the sugar with a blowtorch, then \nkey Enter\n"
            "type sprinkle flakes of smoked sea salt.\n") +
        "key Ctrl+F\ntype then sprinkle\nshot quick\nkey Esc\n"
        "choose SEARCH BY TITLE\nchoose Continue\nchoose IDEA_DESCRIPTION\ntype then sprinkle\n"
        "choose Continue\nshot list\nchoose Return to Main Menu\n" +
        kExit;
    const auto r = run_headless(script, dir.path());
    ASSERT_EQ(r.exit_code, 0) << r.output;
    const std::string file = dir.file("CARAMEL.CRD");
    // Both are stored as the same two lines.
    const auto lines = testing::run_crdtool({"export", file, "--lines"});
    ASSERT_EQ(lines.exit_code, 0) << lines.output;
    const std::string stored =
        "\"description\": \"Caramelise the sugar with a blowtorch, then \\nsprinkle flakes of smoked sea salt.\"";
    const size_t first = lines.output.find(stored);
    ASSERT_NE(first, std::string::npos) << lines.output;
    EXPECT_NE(lines.output.find(stored, first + 1), std::string::npos) << lines.output;

    // The quick find: one idea of two, the phrase marked in its paragraph.
    constexpr int kQuickX = 3 * kCellSize, kQuickY = 2 * kCellSize;
    EXPECT_EQ(text_mismatch(load_shot(dir.file("quick.png")),
                            {{kQuickX + 14, kQuickY + 40, kQuickX + 200, kQuickY + 52},
                             3,
                             FontId::HelvNarrow12,
                             kQuickX + 16,
                             kQuickY + 42,
                             "1 of 2 ideas"}),
              "");
    // The text search: one match, the first idea's line alone.
    const auto list = load_shot(dir.file("list.png"));
    EXPECT_EQ(list_line(list, kMatchRow, kMatchCol, 1, line_of({"Recipes", "Typed straight on"}, 5), 68,
                        Highlight::Yes),
              "");
    EXPECT_EQ(list_line(list, kMatchRow, kMatchCol, 2, ""), "");
    EXPECT_EQ(
        text_mismatch(
            list, {{8 + 208, 8 + 245, 8 + 278, 8 + 257}, 15, FontId::HelvNarrow12, 8 + 208, 8 + 248, "01"}),
        "");
    // crdtool find: the same rule.
    struct Find {
        const char* description;
        const char* found;
    };
    for (const Find& f :
         {Find{"then sprinkle", "1\n"}, Find{"BLOWTORCH, THEN", "1\n2\n"},
          Find{"then sprinkle flakes of smoked sea salt", "1\n"}, Find{"then  sprinkle", ""}}) {
        SCOPED_TRACE(f.description);
        const auto found = testing::run_crdtool({"find", file, "--description", f.description});
        EXPECT_EQ(found.exit_code, *f.found ? 0 : 1);
        EXPECT_EQ(found.output, f.found);
    }
}

// One match: the list's CONTINUE shows the card once on the view screen, and
// its Continue goes straight back to the main menu (the exit icon is there).
TEST(FindText, OneMatchIsViewedOnceAndTheMainMenuReturns) {
    TempDir dir;
    write_ideas(FileSystem::real(), dir.file("QUILL.CRD"), kIdeas);
    const auto r =
        run_headless(std::string(kSelectQuill) +
                         "choose SEARCH BY TITLE\nchoose Continue\nchoose IDEA_TITLE\ntype lisbon\n"
                         "choose Continue\nchoose CONTINUE\nshot viewed\nchoose Continue\n" +
                         kExit,
                     dir.path());
    ASSERT_EQ(r.exit_code, 0) << r.output;
    // The title field of the view screen.
    EXPECT_EQ(list_line(load_shot(dir.file("viewed.png")), 16, 27, 1, "Lisbon", 37), "");
}

// The card count of the list of all ideas in at least two digits (window at
// row 2, column 2; the count at 204, 228 in its box).
TEST(ListOfAllIdeas, TheCardCountShowsInAtLeastTwoDigits) {
    TempDir dir;
    write_ideas(FileSystem::real(), dir.file("QUILL.CRD"), kIdeas);
    const auto r = run_headless(
        std::string(kSelectQuill) +
            "choose SEARCH LIST\nchoose Continue\nshot list\nchoose Return to Main Menu\n" + kExit,
        dir.path());
    ASSERT_EQ(r.exit_code, 0) << r.output;
    EXPECT_EQ(
        text_mismatch(
            load_shot(dir.file("list.png")),
            {{16 + 204, 16 + 225, 16 + 246, 16 + 238}, 15, FontId::HelvNarrow12, 16 + 204, 16 + 228, "05"}),
        "");
}

TEST(ListOfAllIdeas, AFileOfMoreCardsThanLinesShowsTheFirst300AndSaysSo) {
    TempDir dir;
    write_ideas(FileSystem::real(), dir.file("QUILL.CRD"), 350, [](uint32_t i, IdeaCard& card) {
        EXPECT_TRUE(card.set_category("Cat " + std::to_string(i % 7)));
        EXPECT_TRUE(card.set_title("Idea number " + std::to_string(i + 1)));
    });
    const auto r = run_headless(std::string(kSelectQuill) +
                                    "choose SEARCH LIST\nchoose Continue\nshot first\nkey End\nshot last\n"
                                    "choose Return to Main Menu\n" +
                                    kExit,
                                dir.path());
    ASSERT_EQ(r.exit_code, 0) << r.output;
    const auto first = load_shot(dir.file("first.png"));
    const auto last = load_shot(dir.file("last.png"));
    EXPECT_EQ(list_line(first, kAllRow, kAllCol, 2, line_of({"Cat 1", "Idea number 2"}, 7)), "");
    // End highlights line 300, the last; 299 stands above it.
    EXPECT_EQ(list_line(last, kAllRow, kAllCol, 13, line_of({"Cat 4", "Idea number 299"}, 7)), "");
    // The window at row 2, column 2, on its cyan ground.
    EXPECT_EQ(text_mismatch(first, {{16 + 14, 16 + 246, 16 + 344, 16 + 284},
                                    3,
                                    FontId::HelvNarrow12,
                                    16 + 19,
                                    16 + 250,
                                    "Only 300 of 350 ideas listed.\rUse Find Text to find the "
                                    "ideas not listed."}),
              "");
}

// In-process: the lists call the view screen the shell gives them.
struct FlowFixture {
    FlowFixture() {
        presenter.attach(&display.frame_buffer());
        (void)mem.create_directories("/d");
        program.active_file = "IDEAS   .CRD";
        program.found_idea_screens.view_match = [this](Program& p, const FindSession&) {
            viewed.push_back(IdeaCard(p.ideas).title());
            return ViewEnd::Viewed;
        };
        program.found_idea_screens.view_listed = program.found_idea_screens.view_match;
    }
    void choose(std::string_view object) { presenter.choose(std::string(object)); }

    MemoryFileSystem mem;
    testing::ScriptedPresenter presenter;
    VirtualClock clock{DateTime{1992, 3, 14, 6, 9, 0, 0, 0}};
    Display display{presenter};
    Program program{display, mem, clock, "/d"};
    FindLists lists;
    std::vector<std::string> viewed;
};

// crdtool find takes the numbers the query screen's fields take, by one rule:
// the day field holds three digits (65535 typed there is 655, and crdtool
// refuses it with the range), 0 asks for nothing, and every number the
// field takes finds the same cards by both ways.
TEST(FindText, CrdtoolFindTakesTheDaysTheQueryScreenTakes) {
    const std::vector<uint16_t> days = {0, 31, 45, 45, 655, 65535};
    const auto fill = [&](uint32_t i, IdeaCard& card) {
        card.set_day_no(days[i]);
        EXPECT_TRUE(card.set_title("card " + std::to_string(i + 1)));
        EXPECT_TRUE(card.set_category("Days"));
    };
    TempDir dir;
    write_ideas(FileSystem::real(), dir.file("DAYS.CRD"), static_cast<uint32_t>(days.size()), fill);
    struct Case {
        std::string typed;
        int crdtool_exit;
        std::string crdtool_output;    // exactly (exit 0 and 1), or a part of it (exit 2)
        std::vector<uint32_t> screen;  // the cards of the screen's match list
    };
    const Case cases[] = {
        {"0", 1, "", {}},
        {"31", 0, "2\n", {2}},
        {"45", 0, "3\n4\n", {3, 4}},
        {"65535", 2, "field day: must be a whole number from 0 to 999", {5}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("day " + c.typed);
        const testing::RunResult r = testing::run_crdtool({"find", dir.file("DAYS.CRD"), "--day", c.typed});
        EXPECT_EQ(r.exit_code, c.crdtool_exit) << r.output;
        if (c.crdtool_exit == 2)
            EXPECT_TRUE(testing::contains(r.output, c.crdtool_output)) << r.output;
        else
            EXPECT_EQ(r.output, c.crdtool_output);

        FlowFixture f;
        write_ideas(f.mem, "/d/IDEAS.CRD", static_cast<uint32_t>(days.size()), fill);
        f.choose("DAY_NO");
        f.presenter.key(Key::Backspace, 5);
        f.presenter.text(c.typed);
        f.choose("Continue");
        std::vector<uint32_t> listed;
        f.presenter.then([&] {
            for (size_t i = 1; i <= f.lists.match_list.size(); ++i)
                listed.push_back(f.lists.match_list.at(i));
            // Back to the main menu from the match list or the no-match panel.
            f.choose(listed.empty() ? kReturnToMenu : found_ideas::kReturn);
        });
        FindSession session(FindPurpose::View, f.lists);
        (void)run_text_search(f.program, session);
        EXPECT_EQ(listed, c.screen);
    }
}

TEST(FindText, OneMatchIsViewedOnceAndSeveralUntilReturn) {
    struct Case {
        const char* title;  // the criterion
        std::vector<std::string> keys;
        std::vector<std::string> viewed;
    };
    const Case cases[] = {
        {"lisbon", {"CONTINUE"}, {"Lisbon"}},
        {"o", {"Down", "CONTINUE", "CONTINUE", "Return to Main Menu"}, {"Roses", "Roses"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        FlowFixture f;
        write_ideas(f.mem, "/d/IDEAS.CRD", kIdeas);
        f.choose("IDEA_TITLE");
        f.presenter.text(c.title);
        f.choose("Continue");
        for (const std::string& k : c.keys) {
            if (k == "Down")
                f.presenter.key(Key::Down);
            else
                f.choose(k);
        }
        FindSession session(FindPurpose::View, f.lists);
        EXPECT_EQ(run_text_search(f.program, session), SearchEnd::Ended);
        EXPECT_EQ(f.viewed, c.viewed);
        EXPECT_EQ(session.search_again, OnOff::Off);
        EXPECT_EQ(f.lists.snapshots.size(), 0u) << "the snapshot is let go after viewing";
        EXPECT_EQ(f.display.origin_depth(), 0u);
        reset_for_main_menu(f.program, f.lists);
        EXPECT_FALSE(f.program.active_card.is_open());
    }
}

// A list whose view screen was never connected says so instead of showing
// nothing as if the idea had been viewed.
TEST(FindText, AViewScreenThatIsNotConnectedFailsLoudly) {
    FlowFixture f;
    write_ideas(f.mem, "/d/IDEAS.CRD", kIdeas);
    f.program.found_idea_screens.view_match = nullptr;
    f.choose("IDEA_TITLE");
    f.presenter.text("lisbon");
    f.choose("Continue");
    f.choose("CONTINUE");
    FindSession session(FindPurpose::View, f.lists);
    EXPECT_THROW((void)run_text_search(f.program, session), std::logic_error);
    EXPECT_TRUE(f.viewed.empty());
}

}  // namespace
}  // namespace notionex
