// CREATE: makes a new, empty idea file of a typed name and makes it the active
// file. The name dialog comes back after every refusal until a file is made or
// the user presses Esc on a message panel.
#include "cards/card_file.h"
#include "common/active_file.h"
#include "common/message_panel.h"
#include "files/file_flows.h"
#include "files/file_name_field.h"
#include "files/file_operations.h"
#include "files/file_screens.h"
#include "files/files_catalogue.h"
#include "platform/display/screen_loop.h"

namespace notionex {
namespace {

// The name dialog: a plain panel with the reminder and the name field.
constexpr CellRect kDialog{8, 7, 38, 73};
constexpr int kRuleX1 = 59, kRuleX2 = 587, kRuleY = 134;  // absolute pixels
constexpr PixelRect kReminderGround{4, 71, 531, 245};
constexpr PixelRect kReminderBox{72, 147, 574, 300};  // absolute pixels
// The reminder's cell box (absolute cells). The text needs 18 lines: it runs on
// below the box's 15 rows, inside the white box drawn under it.
constexpr CellRect kReminderText{19, 10, 36, 71};
constexpr std::string_view kReminder =
    "Gentle Reminder:\n\r\n\rAlthough NOTIONEX will not allow you to enter a filename DOS \rwill not like, "
    "here are "
    "a few reminders about naming files:\n\r\n\r1.  The name must be no longer than 8 characters "
    "long\n\r\n\r2.  "
    "You do not have to type an extension (.XXX), NOTIONEX\n\r    will supply it for you.\n\r\n\r3.  "
    "Permissible "
    "filename characters:\n\r  \n\r    the letters A through Z\n\r    the numerals 0 through 9\n\r    the "
    "characters `~'!@#$%^&()-_{}\n\r    high-bit characters (with ASCII values over 127)\n\r\n\r4.  Do not "
    "use a "
    "use a space as the first character.\r";
constexpr int kPromptX = 15, kPromptY = 7;
constexpr std::string_view kPrompt = "Please type in the name of\rthe file you wish to create:";
constexpr PixelRect kReminderFrame{14, 82, 518, 236};
constexpr PixelRect kPromptFrame{2, 2, 533, 69};
constexpr PixelRect kGroundFrame{6, 71, 529, 245};
constexpr int kNameRow = 10, kNameCol = 38;  // absolute cells

// The no-name panel ends in a hint on a line shown inverted.
constexpr CellRect kHintLine{17, 2, 18, 27};
void invert_hint_line(Display& d) {
    d.invert_cells(kHintLine);
}
constexpr PanelText kNoNameText[] = {
    PanelText::in_cells({6, 3, 14, 26},
                        "You have not given me \ra file name.  Please \rprovide a name, or \rpress Esc to "
                        "return to \rNOTIONEX's main menu.\n\r\n\rThanks!\r"),
    {FontId::HelvNarrow8pt, 21, 141, "(Press Esc to return to File Mgr Menu)"}};
constexpr MessagePanel kNoName{{10, 21, 29, 50}, PanelStyle::Message, kNoNameText, {}, {14, 18},
                               nullptr,          invert_hint_line};

// A blank between typed characters: the name field's filler blanks are no part
// of a name, so one inside it could not be told from them.
constexpr PanelText kBlankInNameTexts[] = {
    PanelText::in_cells({6, 3, 14, 26}, kBlankInNameText),
    {FontId::HelvNarrow8pt, 21, 141, "(Press Esc to return to File Mgr Menu)"}};
constexpr MessagePanel kBlankInName{{10, 21, 29, 50}, PanelStyle::Message, kBlankInNameTexts, {}, {14, 18},
                                    nullptr,          invert_hint_line};

constexpr PanelText kAlreadyExistsText[] = {
    PanelText::in_cells({6, 4, 15, 29},
                        "The file name you have \rgiven me already exists!\n\r\n\rPlease type a different "
                        "\rname.\n\r\n\rThanks.\r")};
constexpr MessagePanel kAlreadyExists{
    {11, 21, 30, 53}, PanelStyle::Message, kAlreadyExistsText, {}, {15, 18}};

// Why an idea file could not be made, for the failure panel.
std::string creation_failure(OpenStatus status, FileProblem problem) {
    if (const std::string_view sentence = problem_sentence(problem); !sentence.empty())
        return std::string(sentence);
    switch (status) {
        case OpenStatus::CannotCreate:
            return "No file can be made in that folder (it may\rbe read-only).";
        case OpenStatus::WriteFailed:
            return "Writing the new file failed (the disk may\rbe full).";
        default:
            return std::string(to_string(status)) + ".";
    }
}

enum class CreateState : uint8_t { Stay, LeaveAndSave, LeaveDontSave };

void draw_dialog(Display& d) {
    {
        AbsoluteDrawing absolute(d);
        d.line(kRuleX1, kRuleY, kRuleX2, kRuleY, LineStyle::One);
    }
    d.fill(kReminderGround, ColourNumber{15});
    {
        AbsoluteDrawing absolute(d);
        d.solid_box(kReminderBox);
        draw_cell_text(d, kReminderText, kReminder);
    }
    d.select_font(FontId::HelvNarrow12);
    d.draw_text(kPromptX, kPromptY, kPrompt);
    d.frame(kReminderFrame, FrameStyle::One);
    d.frame(kPromptFrame, FrameStyle::Two);
    d.frame(kGroundFrame, FrameStyle::Two);
}

// Creates the idea file and makes it active. A file that cannot be made is
// reported (`reported` tells how its panel was closed); the active file then
// stays as it was.
bool create_idea_file(Program& program, const std::string& name, Choice& reported) {
    const OpenStatus st = program.active_card.open(CardOpenMode::OpenOrCreate,
                                                   host_file_name(name, program.work_dir), program.ideas);
    if (st != OpenStatus::Success) {
        reported = show_file_failure(program, FileAction::Create, name,
                                     creation_failure(st, program.active_card.last_problem()));
        return false;
    }
    set_active_file(program, name);
    return true;
}

constexpr NamedPanel kPanels[] = {{"CREATE: no name", &kNoName},
                                  {"CREATE: a blank in the name", &kBlankInName},
                                  {"CREATE: name exists", &kAlreadyExists}};

}  // namespace

std::span<const NamedPanel> create_file_panels() {
    return kPanels;
}

void run_create_file(Program& program) {
    Display& d = program.display;
    FileNameForm form;
    form.clear();
    ObjectList get_name = make_get_name_list(form);
    CreateState state = CreateState::Stay;
    while (state == CreateState::Stay) {
        d.open_panel(kDialog, PanelStyle::Plain);
        draw_dialog(d);
        get_name.set_origin(kNameRow, kNameCol);
        // The dialog comes back after a panel: its focus starts over.
        Choice last = run_screen_loop(d, get_name, Choice::nothing(), DrawFirst::Yes);
        d.close_panel(kDialog);

        upper_case_in_place(form.bytes);
        const std::string name = form.value();
        // Esc on the dialog leaves once the name has been tried.
        const bool leaving = last.is_nothing();
        const NameFault fault = file_name_fault(name);
        if (fault == NameFault::BlankInside) {
            last = show_message_panel(program, kBlankInName);
        } else if (fault != NameFault::None) {
            last = show_message_panel(program, kNoName);
        } else if (name_taken(program, name)) {
            last = show_message_panel(program, kAlreadyExists);
        } else if (create_idea_file(program, name, last)) {
            state = CreateState::LeaveAndSave;
        } else if (leaving) {
            // The same name would fail again: the dialog does not come back.
            state = CreateState::LeaveDontSave;
        }
        // Esc on the dialog, or on the panel that answered it, leaves.
        if (last.is_nothing())
            state = CreateState::LeaveDontSave;
    }
    close_active_file(program);
}

}  // namespace notionex
