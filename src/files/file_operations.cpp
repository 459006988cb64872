#include "files/file_operations.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <vector>

#include "cards/trash.h"
#include "common/active_file.h"
#include "common/message_panel.h"
#include "common/trash_places.h"
#include "files/file_screens.h"
#include "platform/display/name_fit.h"
#include "platform/display/screen_loop.h"

namespace notionex {
namespace {

// The failure panel: room for a path, a reason and what it means, in 46 columns.
constexpr CellRect kFailurePanel{10, 14, 27, 65};
constexpr CellRect kFailureText{3, 3, 12, 48};
constexpr int kFailureColumns = 46;
constexpr PanelCell kFailureButton{14, 21};

struct FailureText {
    std::string_view headline;
    std::string_view outcome;
    std::string_view hint;  // under the button: how to leave, when the dialog would come back
};
constexpr FailureText kFailures[] = {
    {"Sorry!  The new file could not be created:",
     "No file was made.  The active file is the\rsame as before.", "(Press Esc to return to File Mgr Menu)"},
    {"Sorry!  The file could not be renamed:", "Nothing was renamed.", {}},
    {"Sorry!  The file could not be deleted:", "Nothing was deleted.", {}},
    {"Sorry!  The file could not be put back:", "It is still in the trash folder.", {}},
};
constexpr FontId kHintFont = FontId::HelvNarrow8pt;
constexpr int kHintY = 130;

std::string host(const Program& program, std::string_view name) {
    return host_file_name(name, program.work_dir);
}

// The end of a name in at most `columns` cells of the panel's fixed 8 x 8 font,
// filler blanks dropped.
std::string end_in_columns(std::string_view name, int columns) {
    return std::string(end_that_fits(&font(kFieldFont), without_filler_blanks(name), columns * kCellSize));
}

}  // namespace

bool name_taken(Program& program, std::string_view name) {
    const std::string path = host(program, name);
    if (program.fs.file_exists(path) || program.fs.directory_exists(path))
        return true;
    // The names the user can type are capitals only: a file whose name differs
    // in letter case alone would be told apart by nothing but its case.
    std::vector<DirEntry> entries;
    if (!program.fs.list_directory(path_dirname(path), &entries).is_ok())
        return false;
    const std::string wanted = path_basename(path);
    return std::any_of(entries.begin(), entries.end(), [&](const DirEntry& e) {
        return std::equal(e.name.begin(), e.name.end(), wanted.begin(), wanted.end(), [](char a, char b) {
            return std::toupper(static_cast<unsigned char>(a)) == std::toupper(static_cast<unsigned char>(b));
        });
    });
}

FsStatus rename_file(Program& program, const std::string& from_host, std::string_view to) {
    const std::string& old_path = from_host;
    const std::string new_path = host(program, to);
    // The file's lock, as every program takes it that opens the file, held
    // until the file has its new name: a program that has it open keeps it,
    // and none takes it up under the old name in between.
    std::unique_ptr<File> held;
    FsStatus st = program.fs.open_locked(old_path, OpenMode::OpenExisting, Access::ReadOnly,
                                         LockKind::Exclusive, &held);
    if (!st.is_ok())
        return st;
    st = program.fs.rename(old_path, new_path);
    held.reset();
    if (!st.is_ok())
        return st;
    // The rename happened; a directory that cannot be synced keeps it as far as
    // the system allows, so the user is not told of a failure that did not occur.
    (void)program.fs.sync_directory(path_dirname(new_path));
    if (path_dirname(old_path) != path_dirname(new_path))
        (void)program.fs.sync_directory(path_dirname(old_path));
    return st;
}

FileTrashResult delete_file(Program& program, const std::string& path) {
    return move_to_file_trash(program.fs, program.clock, file_trash_of(program), path, program.device_errors);
}

FileTrashResult delete_from_file_trash(Program& program, const std::string& path) {
    return remove_trashed_file(program.fs, program.clock, file_trash_of(program), path_basename(path));
}

FileTrashResult restore_from_file_trash(Program& program, const std::string& path) {
    return restore_trashed_file(program.fs, program.clock, file_trash_of(program), path_basename(path));
}

FsStatus delete_trash(Program& program, const std::string& trash) {
    // Under the trash's lock, as every change of the trash is made: its notes
    // first (without the trash they name no card; a link there goes as a
    // name), then the trash itself, so that no program puts an idea and its
    // note in between.
    std::unique_ptr<File> held;
    FsStatus st =
        program.fs.open_locked(trash, OpenMode::OpenExisting, Access::ReadOnly, LockKind::Exclusive, &held);
    if (!st.is_ok())
        return st;
    const std::string origins = trash_origins_path(trash);
    NameKind kind = NameKind::Missing;
    if (program.fs.name_kind(origins, &kind).is_ok() &&
        (kind == NameKind::RegularFile || kind == NameKind::Link))
        st = program.fs.remove(origins);
    if (st.is_ok())
        st = program.fs.remove(trash);
    held.reset();
    (void)program.fs.sync_directory(path_dirname(trash));
    return st;
}

std::string failure_reason(const FsStatus& status) {
    // Said as the panel of a file that cannot be opened says it.
    if (status.code() == FsCode::InUse)
        return std::string(problem_sentence(FileProblem::InUse));
    std::string reason = status.sys_errno() != 0 ? std::strerror(status.sys_errno()) : status.message();
    return reason + ".";
}

std::string failure_reason(const FileTrashResult& result) {
    const bool the_file_system_says =
        (result.status == FileTrashStatus::CannotMove || result.status == FileTrashStatus::CannotRestore) &&
        !result.fs.is_ok() && result.fs.code() != FsCode::NotFound;
    if (the_file_system_says)
        return failure_reason(result.fs);
    // The system's reason without the path it names, which the panel shows.
    if (result.status == FileTrashStatus::NoFolder && result.folder_kind == NameKind::Directory &&
        !result.fs.is_ok())
        return "The trash folder cannot be made or used:\r" + failure_reason(result.fs);
    if (result.status == FileTrashStatus::TargetTaken)
        return "A file of that name is there already, and it is never replaced: RENAME that file first.";
    std::string text = file_trash_problem_text(result);
    if (!text.empty())
        text.front() = static_cast<char>(std::toupper(static_cast<unsigned char>(text.front())));
    return text + ".";
}

MessagePanel file_failure_panel(FileAction action, std::string_view name, std::string_view reason,
                                FileFailureTexts& texts) {
    const FailureText& t = kFailures[static_cast<size_t>(action)];
    texts.text = std::string(t.headline) + "\r\r" + end_in_columns(name, kFailureColumns) + "\r\r" +
                 wrapped_to_fit(font(kFieldFont), reason, kFailureColumns * kCellSize) + "\r\r" +
                 std::string(t.outcome) + "\r";
    texts.texts[0] = PanelText::in_cells(kFailureText, texts.text);
    // The hint is centred under the button.
    const int hint_x = (kFailurePanel.cols() * kCellSize - text_width(font(kHintFont), t.hint)) / 2;
    texts.texts[1] = {kHintFont, hint_x, kHintY, t.hint};
    const size_t count = t.hint.empty() ? 1 : 2;
    return {kFailurePanel,
            PanelStyle::Message,
            std::span<const PanelText>(texts.texts.data(), count),
            {},
            kFailureButton};
}

Choice show_file_failure(Program& program, FileAction action, std::string_view name,
                         std::string_view reason) {
    FileFailureTexts texts;
    return show_message_panel(program, file_failure_panel(action, name, reason, texts));
}

}  // namespace notionex
