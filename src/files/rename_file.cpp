// RENAME: gives a picked idea file a typed new name (in the data directory) and
// makes it, under that name, the active file. Any refusal ends the flow; the
// trash (TRASH.CRD) keeps its name, and no file takes it.
#include "common/active_file.h"
#include "common/message_panel.h"
#include "common/trash_places.h"
#include "files/file_flows.h"
#include "files/file_name_field.h"
#include "files/file_operations.h"
#include "files/file_screens.h"
#include "files/files_catalogue.h"
#include "files/pick_file.h"
#include "platform/display/screen_loop.h"

namespace notionex {
namespace {

constexpr std::string_view kPickPattern = "*.CRD            ";

constexpr CellRect kDialog{12, 24, 26, 52};
constexpr int kQuestionX = 15, kQuestionY = 10;
constexpr std::string_view kQuestion = "What new name would you like to give\rthis file?";
constexpr int kEscHintX = 9, kEscHintY = 107;
constexpr std::string_view kEscHint = "Press Esc to cancel this action.";
constexpr int kNameRow = 18, kNameCol = 32;  // absolute cells

constexpr PanelText kNoNameText[] = {
    PanelText::in_cells({6, 3, 14, 26},
                        "You have not given me \ra new file name!  No \raction will be taken.  \rSelect "
                        "Rename again \rand be sure to type in \ra valid file name. \n\r\n\rThanks!\r")};
constexpr MessagePanel kNoName{{10, 21, 29, 50}, PanelStyle::Message, kNoNameText, {}, {15, 16}};

// A blank in the name (between typed characters, or before them): the name
// field's filler blanks are no part of a name, so it could not be told from them.
constexpr PanelText kBlankInNameTexts[] = {PanelText::in_cells({6, 3, 14, 26}, kBlankInNameText)};
constexpr MessagePanel kBlankInName{{10, 21, 29, 50}, PanelStyle::Message, kBlankInNameTexts, {}, {15, 16}};

constexpr PanelText kNameTakenText[] = {
    PanelText::in_cells({6, 2, 18, 28},
                        "\n\rCAUTION!  You are trying \rto rename a file using a \rfile name that already "
                        "\rexists!  Please choose a \rdifferent file name.   \r")};
constexpr MessagePanel kNameTaken{{10, 23, 30, 53}, PanelStyle::Message, kNameTakenText, {}, {17, 19}};

// The trash keeps its name: the ideas deleted from every file go there under
// it, and the notes of where they came from name it.
constexpr PanelText kTrashKeepsItsNameText[] = {PanelText::in_cells(
    {6, 2, 18, 28},
    "\n\rTRASH.CRD is the trash: it \rkeeps the last 1,000 ideas \ryou deleted, so that they "
    "\rcan be restored.  It keeps \rits name, and no other file \rcan take it.\n\r\n\rNothing "
    "was renamed.\r")};
constexpr MessagePanel kTrashKeepsItsName{
    {10, 23, 30, 53}, PanelStyle::Message, kTrashKeepsItsNameText, {}, {17, 19}};

// Asks for the new name; nothing when the user left with Esc.
Choice ask_new_name(Program& program, ObjectList& get_name) {
    Display& d = program.display;
    d.open_panel(kDialog, PanelStyle::Plain);
    d.select_font(FontId::HelvNarrow8pt);
    d.draw_text(kQuestionX, kQuestionY, kQuestion);
    d.draw_text(kEscHintX, kEscHintY, kEscHint);
    get_name.set_origin(kNameRow, kNameCol);
    const Choice named = run_screen_loop(d, get_name, Choice::nothing(), DrawFirst::Yes);
    d.close_panel(kDialog);
    return named;
}

constexpr NamedPanel kPanels[] = {{"RENAME: no name", &kNoName},
                                  {"RENAME: a blank in the name", &kBlankInName},
                                  {"RENAME: name taken", &kNameTaken},
                                  {"RENAME: the trash keeps its name", &kTrashKeepsItsName}};

}  // namespace

std::span<const NamedPanel> rename_file_panels() {
    return kPanels;
}

PickStatus run_rename_file(Program& program) {
    FileNameForm form;
    form.clear();
    ObjectList get_name = make_get_name_list(form);
    std::string picked = program.active_file, host = active_file_path(program);
    if (pick_file(program, kPickPattern, picked, host) != PickStatus::Chosen) {
        close_active_file(program);
        return PickStatus::NothingChosen;
    }
    // The picked file is now the active file, under its old name.
    set_active_file(program, std::move(picked), host);
    if (is_the_trash(program, host)) {
        (void)show_message_panel(program, kTrashKeepsItsName);
        close_active_file(program);
        return PickStatus::Chosen;
    }
    {
        // Esc on the dialog gives the rename up.
        const bool given_up = ask_new_name(program, get_name).is_nothing();
        upper_case_in_place(form.bytes);
        const std::string name = form.value();
        const NameFault fault = file_name_fault(name);
        if (fault != NameFault::None)
            (void)show_message_panel(program, fault == NameFault::NoName ? kNoName : kBlankInName);
        const bool usable = is_usable_file_name(name);
        const bool taken = usable && name_taken(program, name);
        if (taken)
            (void)show_message_panel(program, kNameTaken);
        // A file renamed to the trash's name would become the trash, which
        // keeps only the newest deleted ideas.
        const bool trash = !taken && usable && names_the_trash(program, name);
        if (trash)
            (void)show_message_panel(program, kTrashKeepsItsName);
        if (fault == NameFault::None && !given_up && !taken && !trash) {
            const FsStatus st = rename_file(program, host, name);
            if (st.is_ok())
                set_active_file(program, name);
            else
                show_file_failure(program, FileAction::Rename, program.active_file, failure_reason(st));
        }
    }
    close_active_file(program);
    return PickStatus::Chosen;
}

}  // namespace notionex
