#pragma once

#include <string>

#include "platform/base/file_system.h"

namespace notionex {

// Where the shipped files are: $NOTIONEX_SHARE_DIR if set; else, for an
// installed program, `from_executable` taken from the executable's directory
// (bin/../share/notionex) when it holds the screen files; else the build's
// share directory, `build_from_executable` taken from the executable's
// directory (share), for a program run where it was built. Both are relative,
// so a program holds no path of the machine it was built on. When the system
// does not tell where the executable is, `build_from_executable` as it stands.
std::string shipped_files_directory(FileSystem& fs, const char* from_executable,
                                    const char* build_from_executable);

}  // namespace notionex
