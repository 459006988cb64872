// The two view-only card screens in-process: typing never reaches the file,
// every way out just leaves, and "Print It!" sets what each screen's find reads.
#include <gtest/gtest.h>

#include "cards/card_test_support.h"
#include "common/active_file.h"
#include "common/found_ideas.h"
#include "common/idea_form.h"
#include "files/file_test_support.h"
#include "finding/idea_files.h"
#include "ideas/view_card.h"
#include "ideas/view_idea.h"
#include "platform/memory_file_system.h"

namespace notionex {
namespace {

using testing::IdeaText;
using testing::ScriptedPresenter;

constexpr const char* kPath = "/d/IDEAS.CRD";

struct ViewFixture {
    ViewFixture() {
        presenter.attach(&display.frame_buffer());
        (void)mem.create_directories("/d");
        program.active_file = "IDEAS   .CRD";
        testing::write_ideas(mem, kPath, std::vector<IdeaText>{{"Books", "Notes"}, {"Garden", "Roses"}});
        before = mem.contents(kPath);
        // The card the list flow left: card 2, read into the card buffer.
        EXPECT_TRUE(open_active_file(program));
        (void)program.active_card.move(MoveMode::ToNumber, 2);
        EXPECT_EQ(program.active_card.read(), CardStatus::Success);
    }
    void choose(std::string_view object) { presenter.choose(std::string(object)); }

    MemoryFileSystem mem;
    ScriptedPresenter presenter;
    VirtualClock clock{testing::test_moment()};
    Display display{presenter};
    Program program{display, mem, clock, "/d"};
    std::vector<uint8_t> before;
};

struct Screen {
    const char* title;
    void (*run)(Program&);
};
const Screen kScreens[] = {
    {"Item you selected from the list", run_view_listed},
    {"File you selected from the list", run_view_match},
};

TEST(ViewIdea, TypingOnTheCardAndEveryWayOutLeaveTheFileAsItWas) {
    const std::string_view exits[] = {idea_form::kContinue, idea_form::kSave, idea_form::kDelete,
                                      idea_form::kHelp};
    for (const Screen& screen : kScreens) {
        for (const std::string_view out : exits) {
            SCOPED_TRACE(std::string(screen.title) + ", leaving by " + std::string(out));
            ViewFixture f;
            f.choose(idea_form::kTitle);
            f.presenter.text(" and tulips");
            f.choose(out);
            // Nothing more is queued: a print question would have quit.
            EXPECT_NO_THROW(screen.run(f.program));
            EXPECT_EQ(IdeaCard(f.program.ideas).title(), "Roses and tulips") << "the card buffer took it";
            EXPECT_EQ(f.program.print_chosen, OnOff::Off);
            EXPECT_EQ(f.program.active_card.count_and_position().position, 2u) << "the position stays";
            close_active_file(f.program);
            EXPECT_EQ(f.mem.contents(kPath), f.before);
            EXPECT_EQ(f.display.origin_depth(), 0u);
        }
    }
}

TEST(ViewIdea, PrintItSetsWhatEachFindReadsAndTheOtherAnswersChangeNothing) {
    const Choice start = Choice::object("somewhere", "else");
    struct Case {
        const Screen& screen;
        std::function<void(ViewFixture&)> answer;
        OnOff print_chosen, leave_list, search_again;
        Choice choice;  // as left; `start` when the screen's loops left it
    };
    const Choice menu = Choice::object(std::string(found_ideas::kList), std::string(found_ideas::kReturn));
    const auto print_it = [](ViewFixture& f) { f.choose(kPrintIt); };
    const auto dont_print = [](ViewFixture& f) { f.choose(kDontPrint); };
    const auto esc = [](ViewFixture& f) { f.presenter.key(Key::Esc); };
    const Case cases[] = {
        {kScreens[0], print_it, OnOff::On, OnOff::On, OnOff::On,
         Choice::object(std::string(kPrintItList), std::string(kPrintIt))},
        {kScreens[0], dont_print, OnOff::Off, OnOff::Off, OnOff::On,
         Choice::object(std::string(kPrintItList), std::string(kDontPrint))},
        {kScreens[0], esc, OnOff::Off, OnOff::Off, OnOff::On, Choice::nothing()},
        {kScreens[1], print_it, OnOff::On, OnOff::Off, OnOff::Off, menu},
        {kScreens[1], dont_print, OnOff::Off, OnOff::Off, OnOff::On,
         Choice::object(std::string(kPrintItList), std::string(kDontPrint))},
        {kScreens[1], esc, OnOff::Off, OnOff::Off, OnOff::On, Choice::nothing()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.screen.title);
        ViewFixture f;
        f.program.print_select_mode = OnOff::On;
        f.program.search_again = OnOff::On;
        f.program.choice = start;
        f.choose(idea_form::kContinue);
        c.answer(f);
        EXPECT_NO_THROW(c.screen.run(f.program));
        EXPECT_EQ(f.program.print_chosen, c.print_chosen);
        EXPECT_EQ(f.program.leave_list, c.leave_list);
        EXPECT_EQ(f.program.search_again, c.search_again);
        EXPECT_EQ(f.program.choice, c.choice);
        EXPECT_EQ(IdeaCard(f.program.ideas).title(), "Roses") << "the card stays loaded";
    }
}

TEST(ViewIdea, ItemFromTheListShowsNothingWhileAFindServesEditing) {
    ViewFixture f;
    f.program.edit_mode = OnOff::On;
    f.display.fill(kScreenRect, ColourNumber{5});
    EXPECT_NO_THROW(run_view_listed(f.program)) << "it waited for input";
    const FrameBuffer& fb = f.display.frame_buffer();
    const uint8_t ground = fb.at(0, 0);
    EXPECT_NE(ground, entry_of(Colour::Red)) << "the screen is cleared";
    for (int y = 0; y < kScreenRect.y2; y += 7)
        for (int x = 0; x < kScreenRect.x2; x += 7)
            ASSERT_EQ(fb.at(x, y), ground) << x << "," << y;
}

}  // namespace
}  // namespace notionex
