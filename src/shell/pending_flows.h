#pragma once

#include "common/program.h"

namespace notionex {

// The flows of the main menu that are not built yet (shell/flows_pending.cpp):
// each does nothing and returns, so the main menu's dispatch and its order
// already work. Each moves to the subsystem folder named here when it is
// built, with a header of its own.

void run_working_with_files_help(Program& program);  // ideas/: "?" over the idea column
void run_viewing_files_help(Program& program);       // finding/: "?" over the viewing column
void run_view_only_reminder(Program& program);       // finding/: before View List and Find Text
void run_search_method_chooser(Program& program);    // finding/: Edit and Print Selected
void run_edit_chosen_idea(Program& program);         // ideas/: after a find for Edit
void run_view_match(Program& program);               // ideas/: a line taken from the match list
void run_view_listed(Program& program);              // ideas/: a line taken from the list of all ideas

}  // namespace notionex
