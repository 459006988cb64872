#pragma once

#include <string>
#include <string_view>

#include "common/program.h"

namespace notionex {

// Where the program's two trashes lie in the data directory: TRASH.CRD, which
// keeps the ideas deleted from every file (cards/trash.h), and the folder
// TRASH, which keeps the idea files deleted as a whole (cards/file_trash.h).

// True when the host file `host` is the data directory's trash (TRASH.CRD),
// compared as the files they are.
bool is_the_trash(Program& program, const std::string& host);

// True when the typed name `name` (as the file manager's name field holds
// it) names the trash.
bool names_the_trash(Program& program, std::string_view name);

// The data directory's trash folder.
std::string file_trash_of(const Program& program);

// True when the host file `host` lies in the data directory's trash folder.
bool is_in_the_file_trash(Program& program, const std::string& host);

}  // namespace notionex
