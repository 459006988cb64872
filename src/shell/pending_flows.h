#pragma once

#include "common/program.h"

namespace notionex {

// The flows of the main menu that are not built yet (shell/flows_pending.cpp):
// each does nothing and returns, so the main menu's dispatch and its order
// already work. Each moves to the subsystem folder named here when it is
// built, with a header of its own.

void run_printing_help(Program& program);   // printing/: "?" over the printing column
void run_print_all(Program& program);       // printing/
void run_print_selected(Program& program);  // printing/
void run_print_titles(Program& program);    // printing/

}  // namespace notionex
