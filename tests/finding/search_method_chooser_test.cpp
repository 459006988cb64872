// The search method chooser in-process: its help and Esc show it again, and
// each method runs its find and hands back the card chosen for printing.
#include <gtest/gtest.h>

#include "cards/card_test_support.h"
#include "common/found_ideas.h"
#include "common/idea_form.h"
#include "files/file_test_support.h"
#include "finding/find_flows.h"
#include "finding/find_screens.h"
#include "finding/idea_files.h"
#include "ideas/view_card.h"
#include "ideas/view_idea.h"
#include "platform/testing/memory_file_system.h"

namespace notionex {
namespace {

using testing::IdeaText;

// Card numbers are 1-based positions in this list: Roses is card 2 and Lisbon card 4, the numbers
// the cases expect. Reordering or inserting ideas changes them.
const std::vector<IdeaText> kIdeas = {
    {"Books", "Notes", "June"},   {"Garden", "Roses", "May"},  {"Business plans", "Repair cafe", "June"},
    {"Travel", "Lisbon", "July"}, {"Cooking", "Soup", "June"},
};

// Each case queues its whole script of input and screen checks first, then makes one call to the
// chooser, which works through the queue.
TEST(SearchMethodChooser, EachMethodRunsItsFindAndHandsBackTheCardChosenForPrinting) {
    struct Case {
        const char* what;
        std::vector<std::string> keys;  // "Down", "Esc", "Enter", "text:..." or an object to choose
        // Holds the method used, the card number and whether printing was chosen. Leaving the list
        // without a card still reports FoundVia::List, but with card 0 and Off.
        ChosenIdea expected;
        std::string title;  // in the card buffer afterwards
    };
    const std::string by_title(searcher::kByTitle), from_list(searcher::kFromList), help(searcher::kHelp);
    // The text search types "lisbon" in lower case and expects the title "Lisbon", so the second
    // case also relies on matching that ignores case.
    const Case cases[] = {
        {"Esc and the help show the chooser again; a card from the list",
         {"Esc", help, "Enter", from_list, "Down", "CONTINUE", "Continue", "Print It!"},
         {FoundVia::List, 2, OnOff::On},
         "Roses"},
        {"a card from a text search",
         {by_title, "IDEA_TITLE", "text:lisbon", "Continue", "CONTINUE", "Continue", "Print It!"},
         {FoundVia::Title, 4, OnOff::On},
         "Lisbon"},
        {"the list left without a card",
         {from_list, "Return to Main Menu"},
         {FoundVia::List, 0, OnOff::Off},
         ""},
    };
    // Everything is built anew for each case, so no open file, list or card buffer carries over
    // from the one before.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        MemoryFileSystem mem;
        testing::ScriptedPresenter presenter;
        VirtualClock clock{testing::test_moment()};
        Display display{presenter};
        presenter.attach(&display.frame_buffer());
        Program program{display, mem, clock, "/d"};
        FindLists lists;
        (void)mem.create_directories("/d");
        program.active_file = "IDEAS   .CRD";
        program.found_idea_screens = {run_view_match, run_view_listed, {}};
        testing::write_ideas(mem, "/d/IDEAS.CRD", kIdeas);
        int chooser_shown = 0, help_shown = 0;
        for (const std::string& k : c.keys) {
            // These are the keys that answer the chooser itself, so a check is queued ahead of
            // each. It runs before the key is delivered, while the question should still be on
            // screen.
            if (k == by_title || k == from_list || k == help || k == "Esc") {
                // The question of `Searcher` (window at row 3, column 9; text from row 12, column 6).
                presenter.then([&] {
                    // Adds 1 when the text matches, as the mismatch is then empty. Window and text
                    // offsets add up: row 3 + 12 = 15, column 9 + 6 = 15, and 20 characters end at
                    // column 34.
                    chooser_shown +=
                        testing::text_mismatch(display.frame_buffer(),
                                               testing::cell_text({15, 15, 15, 34}, "Would you prefer to:"))
                            .empty();
                });
            }
            if (k == "Enter") {
                // The help's first line (window at row 5, column 5; text from row 3, column 3).
                presenter.then([&] {
                    help_shown +=
                        testing::text_mismatch(
                            display.frame_buffer(),
                            testing::cell_text({8, 8, 8, 68},
                                               "Whether you wish to EDIT, PRINT or simply VIEW a file, you "))
                            .empty();
                });
            }
            // Anything that is neither a named key nor "text:" (5 characters, cut off here) is
            // taken as the name of an object to choose.
            if (k == "Down")
                presenter.key(Key::Down);
            else if (k == "Esc")
                presenter.key(Key::Esc);
            else if (k == "Enter")
                presenter.key(Key::Enter);
            else if (k.starts_with("text:"))
                presenter.text(k.substr(5));
            else
                presenter.choose(k);
        }
        ChosenIdea chosen;
        EXPECT_NO_THROW(chosen = run_search_method_chooser(program, lists, FindPurpose::PrintSelected));
        EXPECT_EQ(chosen.via, c.expected.via);
        EXPECT_EQ(chosen.card_no, c.expected.card_no);
        EXPECT_EQ(chosen.print_chosen, c.expected.print_chosen);
        // The first case meets the chooser before Esc, before the help and before the list, hence
        // 3; the others answer it once.
        EXPECT_EQ(chooser_shown, c.keys.front() == "Esc" ? 3 : 1);
        EXPECT_EQ(help_shown, c.keys.front() == "Esc" ? 1 : 0);
        if (chosen.chosen()) {
            // The card must also be left in the program's buffer and be the active file's current
            // position, not just be named in the result.
            EXPECT_EQ(IdeaCard(program.ideas).title(), c.title);
            EXPECT_EQ(program.active_card.count_and_position().position, chosen.card_no);
        }
        // Every way out, with or without a card, must leave no display origin behind.
        EXPECT_EQ(display.origin_depth(), 0u);
    }
}

}  // namespace
}  // namespace notionex
