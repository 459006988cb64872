#pragma once

#include <array>
#include <string>
#include <string_view>

#include "cards/file_trash.h"
#include "common/message_panel.h"
#include "common/program.h"
#include "platform/base/file_system.h"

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

// Deletes the host file `host` by moving it into the data directory's trash
// folder (which keeps the last 20 files deleted, cards/file_trash.h); the
// change is made durable. A file that another program has open is refused
// (CannotMove, fs InUse: it would lose what that program saves next). On
// failure the file is where it was.
[[nodiscard]] FileTrashResult delete_file(Program& program, const std::string& host);

// Deletes the host file `host` of the trash folder for good.
[[nodiscard]] FileTrashResult delete_from_file_trash(Program& program, const std::string& host);

// Puts the host file `host` of the trash folder back where it was deleted
// from, never over a file there; `target` of the result says where.
[[nodiscard]] FileTrashResult restore_from_file_trash(Program& program, const std::string& host);

// Why a request of the trash folder failed, as a short sentence for a panel.
std::string failure_reason(const FileTrashResult& result);

// Deletes the trash `host` and the notes beside it of where its ideas came
// from (TRASH.NXT), only when no program holds the trash, and under its lock.
[[nodiscard]] FsStatus delete_trash(Program& program, const std::string& host);

// The reason a file operation failed, as a short sentence for a panel.
std::string failure_reason(const FsStatus& status);

enum class FileAction : uint8_t { Create, Rename, Delete, Restore };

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
Choice show_file_failure(Program& program, FileAction action, std::string_view name, std::string_view reason);

}  // namespace notionex
