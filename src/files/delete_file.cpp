// DELETE: moves a picked idea file into the trash folder after a YES/NO
// question that says so and how to bring it back. The trash itself, and a file
// in the trash folder, are asked about in words of their own, NO first: they
// are thrown away for good. A file that another program has open is refused.
// Afterwards no file is active, whatever the answer.
#include "common/active_file.h"
#include "common/common_lists.h"
#include "common/message_panel.h"
#include "common/trash_places.h"
#include "files/file_flows.h"
#include "files/file_operations.h"
#include "files/file_screens.h"
#include "files/pick_file.h"
#include "platform/display/screen_loop.h"

namespace notionex {
namespace {

constexpr std::string_view kPickPattern = "*.CRD            ";

// Every question names the file in the empty lines of its text and stands in
// one panel; the name is shown as far as the panel is wide (a long path shows
// its end).
constexpr CellRect kQuestionPanel{5, 10, 24, 74};
constexpr int kQuestionX = 37, kQuestionY = 30;
constexpr int kNameX = 58, kNameY = 46;
constexpr int kNameRoom = (kQuestionPanel.right - kQuestionPanel.left) * kCellSize - kNameX - 4;
constexpr PanelCell kYesNo{16, 11};

// An idea file goes to the trash folder, from which SELECT brings it back.
constexpr std::string_view kQuestion =
    "You are about to delete\r\r\r\rIt goes to the folder TRASH in the data directory, which\r"
    "keeps the last 20 files you deleted: to bring it back,\rSELECT it there.\r\rAre you sure this is "
    "what you want to do?";

// The trash: what it keeps, and that deleting it throws that away.
constexpr std::string_view kTrashQuestion =
    "You are about to delete the TRASH:\r\r\r\rIt keeps the last 1,000 ideas you deleted, so that\r"
    "they can be restored.  Deleting it throws them all\raway for good.\r\rAre you sure this is what you "
    "want to do?";

// A file of the trash folder is thrown away.
constexpr std::string_view kTrashedQuestion =
    "You are about to delete from the trash folder:\r\r\r\rIt was deleted before, and kept there so "
    "that it could be\rbrought back.  Deleting it here throws it away for good.\r\rAre you sure this "
    "is what you want to do?";

MessagePanel question_about(std::string_view question, std::string_view delete_name,
                            std::array<PanelText, 2>& texts) {
    texts = {{
        {FontId::HelvNarrow12, kQuestionX, kQuestionY, question, TextClip::None, {}, LineSpacing::Tight},
        {FontId::HelvNarrow12, kNameX, kNameY,
         end_of_value(&font(FontId::HelvNarrow12), delete_name, kNameRoom)},
    }};
    return {kQuestionPanel, PanelStyle::Message, texts, {}, kYesNo};
}

// What the picked file is, which decides the question and what YES does.
enum class Picked : uint8_t { IdeaFile, TheTrash, InTheTrashFolder };

}  // namespace

MessagePanel delete_question(std::string_view delete_name, std::array<PanelText, 2>& texts) {
    return question_about(kQuestion, delete_name, texts);
}

MessagePanel trash_delete_question(std::string_view delete_name, std::array<PanelText, 2>& texts) {
    return question_about(kTrashQuestion, delete_name, texts);
}

MessagePanel trashed_file_delete_question(std::string_view delete_name, std::array<PanelText, 2>& texts) {
    return question_about(kTrashedQuestion, delete_name, texts);
}

PickStatus run_delete_file(Program& program) {
    Display& d = program.display;
    std::string delete_name, delete_host;
    if (pick_file(program, kPickPattern, delete_name, delete_host) != PickStatus::Chosen)
        return PickStatus::NothingChosen;

    const Picked picked = is_the_trash(program, delete_host)           ? Picked::TheTrash
                          : is_in_the_file_trash(program, delete_host) ? Picked::InTheTrashFolder
                                                                       : Picked::IdeaFile;
    std::array<PanelText, 2> texts;
    const MessagePanel question = picked == Picked::TheTrash ? trash_delete_question(delete_name, texts)
                                  : picked == Picked::InTheTrashFolder
                                      ? trashed_file_delete_question(delete_name, texts)
                                      : delete_question(delete_name, texts);
    (void)open_message_panel(d, question);
    ObjectList yes_no = make_yes_no_list();
    place_in_panel(d, yes_no, question.buttons.row, question.buttons.col);
    // What is thrown away for good is kept unless the user moves to YES.
    const Choice focus =
        picked != Picked::IdeaFile ? Choice::object(yes_no.name, std::string(kNo)) : Choice{};
    const Choice answer = run_screen_loop(d, yes_no, focus, DrawFirst::Yes);
    close_message_panel(d, question);

    if (answer.is(yes_no, kYes)) {
        std::string reason;
        if (picked == Picked::TheTrash) {
            if (const FsStatus st = delete_trash(program, delete_host); !st.is_ok())
                reason = failure_reason(st);
        } else if (const FileTrashResult r = picked == Picked::InTheTrashFolder
                                                 ? delete_from_file_trash(program, delete_host)
                                                 : delete_file(program, delete_host);
                   !r.ok()) {
            reason = failure_reason(r);
        }
        if (!reason.empty())
            show_file_failure(program, FileAction::Delete, delete_name, reason);
    }
    delete_name.clear();
    set_active_file(program, {});
    return PickStatus::Chosen;
}

}  // namespace notionex
