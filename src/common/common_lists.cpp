/*
 * Builds the button lists of the shared panels and questions, and runs the plainest of them, the
 * lone Continue button. The builders count cells from column 0, row 0, so a list goes through
 * place_in_panel, with its panel already open, before it is run. In the questions one constant
 * serves as both object name and label, so a new wording also changes the name an answer is
 * compared with.
 */
#include "common/common_lists.h"

#include "platform/display/screen_loop.h"

namespace notionex {

ObjectList make_continue_button_list() {
    ObjectList list;
    list.name = std::string(kContinueButtonList);
    list.objects.push_back(ScreenObject::button(std::string(kContinueObject), 0, 0, 10, 2, "Continue"));
    return list;
}

// A button takes its column before its row, the reverse of place_in_panel. Its width is the label
// plus two cells: YES needs 3 + 2 = 5 columns, and one stays free before NO at column 6.
ObjectList make_yes_no_list() {
    ObjectList list;
    list.name = std::string(kYesNoList);
    list.objects.push_back(ScreenObject::button(std::string(kYes), 0, 0, 5, 2, std::string(kYes)));
    list.objects.push_back(ScreenObject::button(std::string(kNo), 6, 0, 4, 2, std::string(kNo)));
    return list;
}

ObjectList make_delete_question_list() {
    ObjectList list;
    list.name = std::string(kDeleteQuestionList);
    list.objects.push_back(
        ScreenObject::button(std::string(kYesDelete), 0, 0, 13, 2, std::string(kYesDelete)));
    list.objects.push_back(
        ScreenObject::button(std::string(kDontDelete), 15, 0, 19, 2, std::string(kDontDelete)));
    return list;
}

ObjectList make_draft_question_list() {
    ObjectList list;
    list.name = std::string(kDraftQuestionList);
    list.objects.push_back(ScreenObject::button(std::string(kRestore), 0, 0, 9, 2, std::string(kRestore)));
    list.objects.push_back(ScreenObject::button(std::string(kDiscard), 12, 0, 9, 2, std::string(kDiscard)));
    return list;
}

ObjectList make_merge_question_list() {
    ObjectList list;
    list.name = std::string(kMergeQuestionList);
    list.objects.push_back(ScreenObject::button(std::string(kMergeNow), 0, 0, 11, 2, std::string(kMergeNow)));
    list.objects.push_back(ScreenObject::button(std::string(kLater), 14, 0, 7, 2, std::string(kLater)));
    return list;
}

// The row is 16 + 2 + 22 + 2 + 9 = 51 columns wide; a longer label has to widen its button and
// shift those after it.
ObjectList make_leave_question_list() {
    ObjectList list;
    list.name = std::string(kLeaveQuestionList);
    list.objects.push_back(
        ScreenObject::button(std::string(kSaveThisIdea), 0, 0, 16, 2, std::string(kSaveThisIdea)));
    list.objects.push_back(ScreenObject::button(std::string(kLeaveWithoutSaving), 18, 0, 22, 2,
                                                std::string(kLeaveWithoutSaving)));
    list.objects.push_back(ScreenObject::button(std::string(kGoBack), 42, 0, 9, 2, std::string(kGoBack)));
    return list;
}

// With the display's origin at row 15, column 10, cell (2, 46) becomes row 17, column 56.
void place_in_panel(const Display& display, ObjectList& list, int row, int col) {
    list.set_origin(display.origin_row() + row, display.origin_col() + col);
}

Choice run_continue_button(Display& display, int row, int col) {
    ObjectList list = make_continue_button_list();
    place_in_panel(display, list, row, col);
    // One button: the focus is on it whatever came before.
    return run_screen_loop(display, list, Choice::nothing(), DrawFirst::Yes);
}

}  // namespace notionex
