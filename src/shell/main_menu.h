#pragma once

#include "common/program.h"

namespace notionex {

// Runs the main menu until the exit icon is chosen: each cycle resets the find
// state (reset_for_main_menu), draws the main screen with its clock, runs the screen loop on the main
// menu and dispatches the choice to its flow. Closes the active file on the way out.
void run_main_menu(Program& program);

// Gives the lists of found ideas the view and edit screens they call.
void connect_found_idea_screens(Program& program);

// Runs one flow that needs the quotation or resource file under its working name:
// renames `stored` to `working` in the data directory, runs the flow and renames
// it back. When the first rename fails the flow finds whatever is there; then the
// file under the working name goes back to `stored` only when nothing has that
// name, and a file the flow made itself (an empty card file) beside a stored file
// is removed: the stored file is never replaced.
void run_with_renamed(Program& program, const char* stored, const char* working, void (*flow)(Program&));

}  // namespace notionex
