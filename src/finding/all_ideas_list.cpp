// The list of all ideas: every card of the active file as a line, in card
// order. For viewing, the list comes back after every viewed idea until
// Return to Main Menu; for editing, each pass ends after one edit and the
// answer yes to "More Edits?" rebuilds the list from the file.
#include "cards/idea_card.h"
#include "common/active_file.h"
#include "common/common_lists.h"
#include "common/found_ideas.h"
#include "finding/find_flows.h"
#include "finding/find_screens.h"
#include "finding/found_ideas_list.h"

namespace notionex {
namespace {

// Fills the list from the file: a line for each card it has room for (the
// cards past the last line are not read; the count says how many there are).
void build_list(Program& p, FindSession& f) {
    f.card_count = p.active_card.count_and_position().count;
    f.card_no = p.active_card.move(MoveMode::First);
    const auto room = static_cast<uint32_t>(f.lists.found_list.capacity());
    while (f.card_no >= 1 && f.card_no <= f.card_count && f.all_list_line <= room) {
        (void)p.active_card.read();
        f.lists.found_list.assign_line(static_cast<int>(f.all_list_line),
                                       found_line(IdeaCard(p.ideas), kAllLineGap));
        ++f.all_list_line;
        f.card_no = p.active_card.move(MoveMode::Next);
    }
}

}  // namespace

void run_list_of_all_ideas(Program& p, FindSession& f) {
    f.found_via = FoundVia::List;
    p.display.clear_screen();
    p.display.flush();
    for (bool build_again = true; build_again;) {
        build_again = false;
        f.lists.found_list.clear();
        f.leave_list = OnOff::Off;
        f.all_list_line = 1;
        f.card_no = 0;
        // The edit screen closes the file after an edit; every pass opens it.
        if (!open_active_file(p, f.edit_mode == OnOff::On ? FileUse::Change : FileUse::Read))
            return;
        build_list(p, f);

        while (f.leave_list == OnOff::Off) {
            const bool returned = run_all_ideas_screen(p, f).is(found_ideas::kList, found_ideas::kReturn);
            if (returned || (f.edit_mode == OnOff::Off && f.chosen_item == 0)) {
                f.leave_list = OnOff::On;
            } else if (f.edit_mode == OnOff::On) {
                // YES to "More Edits?" builds the list again; any other end
                // leaves the find.
                f.leave_list = OnOff::On;
                if (p.found_idea_screens.edit_chosen(p, f) == EditEnd::MoreEdits)
                    build_again = true;
                else
                    f.chosen_item = 0;
            } else {
                const ViewEnd end = p.found_idea_screens.show_listed(p, f);
                // A card accepted for printing ends the list after it.
                if (end == ViewEnd::PrintIt) {
                    f.print_chosen = OnOff::On;
                    f.leave_list = OnOff::On;
                }
                // The file was closed to change it (an idea of the trash put
                // back): the list is built again from it.
                if (end == ViewEnd::FileClosed) {
                    f.leave_list = OnOff::On;
                    f.chosen_item = 0;
                    build_again = true;
                }
            }
        }
    }
}

void run_list_of_all_ideas(Program& p, FindLists& lists) {
    FindSession f(FindPurpose::View, lists);
    run_list_of_all_ideas(p, f);
}

}  // namespace notionex
