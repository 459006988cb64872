// The match list after a search run that found cards: the user takes a line,
// sees the idea and comes back to the list, until Return to Main Menu. A
// single match is shown once; for editing, the list ends after one choice.
#include "common/found_ideas.h"
#include "finding/find_screens.h"

namespace notionex {
namespace {

// The find is over: the criteria and their snapshot go.
void forget_the_query(Program& p, FindSession& f) {
    f.search_again = OnOff::Off;
    p.ideas.clear_buffer();
    if (CardLayout* snapshot = f.lists.ideas_temp.followed())
        snapshot->clear_buffer();
    f.lists.snapshots.release(f.lists.ideas_temp);
}

}  // namespace

SearchEnd run_match_list(Program& p, FindSession& f) {
    // The list comes back on what was chosen on it, or, after a view, with
    // its focus started over.
    Choice focus;
    for (bool ends = false; !ends;) {
        const Choice chosen = run_match_list_screen(p, f, focus);
        ends = chosen.is(found_ideas::kList, found_ideas::kReturn);
        focus = chosen;
        if (f.edit_mode == OnOff::On)
            continue;
        ViewEnd end = ViewEnd::Viewed;
        if (f.chosen_item != 0) {
            end = p.found_idea_screens.show_match(p, f);
            focus = Choice::nothing();
        }
        // A card accepted for printing ends the match list and the search.
        if (end == ViewEnd::PrintIt) {
            f.print_chosen = OnOff::On;
            ends = true;
            f.search_again = OnOff::Off;
        }
        // The file was closed to change it (an idea of the trash put back):
        // the matches no longer name its cards, and the search ends.
        if (end == ViewEnd::FileClosed) {
            f.chosen_item = 0;
            ends = true;
            f.search_again = OnOff::Off;
        }
        // A card accepted for printing stays loaded for the report.
        if (f.print_chosen != OnOff::On)
            forget_the_query(p, f);
        if (f.match_count <= 1)
            ends = true;
    }
    f.lists.found_list.clear();
    return f.edit_mode == OnOff::On && f.chosen_item != 0 ? SearchEnd::TakenForEditing : SearchEnd::Ended;
}

}  // namespace notionex
