// DELETE: removes a picked idea file after a YES/NO question (for the trash, a
// question that says what it keeps, NO first). A file that another program has
// open is refused. Afterwards no file is active, whatever the answer.
#include "common/active_file.h"
#include "common/common_lists.h"
#include "common/message_panel.h"
#include "files/file_flows.h"
#include "files/file_operations.h"
#include "files/file_screens.h"
#include "files/pick_file.h"
#include "platform/display/screen_loop.h"

namespace notionex {
namespace {

constexpr std::string_view kPickPattern = "*.CRD            ";

constexpr CellRect kQuestionPanel{5, 10, 23, 74};
constexpr int kQuestionX = 37, kQuestionY = 52;
constexpr std::string_view kQuestion =
    "You are about to delete\r\r\r\rAre you sure this is what you\rwant to do?";
constexpr int kNameX = 58, kNameY = 68;
// The name is shown as far as the panel is wide; a long path shows its end.
constexpr int kNameRoom = (kQuestionPanel.right - kQuestionPanel.left) * kCellSize - kNameX - 4;
constexpr PanelCell kYesNo{15, 11};

// The trash is asked about in words of its own: what it keeps, and that
// deleting it throws that away.
constexpr CellRect kTrashPanel{5, 10, 24, 74};
constexpr int kTrashQuestionX = 37, kTrashQuestionY = 30;
constexpr std::string_view kTrashQuestion =
    "You are about to delete the TRASH:\r\r\r\rIt keeps the last 1,000 ideas you deleted, so that\r"
    "they can be restored.  Deleting it throws them all\raway for good.\r\rAre you sure this is what you "
    "want to do?";
constexpr int kTrashNameY = 46;
constexpr PanelCell kTrashYesNo{16, 11};

}  // namespace

MessagePanel delete_question(std::string_view delete_name, std::array<PanelText, 2>& texts) {
    texts = {{
        {FontId::HelvNarrow12, kQuestionX, kQuestionY, kQuestion},
        {FontId::HelvNarrow12, kNameX, kNameY,
         end_of_value(&font(FontId::HelvNarrow12), delete_name, kNameRoom)},
    }};
    return {kQuestionPanel, PanelStyle::Message, texts, {}, kYesNo};
}

MessagePanel trash_delete_question(std::string_view delete_name, std::array<PanelText, 2>& texts) {
    texts = {{
        {FontId::HelvNarrow12, kTrashQuestionX, kTrashQuestionY, kTrashQuestion},
        {FontId::HelvNarrow12, kNameX, kTrashNameY,
         end_of_value(&font(FontId::HelvNarrow12), delete_name, kNameRoom)},
    }};
    return {kTrashPanel, PanelStyle::Message, texts, {}, kTrashYesNo};
}

void run_delete_file(Program& program) {
    Display& d = program.display;
    std::string delete_name, delete_host;
    if (pick_file(program, kPickPattern, delete_name, delete_host) != PickStatus::Chosen)
        return;

    const bool trash = is_the_trash(program, delete_host);
    std::array<PanelText, 2> texts;
    const MessagePanel question =
        trash ? trash_delete_question(delete_name, texts) : delete_question(delete_name, texts);
    (void)open_message_panel(d, question);
    ObjectList yes_no = make_yes_no_list();
    place_in_panel(d, yes_no, question.buttons.row, question.buttons.col);
    // The trash is kept unless the user moves to YES.
    if (trash)
        program.choice = Choice::object(yes_no.name, std::string(kNo));
    run_screen_loop(d, yes_no, program.choice, DrawFirst::Yes);
    close_message_panel(d, question);

    if (program.choice.is(yes_no, kYes)) {
        const FsStatus st = trash ? delete_trash(program, delete_host) : delete_file(program, delete_host);
        if (!st.is_ok())
            show_file_failure(program, FileAction::Delete, delete_name, failure_reason(st));
    }
    delete_name.clear();
    set_active_file(program, {});
}

}  // namespace notionex
