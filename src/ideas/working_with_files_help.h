#pragma once

#include "common/message_panel.h"
#include "common/program.h"

namespace notionex {

// " WORKing with idea files ": how Add New and Edit are used, until Continue
// or Esc.
void run_working_with_files_help(Program& program);
extern const MessagePanel kWorkingWithFilesHelp;

}  // namespace notionex
