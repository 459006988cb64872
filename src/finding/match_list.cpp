// The match list after a search run that found cards: the user takes a line,
// sees the idea and comes back to the list, until Return to Main Menu. A
// single match is shown once; for editing, the list ends after one choice.
#include "common/found_ideas.h"
#include "finding/find_screens.h"

namespace notionex {
namespace {

ViewEnd view(Program& p, const FindSession& f) {
    const auto& screen = p.found_idea_screens.view_match;
    return screen ? screen(p, f) : ViewEnd::Viewed;
}

// The find is over: the criteria and their snapshot go.
void forget_the_query(Program& p, FindSession& f) {
    f.search_again = OnOff::Off;
    p.ideas.clear_buffer();
    if (CardLayout* snapshot = p.ideas_temp.followed())
        snapshot->clear_buffer();
    p.snapshots.release(p.ideas_temp);
}

}  // namespace

void run_match_list(Program& p, FindSession& f) {
    do {
        run_match_list_screen(p, f);
        if (f.edit_mode == OnOff::Off) {
            const ViewEnd end = f.chosen_item != 0 ? view(p, f) : ViewEnd::Viewed;
            if (end == ViewEnd::PrintIt) {
                // A card accepted for printing ends the match list and the search.
                f.print_chosen = OnOff::On;
                p.choice = Choice::object(std::string(found_ideas::kList), std::string(found_ideas::kReturn));
                f.search_again = OnOff::Off;
            }
            // The file was closed to change it (an idea of the trash put back):
            // the matches no longer name its cards, and the search ends.
            if (end == ViewEnd::FileClosed) {
                f.chosen_item = 0;
                p.choice = Choice::object(std::string(found_ideas::kList), std::string(found_ideas::kReturn));
                f.search_again = OnOff::Off;
            }
            // A card accepted for printing stays loaded for the report.
            if (f.print_chosen != OnOff::On)
                forget_the_query(p, f);
            if (f.match_count <= 1)
                p.choice = Choice::object(std::string(found_ideas::kList), std::string(found_ideas::kReturn));
        }
    } while (!p.choice.is(found_ideas::kList, found_ideas::kReturn));
    p.found_list.clear();
    if (f.edit_mode == OnOff::On && f.chosen_item != 0)
        p.choice = Choice::object(std::string(found_ideas::kList), std::string(found_ideas::kContinue));
}

}  // namespace notionex
