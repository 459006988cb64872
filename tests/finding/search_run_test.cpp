// The search run of the text search, in-process on a memory disk: what it
// lists, in which order, how many it counts, and how it ends when the engine
// fails.
#include <gtest/gtest.h>

#include "cards/idea_card.h"
#include "common/active_file.h"
#include "files/file_test_support.h"
#include "finding/find_screens.h"
#include "finding/found_ideas_list.h"
#include "finding/idea_files.h"
#include "platform/testing/fault_injecting_file_system.h"
#include "platform/testing/memory_file_system.h"

namespace notionex {
namespace {

using testing::IdeaText;
using testing::write_ideas;

constexpr const char* kPath = "/d/IDEAS.CRD";

struct RunFixture {
    RunFixture() {
        presenter.attach(&display.frame_buffer());
        (void)mem.create_directories("/d");
        program.active_file = "IDEAS   .CRD";
    }
    void open() { ASSERT_TRUE(open_active_file(program)); }
    IdeaCard criteria() { return IdeaCard(program.ideas); }
    std::vector<std::string> lines() const {
        std::vector<std::string> out;
        for (int i = 1; i <= lists.found_list.line_count(); ++i)
            out.push_back(lists.found_list.line(i));
        return out;
    }
    std::vector<uint32_t> card_numbers() const {
        std::vector<uint32_t> out;
        for (size_t i = 1; i <= lists.match_list.size(); ++i)
            out.push_back(lists.match_list.at(i));
        return out;
    }

    MemoryFileSystem mem;
    // The program's files go through it, which counts the reads.
    FaultInjectingFileSystem counted{mem};
    testing::ScriptedPresenter presenter;
    VirtualClock clock{DateTime{1992, 3, 14, 6, 9, 0, 0, 0}};
    Display display{presenter};
    Program program{display, counted, clock, "/d"};
    FindLists lists;
    FindSession session{FindPurpose::View, lists};
};

// Cards 1, 3 and 5 are from June, with a card of another month between them, so a wrong number or
// order shows up in the results.
const std::vector<IdeaText> kIdeas = {
    {"Books", "Notes", "June", {"Dezove Dodidu stars"}}, {"Garden", "Roses", "May", {}},
    {"Business plans", "Repair cafe", "June", {}},       {"A category of 24 chars.", "Long", "July", {}},
    {"Cooking", "Soup", "June", {"ye", "yes"}},
};

TEST(SearchRun, ListsEveryMatchInCardOrderOneLinePaddedAfterItsCategory) {
    RunFixture f;
    write_ideas(f.mem, kPath, kIdeas);
    f.open();
    ASSERT_TRUE(f.criteria().set_month_name("jun"));
    run_search(f.program, f.session);

    EXPECT_EQ(f.lines(), (std::vector<std::string>{
                             "Books" + std::string(19, ' ') + "     Notes",
                             "Business plans" + std::string(10, ' ') + "     Repair cafe",
                             "Cooking" + std::string(17, ' ') + "     Soup",
                         }));
    EXPECT_EQ(f.card_numbers(), (std::vector<uint32_t>{1, 3, 5}));
    EXPECT_EQ(f.session.matches_total, 3u);
    EXPECT_EQ(f.session.match_count, 3u);
    EXPECT_EQ(f.session.matches_found, OnOff::On);
    EXPECT_EQ(f.session.card_count, 5u);
    // The criteria stay as typed in the snapshot while the matches pass
    // through the card buffer.
    ASSERT_NE(f.lists.ideas_temp.followed(), nullptr);
    EXPECT_EQ(IdeaCard(*f.lists.ideas_temp.followed()).month_name(), "jun");
}

// A category of 24 characters gets no padding. One of 25 is not cut, so its title starts one
// column further right. The gap is 5 for a match line and 7 for a line of the whole list.
TEST(SearchRun, LinesPadShortCategoriesOnlyAndEndAtTheFieldsFirstLine) {
    struct Case {
        IdeaText idea;
        int gap;
        std::string line;
    };
    const Case cases[] = {
        {{"Books", "Notes"}, kMatchLineGap, "Books" + std::string(19 + 5, ' ') + "Notes"},
        {{"Books", "Notes"}, kAllLineGap, "Books" + std::string(19 + 7, ' ') + "Notes"},
        {{"Exactly twenty-four char", "T"}, kMatchLineGap, "Exactly twenty-four char     T"},
        {{"Twenty-five characters!!!", "T"}, kMatchLineGap, "Twenty-five characters!!!     T"},
        {{"", "No category"}, kAllLineGap, std::string(24 + 7, ' ') + "No category"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.idea.category);
        // A new layout for each case keeps fields of the case before out of the line.
        CardLayout layout = CardLayout::ideas();
        IdeaCard card(layout);
        ASSERT_TRUE(card.set_category(c.idea.category));
        ASSERT_TRUE(card.set_title(c.idea.title));
        EXPECT_EQ(found_line(card, c.gap), c.line);
        EXPECT_EQ(card.category(), c.idea.category) << "the card itself is not padded";
    }
}

TEST(SearchRun, NoMatchOrNoCriteriaListsNothing) {
    struct Case {
        const char* what;
        std::vector<IdeaText> ideas;
        std::string title;  // the criterion typed
    };
    // An empty criterion is expected to match no card, not every card.
    const Case cases[] = {
        {"an empty file", {}, "Notes"},
        {"no card matches", kIdeas, "nothing like it"},
        {"nothing typed", kIdeas, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RunFixture f;
        write_ideas(f.mem, kPath, c.ideas);
        f.open();
        ASSERT_TRUE(f.criteria().set_title(c.title));
        run_search(f.program, f.session);
        EXPECT_EQ(f.lines(), std::vector<std::string>{});
        EXPECT_EQ(f.session.match_count, 0u);
        EXPECT_EQ(f.session.matches_found, OnOff::Off);
    }
}

// Not enough memory for the engine's buffers (status 3), or any other
// failure, ends the run like the end of the file: what was found stays.
TEST(SearchRun, AFailingEngineEndsTheRunKeepingWhatWasFound) {
    for (const SearchStatus failure : {SearchStatus::NoMemory, SearchStatus::Failed, SearchStatus::NotOpen}) {
        for (const int found_before : {0, 2}) {
            SCOPED_TRACE(std::to_string(static_cast<int>(failure)) + " after " +
                         std::to_string(found_before));
            RunFixture f;
            write_ideas(f.mem, kPath, kIdeas);
            f.open();
            int calls = 0;
            auto engine = [&](MatchWalk& walk, uint32_t* card) {
                if (calls++ < found_before)
                    return walk.next(card);
                return failure;
            };
            ASSERT_TRUE(f.criteria().set_month_name("June"));
            run_search(f.program, f.session, engine);
            EXPECT_EQ(calls, found_before + 1) << "the run asked again after the failure";
            EXPECT_EQ(f.session.search_status, failure);
            EXPECT_EQ(f.lists.found_list.line_count(), found_before);
            EXPECT_EQ(f.session.match_count, static_cast<uint32_t>(found_before));
            EXPECT_EQ(f.session.matches_found, found_before > 0 ? OnOff::On : OnOff::Off);
        }
    }
}

// The found list takes 300 lines and the match list 500 card numbers; the
// count goes on to the true number of matches.
TEST(SearchRun, MoreMatchesThanLinesAreAllCounted) {
    RunFixture f;
    write_ideas(f.mem, kPath, 620, [](uint32_t i, IdeaCard& card) {
        EXPECT_TRUE(card.set_category("Cat"));
        EXPECT_TRUE(card.set_title((i % 2 == 0 ? "even " : "odd ") + std::to_string(i + 1)));
    });
    f.open();
    ASSERT_TRUE(f.criteria().set_title("EVEN"));
    run_search(f.program, f.session);
    EXPECT_EQ(f.session.matches_total, 310u);
    EXPECT_EQ(f.lists.found_list.line_count(), 300);
    EXPECT_EQ(f.lists.found_list.line(300), "Cat" + std::string(21 + 5, ' ') + "even 599");
    EXPECT_EQ(f.session.match_count, 310u);
    EXPECT_EQ(f.lists.match_list.at(310), 619u);
    EXPECT_EQ(left_out_note(300, 310, "matches"), "Only 300 of 310 matches listed.");
    EXPECT_EQ(left_out_note(300, 300, "matches"), "");
}

// A run where nearly every card matches reads each card once: a read a run
// of neighbouring records (72 of them), not a search and a read of the card a
// match. Each line is the card it names.
TEST(SearchRun, ADenseFileIsReadOnceWhateverTheMatches) {
    RunFixture f;
    constexpr uint32_t kCards = 1000;
    write_ideas(f.mem, kPath, kCards, [](uint32_t i, IdeaCard& card) {
        EXPECT_TRUE(card.set_category("Cat " + std::to_string(i + 1)));
        EXPECT_TRUE(card.set_title(i % 50 == 7 ? "other" : "idea " + std::to_string(i + 1)));
    });
    f.open();
    ASSERT_TRUE(f.criteria().set_title("IDEA"));
    const uint64_t reads = f.counted.calls(FsOp::Read);
    run_search(f.program, f.session);
    EXPECT_LE(f.counted.calls(FsOp::Read) - reads, (kCards + 71) / 72);
    EXPECT_EQ(f.session.matches_total, kCards - kCards / 50);
    ASSERT_EQ(f.lists.found_list.line_count(), 300);
    EXPECT_EQ(f.lists.match_list.at(8), 9u);
    EXPECT_EQ(f.lists.found_list.line(8), "Cat 9" + std::string(19 + 5, ' ') + "idea 9");
    EXPECT_EQ(f.lists.match_list.at(500), 511u);
    // The buffer holds the last card found, as a read of it would.
    EXPECT_EQ(IdeaCard(f.program.ideas).title(), "idea 1000");
}

// Card numbers past 32,767 name the right card.
TEST(SearchRun, CardNumbersOfABigFileAreKeptWhole) {
    RunFixture f;
    constexpr uint32_t kCards = 32770;
    write_ideas(f.mem, kPath, kCards, [](uint32_t i, IdeaCard& card) {
        EXPECT_TRUE(card.set_category("Cat"));
        EXPECT_TRUE(card.set_title(i + 1 >= 32768 ? "needle " + std::to_string(i + 1) : "hay"));
    });
    f.open();
    ASSERT_TRUE(f.criteria().set_title("needle"));
    run_search(f.program, f.session);
    EXPECT_EQ(f.card_numbers(), (std::vector<uint32_t>{32768, 32769, 32770}));
    EXPECT_EQ(f.session.card_count, kCards);
    // The card a line names is the one that was listed.
    ASSERT_EQ(f.program.active_card.move(MoveMode::ToNumber, f.lists.match_list.at(2)), 32769u);
    ASSERT_EQ(f.program.active_card.read(), CardStatus::Success);
    EXPECT_EQ(IdeaCard(f.program.ideas).title(), "needle 32769");
}

}  // namespace
}  // namespace notionex
