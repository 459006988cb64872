#include "shell/main_screen.h"

#include <gtest/gtest.h>

#include "platform/display/screen_loop.h"
#include "test_support.h"

namespace notionex {
namespace {

using testing::QueuePresenter;

struct MainScreenFixture {
    explicit MainScreenFixture(const DateTime& t) : clock(t), display(presenter) {
        presenter.attach(&display.frame_buffer());
    }
    QueuePresenter presenter;
    VirtualClock clock;
    Display display;
    Program program{display, FileSystem::real(), clock, "/nonexistent"};
};

bool same_region(const FrameBuffer& a, const FrameBuffer& b, const PixelRect& r) {
    for (int y = r.y1; y <= r.y2; ++y)
        for (int x = r.x1; x <= r.x2; ++x)
            if (a.at(x, y) != b.at(x, y))
                return false;
    return true;
}

TEST(MainScreen, DrawsPanelsAndIconBoxesInTheirColours) {
    MainScreenFixture f({2026, 12, 22, 2, 13, 5, 9, 0});
    f.presenter.push(Key::Enter);
    show_main_screen_until_key(f.program);
    const FrameBuffer& fb = f.display.frame_buffer();
    struct Probe {
        int x, y;
        int entry;
        const char* what;
    };
    const Probe probes[] = {
        {5, 5, 1, "background, colour 2"},
        {30, 100, 15, "left panel's lit edge"},
        {200, 100, 0, "left panel's shadow edge"},
        {40, 30, 3, "left panel, colour 4"},
        {233, 200, 15, "right panel's lit edge"},
        {603, 200, 0, "right panel's shadow edge"},
        {240, 200, 8, "right panel, colour 9"},
        {71, 150, 15, "left icon box edge"},
        {160, 150, 8, "left icon box shadow, colour 9"},
        {74, 150, 7, "left icon box face, colour 8"},
        {255, 150, 15, "right icon box edge"},
        {344, 150, 0, "right icon box shadow"},
        {257, 150, 7, "right icon box face, colour 8"},
        {530, 290, 8, "no fourth icon in the viewing column"},
        {300, 30, 8, "the clock box is gone after the clock"},
        {233, 30, 15, "the panel edge is drawn again"},
        {242, 325, 14, "the Active File label's ground, colour 15"},
        {400, 330, 15, "the active file box"},
    };
    for (const auto& p : probes)
        EXPECT_EQ(fb.at(p.x, p.y), p.entry) << p.what;
}

TEST(MainScreen, ClockShowsTheTwelveHourTime) {
    MainScreenFixture f({2026, 12, 22, 2, 13, 5, 9, 0});
    f.presenter.push(Key::Enter);
    show_main_screen_until_key(f.program);
    ASSERT_TRUE(f.presenter.first_poll_frame.has_value());

    QueuePresenter other;
    Display expected(other);
    expected.frame_buffer() = *f.presenter.first_poll_frame;
    expected.solid_box({262, 25, 345, 36});
    expected.select_font(FontId::HelvNarrow12);
    expected.draw_text(265, 28, "01");
    expected.draw_text(280, 28, ":");
    expected.draw_text(286, 28, "05");
    expected.draw_text(301, 28, ":");
    expected.draw_text(310, 28, "09");
    expected.select_font(FontId::HelvNormal8);
    expected.draw_text(328, 29, "PM");
    EXPECT_TRUE(same_region(expected.frame_buffer(), *f.presenter.first_poll_frame, {262, 25, 345, 37}));
    // Some ink is there at all: the digits are black on the white clock box.
    int black = 0;
    for (int x = 262; x <= 345; ++x)
        for (int y = 25; y <= 37; ++y)
            black += f.presenter.first_poll_frame->at(x, y) == 0;
    EXPECT_GT(black, 20);
}

// A person who looks at the clock for a while before pressing Enter: the
// keyboard stays empty for `idle_polls` polls. Waiting lets the clock's time
// pass and records what the clock showed then.
class IdleClockPresenter : public Presenter {
  public:
    IdleClockPresenter(VirtualClock& clock, int idle_polls) : m_clock(clock), m_idle_polls(idle_polls) {}
    void attach(const FrameBuffer* fb) override { m_fb = fb; }
    void present(const FrameBuffer&) override {}
    InputEvent wait_event() override { return InputEvent::quit(); }
    std::optional<InputEvent> poll_event() override {
        if (m_idle_polls-- > 0)
            return std::nullopt;
        return InputEvent::of_key(make_key(Key::Enter));
    }
    void pause_ms(int ms) override { m_clock.sleep_ms(ms); }
    bool wait_for_input(int ms) override {
        waits.push_back(ms);
        std::vector<uint8_t> digits;
        for (int y = 25; y <= 37; ++y)
            for (int x = 262; x <= 345; ++x)
                digits.push_back(m_fb->at(x, y));
        shown.push_back(digits);
        m_clock.sleep_ms(ms);
        return false;
    }

    std::vector<int> waits;                   // the milliseconds of each wait
    std::vector<std::vector<uint8_t>> shown;  // the clock's pixels during each wait

  private:
    VirtualClock& m_clock;
    int m_idle_polls;
    const FrameBuffer* m_fb = nullptr;
};

TEST(MainScreen, ClockSleepsUntilTheNextSecondAndShowsEachSecondOnce) {
    // 10:00:00.25; five polls of the keyboard find nothing, the sixth an Enter.
    VirtualClock clock({2026, 12, 22, 2, 10, 0, 0, 25});
    IdleClockPresenter presenter(clock, 5);
    Display display(presenter);
    presenter.attach(&display.frame_buffer());
    Program program{display, FileSystem::real(), clock, "/nonexistent"};
    show_main_screen_until_key(program);
    // Each idle pass sleeps until the next second, less the prompt's three
    // 20 ms pauses: the loop wakes once a second and never spins.
    EXPECT_EQ(presenter.waits, (std::vector<int>{690, 940, 940, 940, 940}));
    // Every wait shows a new second.
    for (size_t i = 1; i < presenter.shown.size(); ++i)
        EXPECT_NE(presenter.shown[i], presenter.shown[i - 1]) << "wait " << i;
}

// The key or the click that ends the clock is used up: a click on an icon
// does not also open it (the Exit icon at 115, 285 here).
TEST(MainScreen, FocusGoesToFileManagerOrHelpAndTheKeyIsUsedUp) {
    for (bool with_file : {false, true})
        for (bool click : {false, true}) {
            SCOPED_TRACE(std::string(with_file ? "a file" : "no file") + (click ? ", a click" : ", a key"));
            MainScreenFixture f({2026, 12, 22, 2, 9, 0, 0, 0});
            if (with_file)
                f.program.active_file = "RECIPES .CRD";
            if (click)
                f.presenter.push_click(115, 285);
            else
                f.presenter.push(Key::Enter);
            f.presenter.push(Key::F5);
            const MainScreenShown shown = show_main_screen_until_key(f.program);
            EXPECT_TRUE(shown.focus.is("MAP", with_file ? "HELP" : "FILEr"));
            // The Enter that ended the clock is gone; the next key is still there.
            EXPECT_EQ(f.display.wait_event().key.key, Key::F5);
            // The blink leaves the icon as it was.
            const PixelRect icon =
                with_file ? CellRect{6, 10, 11, 18}.pixels() : CellRect{33, 34, 38, 40}.pixels();
            EXPECT_TRUE(same_region(f.display.frame_buffer(), *f.presenter.first_poll_frame, icon));
            EXPECT_EQ(f.presenter.paused_ms, 60 + (with_file ? 4 : 5) * 150);
        }
}

TEST(MainScreen, MapHasFifteenHotSpotsOverTheIcons) {
    const ObjectList map = make_map_list();
    ASSERT_EQ(map.objects.size(), 15u);
    EXPECT_EQ(map.absolute_pixels(*map.find("EXIT  ")), (PixelRect{83, 264, 147, 306}));
    EXPECT_EQ(map.absolute_pixels(*map.find("FILEr")), (PixelRect{266, 264, 330, 310}));
    for (const auto& o : map.objects) {
        const PixelRect r = map.absolute_pixels(o);
        EXPECT_FALSE(r.x1 >= 491 && r.y1 >= 259) << o.name << " lies where the viewing column has no icon";
    }
}

// The arrows on the main menu: the focus goes to the nearest icon that lies
// beyond the focused one's edge on the arrow's side, and stays when there is
// none (the bottom row's hot spots are not all of one height).
TEST(MainScreen, ArrowsMoveTheFocusToTheNearestIconBeyondTheEdge) {
    struct Case {
        std::string_view from;
        Key arrow;
        const char* arrow_name;
        std::string_view to;
    };
    const Case cases[] = {
        {map::kExit, Key::Down, "Down", map::kExit},
        {map::kExit, Key::Left, "Left", map::kExit},
        {map::kExit, Key::Right, "Right", map::kFileManager},
        {map::kExit, Key::Up, "Up", map::kResources},
        {map::kFileManager, Key::Down, "Down", map::kFileManager},
        {map::kFileManager, Key::Left, "Left", map::kExit},
        {map::kFileManager, Key::Right, "Right", map::kPrintTitles},
        {map::kFileManager, Key::Up, "Up", map::kEditIdea},
        {map::kPrintTitles, Key::Down, "Down", map::kPrintTitles},
        {map::kPrintTitles, Key::Left, "Left", map::kFileManager},
        {map::kPrintTitles, Key::Right, "Right", map::kSearchList},
        {map::kPrintTitles, Key::Up, "Up", map::kPrintSelected},
        {map::kSearchList, Key::Down, "Down", map::kPrintTitles},  // the column has no lower icon
        {map::kSearchList, Key::Right, "Right", map::kSearchList},
        {map::kSearchList, Key::Left, "Left", map::kPrintSelected},
        {map::kHelp, Key::Up, "Up", map::kHelp},
        {map::kHelp, Key::Down, "Down", map::kInspirations},
        {map::kHelp, Key::Right, "Right", map::kFiles},
        {map::kSearch, Key::Up, "Up", map::kSearch},
        {map::kSearch, Key::Right, "Right", map::kSearch},
        {map::kSearch, Key::Down, "Down", map::kSearchByTitle},
        {map::kAddIdea, Key::Left, "Left", map::kInspirations},
        {map::kAddIdea, Key::Right, "Right", map::kPrintAll},
        {map::kEditIdea, Key::Down, "Down", map::kFileManager},
    };
    for (const Case& c : cases) {
        testing::QueuePresenter p;
        p.push(c.arrow);
        p.push(Key::Enter);
        Display d(p);
        ObjectList list = make_map_list();
        Choice choice = Choice::object(std::string(map::kList), std::string(c.from));
        choice = run_screen_loop(d, list, choice, DrawFirst::No);
        EXPECT_TRUE(choice.is(map::kList, c.to))
            << "\"" << c.from << "\" " << c.arrow_name << ": got \"" << choice.object_name() << "\"";
    }
}

TEST(MainScreen, LongActiveFileNameShowsItsEndInsideTheBox) {
    MainScreenFixture f({2026, 12, 22, 2, 9, 0, 0, 0});
    f.display.fill({0, 0, 639, 349}, ColourNumber{2});
    const FrameBuffer before = f.display.frame_buffer();
    f.program.active_file = "/home/someone/with/a/rather/deep/folder/of/ideas/for/cooking/RECIPES.CRD";
    draw_active_file_box(f.program);
    const FrameBuffer& after = f.display.frame_buffer();
    for (int y = 0; y < kScreenHeight; ++y)
        for (int x = 0; x < kScreenWidth; ++x) {
            if (PixelRect{343, 325, 588, 334}.contains(x, y))
                continue;
            ASSERT_EQ(after.at(x, y), before.at(x, y)) << x << "," << y;
        }
    // The end of the name is drawn: ink reaches the right part of the box.
    int ink_right = 0;
    for (int y = 325; y <= 334; ++y)
        for (int x = 540; x <= 588; ++x)
            ink_right += after.at(x, y) == 0;
    EXPECT_GT(ink_right, 10);
}

}  // namespace
}  // namespace notionex
