#pragma once

#include "common/program.h"

namespace notionex {

// Runs the main menu until the exit icon is chosen: each cycle resets the find
// state, draws the main screen with its clock, runs the screen loop on the main
// menu and dispatches the choice to its flow. Closes the active file on the way out.
void run_main_menu(Program& program);

// The main menu's reset before every cycle: clears the idea forms and the find
// state, and closes the active idea file.
void reset_find_state(Program& program);

// Runs one flow that needs the quotation or resource file under its working name:
// renames `stored` to `working` in the data directory, runs the flow and renames
// it back. When the first rename fails the flow finds whatever is there; then the
// file under the working name goes back to `stored` only when nothing has that
// name, and a file the flow made itself (an empty card file) beside a stored file
// is removed: the stored file is never replaced.
void run_with_renamed(Program& program, const char* stored, const char* working, void (*flow)(Program&));

}  // namespace notionex
