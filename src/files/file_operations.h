#pragma once

#include <array>
#include <string>
#include <string_view>

#include "common/message_panel.h"
#include "common/program.h"
#include "platform/file_system.h"

namespace notionex {

// The small file operations of the file manager. Names are given as the screens
// hold them (filler blanks included, relative to the data directory); each is
// mapped to its host file name first.

// True when a file of that name exists, in any letter case. A folder of that
// name counts too: no file can be made or renamed to it either.
bool name_taken(Program& program, std::string_view name);

// Renames the host file `from_host` (a picked file, its host path) to the name
// `to`, never over another file; the change is made durable. A file that
// another program has open (NOTIONEX on another screen, crdtool) is refused
// with InUse: its lock is taken first and held across the rename, so no
// program opens it in between. On failure nothing changed and the status says
// why.
[[nodiscard]] FsStatus rename_file(Program& program, const std::string& from_host, std::string_view to);

// Deletes the host file `host`; the change is made durable. A file that
// another program has open is refused with InUse (it would lose what that
// program saves next). On failure the file is still there.
[[nodiscard]] FsStatus delete_file(Program& program, const std::string& host);

// True when the host file `host` is the data directory's trash (TRASH.CRD),
// which keeps the ideas deleted from every file.
bool is_the_trash(Program& program, const std::string& host);

// True when the typed name `name` names the trash (TRASH.CRD in the data
// directory).
bool names_the_trash(Program& program, std::string_view name);

// Deletes the trash `host` and the notes beside it of where its ideas came
// from (TRASH.NXT), only when no program holds the trash, and under its lock.
[[nodiscard]] FsStatus delete_trash(Program& program, const std::string& host);

// The reason a file operation failed, as a short sentence for a panel.
std::string failure_reason(const FsStatus& status);

enum class FileAction : uint8_t { Create, Rename, Delete };

// The texts of a failure panel, which must outlive it.
struct FileFailureTexts {
    std::string text;
    std::array<PanelText, 2> texts;
};

// The panel that tells that an action on `name` failed and why (the name's end
// is shown when it is too long); the panel of a failed CREATE tells that Esc
// leaves.
MessagePanel file_failure_panel(FileAction action, std::string_view name, std::string_view reason,
                                FileFailureTexts& texts);

// Tells the user that an action on `name` failed and why, in a message panel
// closed by Continue (or Esc).
void show_file_failure(Program& program, FileAction action, std::string_view name, std::string_view reason);

}  // namespace notionex
