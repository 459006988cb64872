#include "shell/flows.h"

namespace notionex {

// FIXME: the file manager.
void run_file_manager(Program&) {}

}  // namespace notionex
