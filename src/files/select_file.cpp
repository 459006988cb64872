// SELECT: makes a picked idea file the active file.
#include "common/active_file.h"
#include "common/message_panel.h"
#include "files/file_flows.h"
#include "files/file_screens.h"
#include "files/pick_file.h"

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

}  // namespace

std::span<const NamedPanel> select_file_panels() {
    return kPanels;
}

PickStatus run_select_file(Program& program) {
    std::string name = program.active_file, host = active_file_path(program);
    if (pick_file(program, kIdeaFilePattern, name, host) == PickStatus::Chosen) {
        set_active_file(program, std::move(name), std::move(host));
        // Ends the file manager: the main menu comes back at once.
        program.choice = Choice::object(std::string(filechoice::kList), std::string(filechoice::kDone));
        return PickStatus::Chosen;
    }
    show_message_panel(program, kNothingSelected);
    return PickStatus::NothingChosen;
}

}  // namespace notionex
