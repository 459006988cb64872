#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "cards/repair_outlook.h"
#include "common/active_file.h"
#include "common/message_panel.h"
#include "platform/base/file_system.h"

namespace notionex {

// Why a file named on the command line was or was not taken as the active file.
enum class StartFileStatus : uint8_t {
    Accepted,
    Missing,      // no such file
    Folder,       // the name is a folder's
    Unreadable,   // the file cannot be opened for reading
    NotIdeaFile,  // not a card file, one of another kind, damaged or protected; a device or a pipe
};

struct StartFile {
    StartFileStatus status = StartFileStatus::Missing;
    // Accepted: the active file name for it, as the file dialog gives a taken
    // file (shown_file_path: its path in DOS text, from "~" inside the home
    // directory, the name filled up with blanks to 12 characters), and the host
    // file it is (its absolute path exactly).
    std::string active_name;
    std::string host_path;
    // Not accepted: why, as a sentence for the user.
    std::string reason;
    // A damaged idea file that `crdtool repair` can make whole: what is wrong
    // and what repair would do (empty otherwise).
    RepairOutlookText repair;
};

// Checks that `path` (absolute, or relative to the current directory) names an
// idea file the program can work on. The file is only read, never changed: a
// file left open by a crash is accepted as it is and recovered when a screen
// opens it.
StartFile check_start_file(FileSystem& fs, const std::string& path);

// The panel that tells, once the program has started, that `file` named at start
// was refused, why, and that the program starts with no active file; for a
// damaged file that repair can make whole (`repair` not empty), what is wrong
// and what repair would do. The texts are kept in `texts`.
MessagePanel start_file_refused_panel(std::string_view file, StartFileStatus status, CannotOpenTexts& texts,
                                      const RepairOutlookText& repair = {});

}  // namespace notionex
