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

ViewEnd view(Program& p, const FindSession& f) {
    const auto& screen = p.found_idea_screens.view_listed;
    return screen ? screen(p, f) : ViewEnd::Viewed;
}

EditEnd edit(Program& p, const FindSession& f) {
    const auto& screen = p.found_idea_screens.edit;
    return screen ? screen(p, f) : EditEnd::Done;
}

// YES of the `y/n` question, as the edit screen's "More Edits?" leaves it.
Choice yes() {
    const ObjectList yes_no = make_yes_no_list();
    return Choice::object(yes_no.name, yes_no.objects.front().name);
}

// Fills the list from the file: a line for each card it has room for (the
// cards past the last line are not read; the count says how many there are).
void build_list(Program& p, FindSession& f) {
    f.card_count = p.active_card.count_and_position().count;
    f.card_no = p.active_card.move(MoveMode::First);
    const auto room = static_cast<uint32_t>(p.found_list.capacity());
    while (f.card_no >= 1 && f.card_no <= f.card_count && f.all_list_line <= room) {
        (void)p.active_card.read();
        p.found_list.assign_line(static_cast<int>(f.all_list_line),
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
    p.choice = yes();
    while (p.choice == yes()) {
        p.found_list.clear();
        f.leave_list = OnOff::Off;
        f.all_list_line = 1;
        f.card_no = 0;
        // The edit screen closes the file after an edit; every pass opens it.
        if (!open_active_file(p, f.edit_mode == OnOff::On ? FileUse::Change : FileUse::Read))
            return;
        build_list(p, f);

        while (!p.choice.is(found_ideas::kList, found_ideas::kReturn) && f.leave_list == OnOff::Off) {
            run_all_ideas_screen(p, f);
            const bool returned = p.choice.is(found_ideas::kList, found_ideas::kReturn);
            if (f.edit_mode == OnOff::On && !returned)
                // YES to "More Edits?" builds the list again; any other end
                // leaves the find.
                p.choice =
                    edit(p, f) == EditEnd::MoreEdits
                        ? yes()
                        : Choice::object(std::string(found_ideas::kList), std::string(found_ideas::kReturn));
            if (f.chosen_item != 0 && f.edit_mode == OnOff::Off) {
                const ViewEnd end = view(p, f);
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
                    p.choice = yes();
                }
            } else {
                f.leave_list = OnOff::On;
            }
            if (p.choice.is(found_ideas::kList, found_ideas::kReturn))
                f.chosen_item = 0;
        }
    }
}

void run_list_of_all_ideas(Program& p) {
    FindSession f(FindPurpose::View);
    run_list_of_all_ideas(p, f);
}

}  // namespace notionex
