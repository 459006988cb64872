// SELECT: makes a picked idea file the active file. A file picked in the
// trash folder is offered to be put back where it was deleted from first.
#include "common/active_file.h"
#include "common/common_lists.h"
#include "common/message_panel.h"
#include "common/trash_places.h"
#include "files/file_flows.h"
#include "files/file_operations.h"
#include "files/file_screens.h"
#include "files/files_catalogue.h"
#include "files/pick_file.h"
#include "platform/display/file_dialog.h"
#include "platform/display/screen_loop.h"

namespace notionex {
namespace {

constexpr PanelText kNothingSelectedText[] = {PanelText::in_cells(
    {6, 4, 23, 34},
    "No file name was selected.  \n\r\n\rRemember, you must have a \n\r\n\rfile \"active\" (as indicated "
    "\n\r\n\rby the \"ACTIVE FILE\" status \n\r\n\ron various screens of \n\r\n\rNOTIONEX) if you wish to "
    "\n\r\n\rperform Add, Edit, Print or \n\r\n\rView actions.              \r")};
constexpr MessagePanel kNothingSelected{
    {7, 16, 32, 52}, PanelStyle::Message, kNothingSelectedText, {}, {22, 23}};

constexpr NamedPanel kPanels[] = {{"SELECT: nothing selected", &kNothingSelected}};

// The question about a file of the trash folder: the picked name in the
// empty lines under the first, then when and where from it was deleted.
constexpr CellRect kRestorePanel{5, 10, 24, 74};
constexpr int kRestoreX = 37, kRestoreY = 30;
constexpr int kPickedX = 58, kPickedY = 46;
// Right minus left counts 64 of the panel's 65 columns: 64 * 8 - 58 - 4 = 450 pixels, so a name
// starting at x 58 ends by x 508, inside the right edge.
constexpr int kNameRoom = (kRestorePanel.right - kRestorePanel.left) * kCellSize - kPickedX - 4;
constexpr PanelCell kRestoreYesNo{16, 11};
// The line ends leave empty lines where the picked name is drawn as a text of its own; changing
// their number moves what follows, but not the name.
constexpr std::string_view kInTheTrash = "This file is in the trash folder:\r\r\r\r";
constexpr std::string_view kPutItBack = "\r\rPut it back there and make it the active file?";

// Asks to put the picked file of the trash folder back; Chosen when it went
// back and became the active file.
PickStatus offer_to_restore(Program& program, std::string_view picked, const std::string& host) {
    const std::optional<TrashedFile> file =
        find_trashed_file(program.fs, file_trash_of(program), path_basename(host));
    // A picked file can turn out to have no entry in the trash; a result filled in by hand lets
    // failure_reason word this like the other trash failures.
    if (!file) {
        FileTrashResult gone;
        gone.status = FileTrashStatus::NoSuchFile;
        show_file_failure(program, FileAction::Restore, picked, failure_reason(gone));
        return PickStatus::NothingChosen;
    }
    // The panel only views these strings, so they have to live until it is closed.
    RestoreQuestionTexts texts;
    const MessagePanel question = restore_file_question(picked, *file, texts);
    Display& d = program.display;
    (void)open_message_panel(d, question);
    ObjectList yes_no = make_yes_no_list();
    place_in_panel(d, yes_no, question.buttons.row, question.buttons.col);
    const Choice answer = run_screen_loop(d, yes_no, Choice::nothing(), DrawFirst::Yes);
    close_message_panel(d, question);
    // Esc gives an empty choice and so counts as No: nothing but Yes moves the file.
    if (!answer.is(yes_no, kYes))
        return PickStatus::NothingChosen;

    const FileTrashResult r = restore_from_file_trash(program, host);
    if (!r.ok()) {
        // A known target is shown instead of the picked name, because a refusal such as
        // TargetTaken is about the place the file was to go to.
        show_file_failure(program, FileAction::Restore,
                          r.target.empty() ? std::string(picked) : shown_file_path(r.target, session_home()),
                          failure_reason(r));
        return PickStatus::NothingChosen;
    }
    // The file has left the trash folder, so the active file is set from the target and not from
    // the picked path.
    set_active_file(program, shown_file_path(r.target, session_home()), r.target);
    return PickStatus::Chosen;
}

}  // namespace

std::span<const NamedPanel> select_file_panels() {
    return kPanels;
}

MessagePanel restore_file_question(std::string_view picked, const TrashedFile& file,
                                   RestoreQuestionTexts& texts) {
    const Font* f = &font(FontId::HelvNarrow12);
    // "2026-12-22 10:30:00" is said as "on 2026-12-22 at 10:30:00".
    const size_t blank = file.deleted.find(' ');
    // A value without a blank drops the time altogether, and the sentence reads "It was deleted
    // from".
    const std::string when = blank == std::string::npos ? std::string()
                                                        : " on " + file.deleted.substr(0, blank) + " at " +
                                                              file.deleted.substr(blank + 1);
    texts.text = std::string(kInTheTrash);
    // The path starts at x 37 instead of 58, so its room is 450 + 58 - 37 = 471 pixels, which ends
    // at the same x 508 as the picked name.
    if (file.from.empty())
        texts.text += "Where it was deleted from is not known.";
    else
        texts.text += "It was deleted" + when + " from\r\r" +
                      std::string(end_of_value(f, shown_file_path(file.from, session_home()),
                                               kNameRoom + kPickedX - kRestoreX));
    texts.text += kPutItBack;
    // Set only once `texts.text` is complete, since appending can move its characters and leave
    // the view dangling. The second text views `picked`, which must outlive the panel too.
    texts.texts = {{
        {FontId::HelvNarrow12, kRestoreX, kRestoreY, texts.text, TextClip::None, {}, LineSpacing::Tight},
        {FontId::HelvNarrow12, kPickedX, kPickedY, end_of_value(f, picked, kNameRoom)},
    }};
    return {kRestorePanel, PanelStyle::Message, texts.texts, {}, kRestoreYesNo};
}

PickStatus run_select_file(Program& program) {
    std::string name = program.active_file, host = active_file_path(program);
    if (pick_file(program, kIdeaFilePattern, name, host) == PickStatus::Chosen) {
        // The answer is returned as it is, so a declined or failed restore keeps the active file
        // and does not bring up the "No file name was selected" panel.
        if (is_in_the_file_trash(program, host))
            return offer_to_restore(program, name, host);
        set_active_file(program, std::move(name), std::move(host));
        return PickStatus::Chosen;
    }
    (void)show_message_panel(program, kNothingSelected);
    return PickStatus::NothingChosen;
}

}  // namespace notionex
