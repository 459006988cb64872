#pragma once

#include <array>
#include <span>
#include <string_view>

#include "cards/file_trash.h"
#include "common/message_panel.h"
#include "common/program.h"
#include "files/pick_file.h"

namespace notionex {

// The names of the file manager's objects, as the choice compares them.
namespace filechoice {
inline constexpr std::string_view kList = "FILECHOICE";
inline constexpr std::string_view kDone = "DONE  ";
inline constexpr std::string_view kNewFile = "NewFile";
inline constexpr std::string_view kSelect = "Defaultfile";
inline constexpr std::string_view kRename = "RenameFile";
inline constexpr std::string_view kDelete = "DeleteFile";
inline constexpr std::string_view kHelp = "Help!";
}  // namespace filechoice

// The file manager's actions; each returns to the file manager's menu.
void run_create_file(Program& program);
// Chosen when a picked file became the active file.
[[nodiscard]] PickStatus run_select_file(Program& program);
// Rename and Delete: NothingChosen when no file was picked (nothing else was
// asked).
PickStatus run_rename_file(Program& program);
PickStatus run_delete_file(Program& program);
void show_filing_help(Program& program);

// The DELETE question for `delete_name` (the name's end is shown when it is too
// long for the panel); `texts` holds its texts and must outlive the panel.
MessagePanel delete_question(std::string_view delete_name, std::array<PanelText, 2>& texts);
// The same question when the picked file is the trash.
MessagePanel trash_delete_question(std::string_view delete_name, std::array<PanelText, 2>& texts);
// The same question when the picked file lies in the trash folder.
MessagePanel trashed_file_delete_question(std::string_view delete_name, std::array<PanelText, 2>& texts);
// SELECT's question when the picked file lies in the trash folder: it names
// the file's place, when it was deleted and from where, and asks to put it
// back; `texts` holds its texts and must outlive the panel.
struct RestoreQuestionTexts {
    std::string text;
    std::array<PanelText, 2> texts;
};
MessagePanel restore_file_question(std::string_view picked, const TrashedFile& file,
                                   RestoreQuestionTexts& texts);

}  // namespace notionex
