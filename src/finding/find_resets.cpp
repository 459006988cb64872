// The two resets that clear what a find left behind.
#include "common/active_file.h"
#include "finding/find_flows.h"

namespace notionex {

void reset_for_chooser(Program& p) {
    p.found_list.clear();
    p.ideas.clear_buffer();
    // The snapshot's card buffer, or the placeholder's own when none is attached.
    if (CardLayout* snapshot = p.ideas_temp.followed())
        snapshot->clear_buffer();
    else
        p.ideas_temp.clear_buffer();
    close_active_file(p);
}

void reset_for_main_menu(Program& p) {
    reset_for_chooser(p);
    p.snapshots.release(p.ideas_temp);
}

}  // namespace notionex
