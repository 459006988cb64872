// The headless runner's key scripts: `choose NAME` clicks the centre of the
// named object of the screen loop then running, `click X Y` still clicks a
// pixel, and a name that is not on the screen ends the run with status 2.
#include "platform/display/headless_presenter.h"

#include <gtest/gtest.h>

#include "test_support.h"

namespace notionex {
namespace {

using testing::run_headless;
using testing::TempDir;

TEST(HeadlessScript, ChooseTakesTheRestOfTheLineAfterOneBlankOrWhatTheQuotesHold) {
    struct Case {
        const char* line;
        const char* name;
    };
    const Case cases[] = {
        {"choose ADD A NEW IDEA", "ADD A NEW IDEA"},
        {"choose EXIT  ", "EXIT  "},  // blanks at the end belong to the name
        {"choose \"EXIT  \"", "EXIT  "},
        {"  choose Help!", "Help!"},
        {"choose  X", " X"},  // only the one blank after the command is taken away
        {"choose \"DONE  \"\r", "DONE  "},
    };
    for (const Case& c : cases) {
        std::vector<ScriptStep> steps;
        std::string error;
        ASSERT_TRUE(parse_script(std::string(c.line) + "\n", &steps, &error)) << c.line << ": " << error;
        ASSERT_EQ(steps.size(), 1u) << c.line;
        EXPECT_EQ(steps[0].kind, ScriptStep::Kind::Choose) << c.line;
        EXPECT_EQ(steps[0].name, c.name) << c.line;
        EXPECT_EQ(steps[0].line, 1);
    }
    for (const char* bad : {"choose", "choose ", "choose \"\""}) {
        std::vector<ScriptStep> steps;
        std::string error;
        EXPECT_FALSE(parse_script(std::string("key Enter\n") + bad + "\n", &steps, &error)) << bad;
        EXPECT_NE(error.find("line 2"), std::string::npos) << error;
    }
}

// `paste TEXT` puts the text on the presenter's clipboard and presses Ctrl+V;
// the clipboard keys have names of their own.
TEST(HeadlessScript, PasteSetsTheClipboardAndPressesCtrlV) {
    struct Case {
        const char* line;
        const char* clipboard;  // null: no paste step
        char letter;            // the Ctrl key pressed
    };
    const Case cases[] = {
        {"paste two words", "two words", 'V'},
        {"paste caf\xC3\xA9 \xF0\x9F\x98\x80", "caf\xC3\xA9 \xF0\x9F\x98\x80", 'V'},  // as written, UTF-8
        {"paste one\\ntwo\\\\n", "one\ntwo\\n", 'V'},
        {"paste ", "", 'V'},
        {"key Ctrl+V", nullptr, 'V'},
        {"key Shift+Insert", nullptr, 'V'},
        {"key Ctrl+C", nullptr, 'C'},
        {"key Ctrl+X", nullptr, 'X'},
        {"key Ctrl+S", nullptr, 'S'},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        std::vector<ScriptStep> steps;
        std::string error;
        ASSERT_TRUE(parse_script(std::string(c.line) + "\n", &steps, &error)) << error;
        VirtualClock clock(DateTime{2026, 12, 22, 2, 10, 30, 0, 0});
        HeadlessPresenter p(steps, clock, "");
        p.clipboard().set_text("before");
        const InputEvent ev = p.wait_event();
        ASSERT_EQ(ev.type, InputEvent::Type::Key);
        EXPECT_TRUE(is_control_key(ev.key, c.letter));
        EXPECT_NE(ev.key.scan, 0);
        EXPECT_EQ(p.clipboard().text(), c.clipboard ? c.clipboard : "before");
    }
}

TEST(HeadlessScript, WheelTurnsByTheLinesGiven) {
    for (const auto& [line, lines] : {std::pair{"wheel 3", 3}, {"wheel -12", -12}}) {
        std::vector<ScriptStep> steps;
        std::string error;
        ASSERT_TRUE(parse_script(std::string(line) + "\n", &steps, &error)) << error;
        VirtualClock clock(DateTime{2026, 12, 22, 2, 10, 30, 0, 0});
        HeadlessPresenter p(steps, clock, "");
        const InputEvent ev = p.wait_event();
        EXPECT_EQ(ev.type, InputEvent::Type::Wheel) << line;
        EXPECT_EQ(ev.line, lines) << line;
    }
    for (const char* bad : {"wheel", "wheel 0", "wheel up", "wheel 2 3"}) {
        std::vector<ScriptStep> steps;
        std::string error;
        EXPECT_FALSE(parse_script(std::string(bad) + "\n", &steps, &error)) << bad;
        EXPECT_NE(error.find("usage: wheel N"), std::string::npos) << error;
    }
}

TEST(HeadlessScript, AnUnknownKeyNameListsTheValidNames) {
    std::vector<ScriptStep> steps;
    std::string error;
    EXPECT_FALSE(parse_script("key Enter\nkey Return\n", &steps, &error));
    EXPECT_NE(error.find("line 2: unknown key 'Return'; the keys are Enter Esc Tab BackTab Up Down"),
              std::string::npos)
        << error;
    for (const char* name : {"PageDown", "F10", "Space", "Ctrl+A to Ctrl+Z", "or one printable character"})
        EXPECT_NE(error.find(name), std::string::npos) << error;
    EXPECT_EQ(error.find("None"), std::string::npos) << error;
}

// `wait MS` passes MS milliseconds of the virtual clock with no input: a
// screen that waits for input with a time-out sees it run out, in steps, and
// the next line comes once the whole pause has passed.
TEST(HeadlessScript, AWaitPassesTimeWithNoInput) {
    std::vector<ScriptStep> steps;
    std::string error;
    ASSERT_TRUE(parse_script("wait 250\nwait 50\nkey Enter\n", &steps, &error)) << error;
    VirtualClock clock(DateTime{2026, 12, 22, 2, 10, 30, 0, 0});
    HeadlessPresenter presenter(std::move(steps), clock, "/nonexistent");
    const uint64_t start = clock.monotonic_ms();
    EXPECT_FALSE(presenter.wait_for_input(100));
    EXPECT_EQ(clock.monotonic_ms() - start, 100u);
    EXPECT_FALSE(presenter.wait_for_input(160)) << "the first wait's rest and 10 ms of the second";
    EXPECT_TRUE(presenter.wait_for_input(100)) << "the key comes 40 ms on";
    EXPECT_EQ(clock.monotonic_ms() - start, 300u);
    EXPECT_EQ(presenter.wait_event().type, InputEvent::Type::Key);
    for (const char* bad : {"wait", "wait 0", "wait -5", "wait soon", "wait 1 2"}) {
        std::vector<ScriptStep> none;
        EXPECT_FALSE(parse_script(std::string(bad) + "\n", &none, &error)) << bad;
        EXPECT_NE(error.find("usage: wait MS"), std::string::npos) << error;
    }
}

TEST(HeadlessScript, ChooseAndClickReachTheExitIcon) {
    for (const char* exit : {"choose EXIT  \n", "choose \"EXIT  \"\n", "click 115 285\n"}) {
        TempDir dir;
        const auto r = run_headless(std::string("key Enter\n") + exit, dir.path());
        EXPECT_EQ(r.exit_code, 0) << exit << r.output;
    }
}

TEST(HeadlessScript, ChooseOfAnObjectNotOnTheScreenEndsWithStatusTwoNamingTheLine) {
    TempDir dir;
    // "EXIT" without its two blanks is no object of the main menu; the lines
    // after it are never reached.
    const auto r = run_headless("key Enter\n# the menu is up\nchoose EXIT\nshot never\n", dir.path());
    EXPECT_EQ(r.exit_code, 2) << r.output;
    EXPECT_NE(r.output.find("line 3: no object \"EXIT\" on the screen; the list \"MAP\" holds"),
              std::string::npos)
        << r.output;
    EXPECT_NE(r.output.find("\"EXIT  \""), std::string::npos) << "the names that are there: " << r.output;
    EXPECT_FALSE(testing::read_file(dir.file("never.png")).size() > 0);
}

}  // namespace
}  // namespace notionex
