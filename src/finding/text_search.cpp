// The text search: criteria typed into the idea card, one run over the whole
// active file, then the match list, or the no-match window that offers
// another search.
#include "common/active_file.h"
#include "finding/find_flows.h"
#include "finding/find_screens.h"

namespace notionex {

SearchEnd run_text_search(Program& p, FindSession& f) {
    f.found_via = FoundVia::Title;
    p.display.clear_screen();
    p.display.flush();
    // A file that cannot hold ideas is named with the reason, instead of
    // being searched as if it were empty.
    if (!open_active_file(p, f.edit_mode == OnOff::On ? FileUse::Change : FileUse::Read))
        return SearchEnd::Ended;
    p.ideas.clear_buffer();
    f.lists.found_list.clear();
    f.search_again = OnOff::On;
    SearchEnd end = SearchEnd::Ended;
    while (f.search_again == OnOff::On) {
        run_query_screen(p);
        run_search(p, f);
        if (f.matches_found == OnOff::On)
            end = run_match_list(p, f);
        else
            run_no_match_panel(p, f);
        f.lists.found_list.clear();
    }
    return end;
}

void run_text_search(Program& p, FindLists& lists) {
    FindSession f(FindPurpose::View, lists);
    (void)run_text_search(p, f);
}

}  // namespace notionex
