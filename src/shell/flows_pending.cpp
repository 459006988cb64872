// The flows that are not built yet (see shell/pending_flows.h).
#include "shell/pending_flows.h"

namespace notionex {

// FIXME: the printing help window.
void run_printing_help(Program&) {}
// FIXME: the three print reports.
void run_print_all(Program&) {}
void run_print_selected(Program&) {}
void run_print_titles(Program&) {}

}  // namespace notionex
