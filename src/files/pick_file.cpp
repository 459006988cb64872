#include "files/pick_file.h"

#include "common/active_file.h"
#include "platform/display/file_dialog.h"
#include "platform/display/name_fit.h"
#include "platform/dos_charset.h"

namespace notionex {

PickStatus pick_file(Program& program, std::string_view pattern, std::string& name) {
    FileDialogRequest request;
    request.pattern = std::string(pattern);
    request.start_dir = program.work_dir;
    request.drives = default_dialog_drives(program.fs, program.work_dir);
    request.work_area_bytes = kDialogWorkAreaBytes;
    request.current = host_file_name(name, program.work_dir);
    const FileDialogResult result = run_file_dialog(program.display, program.fs, request);
    if (!result.chosen)
        return PickStatus::NothingChosen;
    // The dialog offers only files whose whole path has a DOS form.
    const std::string host(without_filler_blanks(result.path));
    const std::optional<std::string> dos = dos_name_of(host);
    if (!dos)
        return PickStatus::NothingChosen;
    name = dialog_file_path(path_dirname(*dos), path_basename(*dos));
    return PickStatus::Chosen;
}

}  // namespace notionex
