#pragma once

// What the two entry points (notionex_main.cpp, headless_main.cpp) share: where
// the shipped files are, the FILE named at start and the start-up problems
// told on standard error.

#include <string>
#include <string_view>

#include "platform/file_system.h"
#include "shell/share_dir.h"
#include "shell/startup.h"

// The build sets these for each program; these are the fallbacks of a build
// that does not.
#ifndef NOTIONEX_BUILD_SHARE_FROM_BIN
#define NOTIONEX_BUILD_SHARE_FROM_BIN "share"
#endif
#ifndef NOTIONEX_SHARE_FROM_BIN
#define NOTIONEX_SHARE_FROM_BIN "../share/notionex"
#endif
#ifndef NOTIONEX_VERSION
#define NOTIONEX_VERSION "unknown"
#endif

namespace notionex {

// The shipped files of this program (shipped_files_directory with the build's
// two places).
inline std::string this_programs_shipped_files(FileSystem& fs) {
    return shipped_files_directory(fs, NOTIONEX_SHARE_FROM_BIN, NOTIONEX_BUILD_SHARE_FROM_BIN);
}

// The FILE named at start: accepted, it is the active file; refused, the reason
// goes to standard error ("PROGRAM: FILE: reason; starting with no active file")
// and the refusal is kept for its panel.
void take_start_file(FileSystem& fs, const std::string& file, std::string_view program,
                     StartOptions* options);

// Each problem start-up met goes to standard error as "PROGRAM: problem".
void tell_start_problems(const StartOptions& options, std::string_view program);

}  // namespace notionex
