#pragma once

#include <cstdint>

#include "common/program.h"

namespace notionex {

// How the file manager ended.
enum class FileManagerEnd : uint8_t {
    Finished,      // the user chose "Finished"
    FileSelected,  // SELECT made a picked file the active file
};

// The file manager (File Mgr): the menu from which the user creates, selects,
// renames and deletes idea files, until "Finished" or a successful SELECT. The
// active file name may have changed; no idea file is left open.
FileManagerEnd run_file_manager(Program& program);

// The warning shown instead of an operation on ideas when no file is active.
void show_no_file_warning(Program& program);

}  // namespace notionex
