// The flows that are not built yet (see shell/pending_flows.h).
#include "shell/pending_flows.h"

namespace notionex {

// FIXME: the " WORKing with idea files " window.
void run_working_with_files_help(Program&) {}
// FIXME: the " VIEWing idea files " window.
void run_viewing_files_help(Program&) {}
// FIXME: the view-only reminder.
void run_view_only_reminder(Program&) {}
// FIXME: the search method chooser.
void run_search_method_chooser(Program&) {}
// FIXME: editing the chosen idea.
void run_edit_chosen_idea(Program&) {}
// FIXME: the view screens " File you selected from the list " and " Item you
// selected from the list " on the card in the `IDEAS` card buffer; until they
// exist, taking a line views nothing and the list comes back.
void run_view_match(Program&) {}
void run_view_listed(Program&) {}

}  // namespace notionex
