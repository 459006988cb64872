#pragma once

#include "common/program.h"

namespace notionex {

// The Add screen (Add New): the idea card in a window over the main screen, saved
// to the end of the active file one idea after another until the user chooses
// Continue. Needs an active file; closes it again before it returns.
void run_add_idea(Program& program);

}  // namespace notionex
