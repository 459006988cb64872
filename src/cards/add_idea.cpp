#include "shell/flows.h"

namespace notionex {

// FIXME: the Add screen.
void run_add_idea(Program&) {}

}  // namespace notionex
