// The quick find end to end through notionex-headless: each key narrows the
// list, Enter shows the idea, Print It! prints it, Esc leaves the main screen
// as it was.
#include <gtest/gtest.h>

#include "../cards/card_test_support.h"
#include "common/active_file.h"
#include "common/program.h"
#include "files/file_test_support.h"
#include "finding/find_flows.h"
#include "finding/idea_files.h"
#include "platform/display/screen_loop.h"
#include "platform/testing/fault_injecting_file_system.h"
#include "read_only_file_system.h"

namespace notionex {
namespace {

using testing::ExpectedText;
using testing::IdeaText;
using testing::load_shot;
using testing::run_headless;
using testing::TempDir;
using testing::text_mismatch;

const std::vector<IdeaText> kIdeas = {
    {"Books", "Notes on na\x8Bve art", "March", {"a list of ROSES"}},
    {"Garden", "Roses", "May"},
    {"Business plans", "Repair caf\x82", "June"},
    {"Travel", "Lisbon", "July", {"Tram 28 at dawn"}},
    {"Cooking", "Soup", "June"},
};

// Where the window's texts lie on the screen: the window's top-left cell is
// (2, 3).
constexpr int kWindowX = 3 * kCellSize, kWindowY = 2 * kCellSize;
constexpr int kLineX = kWindowX + 18, kFirstLineY = kWindowY + 60, kLinePitch = 10;
constexpr int kTitleCells = 25;

struct ShownLine {
    std::string title;
    int mark_from = -1;  // the matched characters of the title, shown inverted
    int mark_len = 0;
};

// Empty when line i (0-based) of the list shows `line`'s title in its column.
std::string title_mismatch(const testing::Shot& shot, int i, const ShownLine& line) {
    const int y = kFirstLineY + i * kLinePitch;
    const PixelRect column{kLineX, y, kLineX + kTitleCells * kCellSize - 1, y + 7};
    testing::QueuePresenter p;
    Display expected(p);
    expected.fill(column, ColourNumber{16});
    expected.select_font(kFieldFont);
    expected.draw_text(kLineX, y, line.title);
    if (line.mark_from >= 0)
        expected.invert({kLineX + line.mark_from * kCellSize, y,
                         kLineX + (line.mark_from + line.mark_len) * kCellSize - 1, y + 7});
    for (int py = column.y1; py <= column.y2; ++py)
        for (int px = column.x1; px <= column.x2; ++px)
            if (shot.entry(px, py) != expected.frame_buffer().at(px, py))
                return "line " + std::to_string(i) + " (" + line.title + ") differs at " +
                       std::to_string(px) + "," + std::to_string(py);
    return {};
}

// The quick find's count line showing `count`.
ExpectedText count_line(std::string_view count) {
    return {{kWindowX + 14, kWindowY + 40, kWindowX + 400, kWindowY + 52},
            3,
            FontId::HelvNarrow12,
            kWindowX + 16,
            kWindowY + 42,
            count};
}

std::string count_mismatch(const testing::Shot& shot, std::string_view count) {
    return text_mismatch(shot, count_line(count));
}

// The idea file /d/IDEAS.CRD on `mem`, of cards with these titles.
void write_titled_ideas(MemoryFileSystem& mem, Clock& clock, const std::vector<std::string>& titles) {
    ASSERT_TRUE(mem.create_directories("/d").is_ok());
    CardLayout layout = CardLayout::ideas();
    CardFile file(mem, clock);
    ASSERT_EQ(file.open(CardOpenMode::OpenOrCreate, "/d/IDEAS.CRD", layout), OpenStatus::Success);
    testing::append_titles(file, layout, titles);
    ASSERT_EQ(file.close(), CloseStatus::Success);
}

TEST(QuickFind, EachKeyNarrowsTheListAndMarksWhatMatched) {
    TempDir dir;
    const std::string path = dir.file("QUILL.CRD");
    testing::write_ideas(FileSystem::real(), path, kIdeas);
    struct Step {
        const char* keys;  // script lines typed before the shot
        const char* shot;
        const char* count;
        std::vector<ShownLine> lines;
    };
    const Step steps[] = {
        {"",
         "all",
         "5 of 5 ideas",
         {{"Notes on na\x8Bve art"}, {"Roses"}, {"Repair caf\x82"}, {"Lisbon"}, {"Soup"}}},
        {"type r\n",
         "r",
         "4 of 5 ideas",
         {{"Notes on na\x8Bve art"}, {"Roses"}, {"Repair caf\x82", 0, 1}, {"Lisbon"}}},
        {"type o\n", "ro", "2 of 5 ideas", {{"Notes on na\x8Bve art"}, {"Roses", 0, 2}}},
        {"key Backspace 2\ntype naive\n", "naive", "1 of 5 ideas", {{"Notes on na\x8Bve art", 9, 5}}},
        {"key Backspace 5\ntype JUNE\n", "june", "2 of 5 ideas", {{"Repair caf\x82"}, {"Soup"}}},
        {"key Backspace 4\ntype cafe\n", "cafe", "1 of 5 ideas", {{"Repair caf\x82", 7, 4}}},
        {"key Backspace 4\ntype zebra\n", "zebra", "0 of 5 ideas", {}},
    };
    std::string script = "key Enter\nkey Ctrl+F\n";
    for (const Step& s : steps)
        script += std::string(s.keys) + "shot " + s.shot + "\n";
    const auto r = run_headless(script, dir.path(), "2026-12-22 10:30:00", {"--open", path});
    ASSERT_EQ(r.exit_code, 3) << r.output;
    for (const Step& s : steps) {
        SCOPED_TRACE(s.shot);
        const auto shot = load_shot(dir.file(std::string(s.shot) + ".png"));
        EXPECT_EQ(count_mismatch(shot, s.count), "");
        for (size_t i = 0; i < s.lines.size(); ++i)
            EXPECT_EQ(title_mismatch(shot, static_cast<int>(i), s.lines[i]), "");
        // No further line: the list's ground below the last one is white.
        const int y = kFirstLineY + static_cast<int>(s.lines.size()) * kLinePitch + 2;
        if (!s.lines.empty()) {
            for (int x = kLineX; x < kLineX + kTitleCells * kCellSize; ++x)
                ASSERT_EQ(shot.entry(x, y), 15) << x << "," << y;
        }
    }
}

// A title longer than its column shows where text is left out: » at the end,
// and « at the start when the column starts late to show the match.
TEST(QuickFind, AColumnThatLeavesTextOutSaysSo) {
    TempDir dir;
    const std::string path = dir.file("QUILL.CRD");
    testing::write_ideas(
        FileSystem::real(), path,
        {{"Fruit", "Idea number 001 about apples"}, {"Notes", "A very long title past its column"}});
    const auto r = run_headless("key Ctrl+F\nshot all\ntype apple\nshot apple\n", dir.path(),
                                "2026-12-22 10:30:00", {"--open", path});
    ASSERT_EQ(r.exit_code, 3) << r.output;
    const auto all = load_shot(dir.file("all.png")), apple = load_shot(dir.file("apple.png"));
    EXPECT_EQ(title_mismatch(all, 0, {"Idea number 001 about ap\xAF"}), "");
    EXPECT_EQ(title_mismatch(all, 1, {"A very long title past i\xAF"}), "");
    EXPECT_EQ(title_mismatch(apple, 0, {"\xAEnumber 001 about apples", 18, 5}), "");
}

TEST(QuickFind, EnterShowsTheHighlightedIdeaAndPrintItPrintsIt) {
    TempDir dir;
    const std::string path = dir.file("QUILL.CRD");
    testing::write_ideas(FileSystem::real(), path, kIdeas);
    const std::string printout = dir.file("printout.txt");
    const std::string before = testing::read_file(path);
    // "/" opens it from the running clock as well; "ro" lists Notes and Roses;
    // the wheel turned down highlights Roses (and no further: it is the last).
    const auto r = run_headless(
        "type /\ntype ro\nwheel 3\nkey Enter\nchoose Continue\n"
        "shot printit\nchoose Print It!\n",

        dir.path(), "2026-12-22 10:30:00", {"--open", path, "--printer", printout});
    EXPECT_EQ(r.exit_code, 3) << r.output;
    const std::string printed = testing::read_file(printout);
    EXPECT_NE(printed.find("Roses"), std::string::npos) << printed;
    EXPECT_EQ(printed.find("Notes"), std::string::npos) << printed;
    EXPECT_EQ(testing::read_file(path), before);
}

// How many pixels of two main screens differ below the clock's strip.
int pixels_differing(const testing::Shot& a, const testing::Shot& b) {
    int differ = 0;
    for (int y = 48; y < kScreenHeight; ++y)
        for (int x = 0; x < kScreenWidth; ++x)
            differ += a.entry(x, y) != b.entry(x, y);
    return differ;
}

// Ctrl+E opens the highlighted idea on the edit screen; after the revision is
// saved the quick find comes back with the same query, its list made from the
// file as it is now, and the main screen under it is as it was.
TEST(QuickFind, CtrlEEditsTheHighlightedIdeaAndTheQuickFindComesBack) {
    TempDir dir;
    const std::string path = dir.file("QUILL.CRD");
    testing::write_ideas(FileSystem::real(), path, kIdeas);
    const auto r = run_headless(
        "key Enter\nshot before\nkey Ctrl+F\ntype ro\nkey Down\nkey Ctrl+E\n"
        "choose IDEA_TITLE\nkey End\nkey Backspace 5\ntype Tulips\nchoose ADD IDEA\nshot back\nkey Esc\n"
        "key Enter\nshot after\n",
        dir.path(), "2026-12-22 10:30:00", {"--open", path});
    ASSERT_EQ(r.exit_code, 3) << r.output;
    // The highlighted idea, Roses, was the one edited.
    EXPECT_EQ(
        testing::titles_in(FileSystem::real(), path),
        (std::vector<std::string>{"Notes on na\x8Bve art", "Tulips", "Repair caf\x82", "Lisbon", "Soup"}));
    // Back: "ro" now finds only the idea whose description holds ROSES.
    const auto back = load_shot(dir.file("back.png"));
    EXPECT_EQ(count_mismatch(back, "1 of 5 ideas"), "");
    EXPECT_EQ(title_mismatch(back, 0, {"Notes on na\x8Bve art"}), "");
    EXPECT_EQ(pixels_differing(load_shot(dir.file("after.png")), load_shot(dir.file("before.png"))), 0);
}

TEST(QuickFind, EscClosesItAndTheMainScreenIsAsItWas) {
    TempDir dir;
    const std::string path = dir.file("QUILL.CRD");
    testing::write_ideas(FileSystem::real(), path, kIdeas);
    const auto r = run_headless(
        "key Enter\nshot before\nkey Ctrl+F\ntype ro\nshot open\nkey Esc\n"
        "key Enter\nshot after\n",
        dir.path(), "2026-12-22 10:30:00", {"--open", path});
    ASSERT_EQ(r.exit_code, 3) << r.output;
    const auto before = load_shot(dir.file("before.png")), open = load_shot(dir.file("open.png")),
               after = load_shot(dir.file("after.png"));
    EXPECT_GT(pixels_differing(open, before), 10000);
    EXPECT_EQ(pixels_differing(after, before), 0);
}

// A card on a sector that went bad after the file was last found whole (so
// the open does not read the cards again): the quick find lists the ideas
// before it, and its count says how many more could not be read instead of
// showing fewer as if that were all.
TEST(QuickFind, SaysHowManyIdeasCouldNotBeRead) {
    MemoryFileSystem mem;
    VirtualClock clock(testing::test_moment());
    write_titled_ideas(mem, clock, {"one", "two", "three", "four", "five"});
    FaultInjectingFileSystem fs(mem);
    fs.fail_reads_of_byte(26 + 3748 + 2 * 1820 + 100);  // inside card 3
    testing::ScriptedPresenter presenter;
    Display display(presenter);
    presenter.attach(&display.frame_buffer());
    Program program(display, fs, clock, "/d");
    FindLists lists;
    program.active_file = "IDEAS   .CRD";
    const std::string count = "2 of 2 ideas; 3 more could not be read";
    std::string shown = "not shown";
    presenter.then([&] { shown = text_mismatch(display.frame_buffer(), count_line(count)); });
    presenter.key(Key::Esc);
    (void)run_quick_find(program, lists);
    EXPECT_EQ(shown, "");
}

// The quick find keeps its index while the file is as it was: opened again
// unchanged it does not read the cards (a card that has since become
// unreadable goes unnoticed, as it is not read), and after a change made by
// another program it reads the file again and shows the change.
TEST(QuickFind, OpenedAgainItReadsOnlyAChangedFile) {
    MemoryFileSystem mem;
    ASSERT_TRUE(mem.create_directories("/d").is_ok());
    VirtualClock clock(testing::test_moment());
    constexpr uint32_t kCards = 300;
    testing::write_ideas(mem, "/d/IDEAS.CRD", kCards, [](uint32_t i, IdeaCard& card) {
        EXPECT_TRUE(card.set_category("Work"));
        EXPECT_TRUE(card.set_title("idea " + std::to_string(i + 1)));
    });
    FaultInjectingFileSystem fs(mem);
    testing::ScriptedPresenter presenter;
    Display display(presenter);
    presenter.attach(&display.frame_buffer());
    Program program(display, fs, clock, "/d");
    // The index is kept in the main menu's lists from one quick find to the next.
    FindLists lists;
    program.active_file = "IDEAS   .CRD";
    std::vector<std::string> shown;
    // Types `query`, notes the count the window then shows, and closes it;
    // the main menu's reset closes the file.
    const auto quick_find = [&](const std::string& query, const std::string& count) {
        presenter.text(query);
        presenter.then(
            [&, count] { shown.push_back(text_mismatch(display.frame_buffer(), count_line(count))); });
        presenter.key(Key::Esc);
        (void)run_quick_find(program, lists);
        (void)program.active_card.close();
    };
    quick_find("zebra", "0 of 300 ideas");
    // Card 200's record cannot be read from now on: a load would stop there.
    fs.fail_reads_of_byte(26 + 3748 + 199 * 1820 + 100);
    quick_find("zebra", "0 of 300 ideas");
    quick_find("idea 2", "111 of 300 ideas");
    fs.clear();
    {
        CardLayout layout = CardLayout::ideas();
        CardFile other(mem, clock);
        ASSERT_EQ(other.open(CardOpenMode::OpenExisting, "/d/IDEAS.CRD", layout), OpenStatus::Success);
        testing::append_titles(other, layout, {"a zebra crossing"});
        ASSERT_EQ(other.close(), CloseStatus::Success);
    }
    quick_find("zebra", "1 of 301 ideas");
    EXPECT_EQ(shown, std::vector<std::string>(4, ""));
}

// On a file that can only be read, Ctrl+E says so in a panel instead of
// opening the edit screen, and the quick find is there again after it.
TEST(QuickFind, CtrlEOnAFileThatCanOnlyBeReadSaysSoAndTheQuickFindStays) {
    MemoryFileSystem mem;
    VirtualClock clock(testing::test_moment());
    write_titled_ideas(mem, clock, {"one", "two", "three"});
    testing::ReadOnlyFileSystem fs(mem);
    testing::ScriptedPresenter presenter;
    Display display(presenter);
    presenter.attach(&display.frame_buffer());
    Program program(display, fs, clock, "/d");
    FindLists lists;
    program.active_file = "IDEAS   .CRD";
    int edits = 0;
    program.found_idea_screens.edit = [&](Program&, const FindSession&) {
        ++edits;
        return EditEnd::Done;
    };
    presenter.key(Key::Enter);  // the note that the file can only be read
    presenter.ctrl('E');
    std::string refused = "not shown";
    presenter.then([&] {
        // The panel's first line, at its place over the quick find.
        refused = text_mismatch(display.frame_buffer(),
                                ExpectedText{{16 * kCellSize + 20, 12 * kCellSize + 22, 16 * kCellSize + 330,
                                              12 * kCellSize + 33},
                                             15,
                                             FontId::HelvNarrow12,
                                             16 * kCellSize + 20,
                                             12 * kCellSize + 22,
                                             "Sorry!  The active file cannot be used for ideas:"});
    });
    presenter.key(Key::Enter);  // the panel that says why it cannot be edited
    std::string shown = "not shown";
    presenter.then([&] { shown = text_mismatch(display.frame_buffer(), count_line("3 of 3 ideas")); });
    presenter.key(Key::Esc);
    const ChosenIdea chosen = run_quick_find(program, lists);
    EXPECT_FALSE(chosen.chosen());
    EXPECT_EQ(edits, 0);
    EXPECT_EQ(refused, "");
    EXPECT_EQ(shown, "");
    close_active_file(program);
}

}  // namespace
}  // namespace notionex
