#pragma once

#include <array>
#include <string>
#include <string_view>

#include "cards/card_file.h"
#include "cards/repair_outlook.h"
#include "common/message_panel.h"
#include "platform/base/file_problem.h"

namespace notionex {

struct Program;

// The host file name that an active file name stands for. The active file name is
// kept in DOS text as the screens show it: a typed name as its 8 name positions
// filled up with blanks and ".CRD" ("RECIPES .CRD"), a picked file as its full
// path followed by blanks (from "~" inside the home directory: such a name
// always comes with its host file, set_active_file). The filler is never part
// of a name on disk: the blanks at the end of the whole text, and in a typed
// name the blanks before its dot ("RECIPES .CRD" names RECIPES.CRD). A picked
// path keeps every other character ("/data/TRIP .CRD" names "TRIP .CRD"). The
// result is UTF-8 (DOS codes mapped as card texts are); a relative name lies in
// the data directory.
std::string host_file_name(std::string_view active_file_name, const std::string& work_dir);

// The host file of the program's active file: the one it was set with, else
// host_file_name of its name; empty when no file is active.
std::string active_file_path(const Program& program);

// Makes `shown` the active file name, standing for the host file `host` (a
// picked file, one named at start); an empty `host`: host_file_name(shown).
void set_active_file(Program& program, std::string shown, std::string host = {});

// What a flow does with the active file: changes its ideas (Add, Edit) or only
// reads them (the finds, the list, the reports).
enum class FileUse : uint8_t { Change, Read };

// Opens the active file with the `IDEAS` layout, creating an empty one when no
// file of that name exists. When the file cannot hold ideas (not an idea file,
// damaged, not writable ...), a panel names the file and the reason, the handle
// stays closed and the result is false (common/cannot_open_panel.cpp). For a
// damaged file the panel says what `crdtool repair` would make of it, found
// by reading the file again; the file is never changed.
// FileUse::Read: a file that can be read but not written (its folder or its
// medium read-only, the file itself, a full disk) is opened to be read only
// (CardOpenMode::ReadOnly); the first time for a file a panel says why and
// that its ideas cannot be added, edited or deleted.
[[nodiscard]] bool open_active_file(Program& program, FileUse use = FileUse::Change);

// What the panel of open_active_file is drawn from, kept while it is shown.
struct CannotOpenTexts {
    std::array<PanelText, 4> texts;
    std::array<PanelFace, 1> faces;
    std::string reason;
};

// The panel open_active_file shows: the end of the file's name that fits and the
// reason for `status` and what lay behind it. For a damaged file that repair
// can make whole (`outlook`, when given and repairable) the reason says what is
// wrong, that `crdtool repair` can make it whole and what it would drop, and
// that nothing has been changed; the panel grows to hold it.
MessagePanel cannot_open_panel(std::string_view active_file, OpenStatus status, FileProblem problem,
                               CannotOpenTexts& texts, const RepairOutlook* outlook = nullptr);

// The panel that tells that the active file is opened to be read only, and why.
MessagePanel read_only_panel(std::string_view active_file, FileProblem problem,
                             std::array<PanelText, 4>& texts);

// The sentence a failure panel gives for what lay behind a failed open or
// creation of the active file, when the user can act on it ("It is in use by
// another program."); empty for a problem without one of its own.
std::string_view problem_sentence(FileProblem problem);

// Closes the active idea file if it is open (closing a closed file is harmless).
void close_active_file(Program& program);

}  // namespace notionex
