#pragma once

#include "shell/program.h"

namespace notionex {

// The flows the main menu dispatches to. Each takes the shared program state,
// runs its screens to their end and returns.

void run_help_pages(Program& program);               // Help icon
void run_working_with_files_help(Program& program);  // "?" over the idea column
void run_viewing_files_help(Program& program);       // "?" over the viewing column
void run_view_only_reminder(Program& program);       // before View List and Find Text
void run_add_idea(Program& program);                 // Add New
void run_search_method_chooser(Program& program);    // Edit and Print Selected
void run_edit_chosen_idea(Program& program);         // after a find for Edit
void run_printing_help(Program& program);            // "?" over the printing column
void run_print_all(Program& program);
void run_print_selected(Program& program);
void run_print_titles(Program& program);
void run_list_of_all_ideas(Program& program);  // View List
void run_text_search(Program& program);        // Find Text
void run_quote_of_the_day(Program& program);   // expects QUOTER.CRD in the data directory
void run_resource_browser(Program& program);   // expects RESOURCE.CRD in the data directory
void run_file_manager(Program& program);       // File Mgr
void show_no_file_warning(Program& program);   // an operation on ideas without an active file

// The main menu's reset before every cycle: clears the idea forms and the find
// state, and closes the active idea file.
void reset_find_state(Program& program);
// Closes the active idea file if it is open (closing a closed file is harmless).
void close_active_file(Program& program);

}  // namespace notionex
