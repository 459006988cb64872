/*
 * Runs the file-selection dialog on a request built from the program's directory and the caller's
 * current file, and passes the pick back through two strings.
 */
#include "files/pick_file.h"

#include "platform/display/file_dialog.h"

namespace notionex {

PickStatus pick_file(Program& program, std::string_view pattern, std::string& name, std::string& host) {
    FileDialogRequest request;
    request.pattern = std::string(pattern);
    request.start_dir = program.work_dir;
    request.drives = default_dialog_drives(program.fs, program.work_dir);
    request.work_area_bytes = kDialogWorkAreaBytes;
    request.current = host;
    request.home = session_home();
    const FileDialogResult result = run_file_dialog(program.display, program.fs, request);
    // Leaving before the assignments keeps the caller's values when the dialog is cancelled.
    if (!result.chosen)
        return PickStatus::NothingChosen;
    name = result.path;
    host = result.host;
    return PickStatus::Chosen;
}

}  // namespace notionex
