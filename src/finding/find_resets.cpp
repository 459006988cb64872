// The two resets that clear what a find left behind.
#include "common/active_file.h"
#include "finding/find_flows.h"

namespace notionex {

void reset_for_chooser(Program& p, FindLists& lists) {
    lists.found_list.clear();
    p.ideas.clear_buffer();
    // The snapshot's card buffer, or the placeholder's own when none is attached.
    if (CardLayout* snapshot = lists.ideas_temp.followed())
        snapshot->clear_buffer();
    else
        lists.ideas_temp.clear_buffer();
    close_active_file(p);
}

void reset_for_main_menu(Program& p, FindLists& lists) {
    reset_for_chooser(p, lists);
    lists.snapshots.release(lists.ideas_temp);
}

}  // namespace notionex
