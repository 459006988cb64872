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
#include "platform/testing/memory_file_system.h"

namespace notionex {
namespace {

using testing::IdeaText;
using testing::ScriptedPresenter;

// The same file that the fixture names through the folder "/d" and the space-padded active_file;
// the two must stay in step, or the snapshot would be of a file the screens never open.
constexpr const char* kPath = "/d/IDEAS.CRD";

// Each run gets a new fixture, so neither queued input nor a typed-on card buffer carries over to
// the next case.
struct ViewFixture {
    ViewFixture() {
        // Done in the body because the presenter is constructed before the display whose frame
        // buffer it needs.
        presenter.attach(&display.frame_buffer());
        (void)mem.create_directories("/d");
        // The name part is padded with spaces to eight characters: "IDEAS" and three spaces.
        program.active_file = "IDEAS   .CRD";
        testing::write_ideas(mem, kPath, std::vector<IdeaText>{{"Books", "Notes"}, {"Garden", "Roses"}});
        // Taken before the file is opened, so the later comparison also covers whatever opening
        // and closing do to it.
        before = mem.contents(kPath);
        // The card the list flow left: card 2, read into the card buffer.
        EXPECT_TRUE(open_active_file(program));
        (void)program.active_card.move(MoveMode::ToNumber, 2);
        EXPECT_EQ(program.active_card.read(), CardStatus::Success);
    }
    void choose(std::string_view object) { presenter.choose(std::string(object)); }

    // Members are built in this order: display takes presenter, and program takes display, mem and
    // clock, so program has to come after all of them.
    MemoryFileSystem mem;
    ScriptedPresenter presenter;
    VirtualClock clock{testing::test_moment()};
    Display display{presenter};
    Program program{display, mem, clock, "/d"};
    FindLists lists;
    std::vector<uint8_t> before;
};

struct Screen {
    const char* title;
    ViewEnd (*run)(Program&, const FindSession&);
};
const Screen kScreens[] = {
    {"Item you selected from the list", run_view_listed},
    {"File you selected from the list", run_view_match},
};

TEST(ViewIdea, TypingOnTheCardAndEveryWayOutLeaveTheFileAsItWas) {
    // Save and Delete are among the exits on purpose: on these screens they too must end as Viewed
    // and write nothing.
    const std::string_view exits[] = {idea_form::kContinue, idea_form::kSave, idea_form::kDelete,
                                      idea_form::kHelp};
    for (const Screen& screen : kScreens) {
        for (const std::string_view out : exits) {
            SCOPED_TRACE(std::string(screen.title) + ", leaving by " + std::string(out));
            ViewFixture f;
            // All input is queued before the screen runs. The text goes in after the existing
            // title, so "Roses" becomes "Roses and tulips".
            f.choose(idea_form::kTitle);
            f.presenter.text(" and tulips");
            f.choose(out);
            // Nothing more is queued: a print question would have quit.
            ViewEnd end = ViewEnd::PrintIt;
            EXPECT_NO_THROW(end = screen.run(f.program, FindSession(FindPurpose::View, f.lists)));
            EXPECT_EQ(IdeaCard(f.program.ideas).title(), "Roses and tulips") << "the card buffer took it";
            EXPECT_EQ(end, ViewEnd::Viewed);
            EXPECT_EQ(f.program.active_card.count_and_position().position, 2u) << "the position stays";
            // Closing comes before the comparison, so a write made as late as the close would show
            // up too.
            close_active_file(f.program);
            EXPECT_EQ(f.mem.contents(kPath), f.before);
            // Zero means that the screen has undone every origin it set on the display.
            EXPECT_EQ(f.display.origin_depth(), 0u);
        }
    }
}

// For Print Selected each screen asks `printit` and reports "Print It!"; the
// list that showed it decides what follows.
TEST(ViewIdea, PrintItIsReportedForPrintSelected) {
    struct Case {
        std::function<void(ViewFixture&)> answer;
        ViewEnd end;
    };
    const auto print_it = [](ViewFixture& f) { f.choose(kPrintIt); };
    const auto dont_print = [](ViewFixture& f) { f.choose(kDontPrint); };
    const auto esc = [](ViewFixture& f) { f.presenter.key(Key::Esc); };
    const Case cases[] = {
        {print_it, ViewEnd::PrintIt},
        {dont_print, ViewEnd::Viewed},
        {esc, ViewEnd::Viewed},
    };
    for (const Screen& screen : kScreens)
        for (const Case& c : cases) {
            SCOPED_TRACE(screen.title);
            ViewFixture f;
            // Continue leaves the card; the answer queued after it is then used up by the print
            // question.
            f.choose(idea_form::kContinue);
            c.answer(f);
            // A run that throws leaves this at Viewed, so in the two Viewed cases it is the
            // no-throw check that catches it.
            ViewEnd end = ViewEnd::Viewed;
            EXPECT_NO_THROW(end = screen.run(f.program, FindSession(FindPurpose::PrintSelected, f.lists)));
            EXPECT_EQ(end, c.end);
            EXPECT_EQ(IdeaCard(f.program.ideas).title(), "Roses") << "the card stays loaded";
        }
}

TEST(ViewIdea, ItemFromTheListShowsNothingWhileAFindServesEditing) {
    ViewFixture f;
    // The screen is already one even colour before the run, so the sampling below shows only that
    // nothing was drawn; the clearing is shown by the comparison with red.
    f.display.fill(kScreenRect, ColourNumber{5});
    // No input is queued, so a screen that waited for a key would throw here.
    EXPECT_NO_THROW((void)run_view_listed(f.program, FindSession(FindPurpose::Edit, f.lists)))
        << "it waited for input";
    const FrameBuffer& fb = f.display.frame_buffer();
    const uint8_t ground = fb.at(0, 0);
    EXPECT_NE(ground, entry_of(Colour::Red)) << "the screen is cleared";
    // Samples every seventh pixel both ways (0, 7, 14 and so on) against the corner; ASSERT stops
    // at the first difference instead of reporting each pixel of a drawn box.
    for (int y = 0; y < kScreenRect.y2; y += 7)
        for (int x = 0; x < kScreenRect.x2; x += 7)
            ASSERT_EQ(fb.at(x, y), ground) << x << "," << y;
}

}  // namespace
}  // namespace notionex
