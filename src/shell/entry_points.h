#pragma once

// What the two entry points (notionex_main.cpp, headless_main.cpp) share: where
// the shipped files are, the FILE named at start and the start-up problems
// told on standard error.

#include <string>
#include <string_view>
#include <vector>

#include "platform/base/file_system.h"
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

// The program's own folders and its settings: the settings folder
// ($XDG_CONFIG_HOME/notionex) with the settings it holds, and the drafts
// folder ($XDG_STATE_HOME/notionex; the data directory when there is no home
// for it). A settings file that cannot be read is told on standard error and
// the defaults are used.
void take_own_folders(FileSystem& fs, std::string_view program, StartOptions* options);

// Whether the start begins with the idea file last made active in the file
// manager (the settings' last-file): Yes, unless --no-last or a FILE named
// at start says otherwise.
enum class LastFile : uint8_t { Yes, No };

// With LastFile::Yes and no file named at start, the last active file is the
// active file again when it is still there and opens as an idea file; one
// that is gone or refused is told on standard error ("PROGRAM: the last
// active file FILE: reason; starting with no active file") and the program
// starts with none.
void take_last_file(FileSystem& fs, LastFile last, std::string_view program, StartOptions* options);

// `notionex --set NAME=VALUE ...`: sets each user setting in the settings
// file (made when it is missing) and says what each is now on standard output
// ("NAME=VALUE"). Returns the exit status: 0, 2 for a name or value that is
// not a setting's (nothing is changed then; the reason on standard error), 1
// when the file cannot be written.
int set_settings(FileSystem& fs, const std::vector<std::string>& name_values, std::string_view program);

}  // namespace notionex
