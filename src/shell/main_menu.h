#pragma once

#include <functional>
#include <string>

#include "common/program.h"

namespace notionex {

// Runs the main menu until the exit icon is chosen: each cycle resets the find
// state (reset_for_main_menu), draws the main screen with its clock, runs the screen loop on the main
// menu and dispatches the choice to its flow. Closes the active file on the way out.
void run_main_menu(Program& program);

// Gives the lists of found ideas the view and edit screens they call.
void connect_found_idea_screens(Program& program);

// Runs one flow on the quotation or resource file under its working name:
// renames `stored` to `working` in the data directory, runs `flow` on it and
// renames it back. The working name is the program's own only while the flow
// runs: a symbolic link found there is removed as a name (what it points to is
// never opened), and a folder, FIFO, device or socket stays as it is, never
// removed; a file found there is read by the flow and put back under the
// stored name only when no file has that name. When the rename cannot be made
// (a read-only data directory) the flow reads the stored file where it lies:
// the flows only read.
using ReadingFlow = std::function<void(Program&, const std::string& file)>;
void run_with_renamed(Program& program, const char* stored, const char* working, const ReadingFlow& flow);

}  // namespace notionex
