#pragma once

#include <string_view>

#include "common/program.h"
#include "platform/display/screen_objects.h"

namespace notionex {

inline constexpr std::string_view kContinueButtonList = "Continue Button";
inline constexpr std::string_view kContinueObject = "Continue";

// The single-button list that closes most help and message panels: one text
// button "Continue", 10 columns by 2 rows at the list origin.
ObjectList make_continue_button_list();

// The face under a text button `cols` columns wide placed at (row, column) of
// a panel: pixels relative to the panel, a little larger than the button all
// round.
constexpr PixelRect button_face(int row, int col, int cols) {
    return {col * kCellSize - 4, row * kCellSize - 1, (col + cols) * kCellSize + 3, row * kCellSize + 16};
}

// The face under a Continue button placed at (row, column) of a panel.
constexpr PixelRect continue_face(int row, int col) {
    return button_face(row, col, 10);
}

// The YES/NO question list: YES (row 0, column 0, 5 x 2) and NO (row 0, column 6, 4 x 2).
ObjectList make_yes_no_list();
inline constexpr std::string_view kYesNoList = "y/n";
inline constexpr std::string_view kYes = "YES";
inline constexpr std::string_view kNo = "NO";

// The `DELETE?` question list of the edit screen: "Yes, Delete" (row 0, column 0,
// 13 x 2) and "No - Don't Delete" (row 0, column 15, 19 x 2).
ObjectList make_delete_question_list();
inline constexpr std::string_view kDeleteQuestionList = "DELETE?";
inline constexpr std::string_view kYesDelete = "Yes, Delete";
inline constexpr std::string_view kDontDelete = "No - Don't Delete";

// The question about a kept draft: "Restore" (row 0, column 0, 9 x 2) and
// "Discard" (row 0, column 12, 9 x 2).
ObjectList make_draft_question_list();
inline constexpr std::string_view kDraftQuestionList = "DRAFT?";
inline constexpr std::string_view kRestore = "Restore";
inline constexpr std::string_view kDiscard = "Discard";

// The offer to merge the conflict copies of an idea file: "Merge now" (row 0,
// column 0, 11 x 2) and "Later" (row 0, column 14, 7 x 2).
ObjectList make_merge_question_list();
inline constexpr std::string_view kMergeQuestionList = "MERGE?";
inline constexpr std::string_view kMergeNow = "Merge now";
inline constexpr std::string_view kLater = "Later";

// The question before unsaved typing is left: "Save this idea" (row 0,
// column 0, 16 x 2), "Leave without saving" (row 0, column 18, 22 x 2) and
// "Go back" (row 0, column 42, 9 x 2).
ObjectList make_leave_question_list();
inline constexpr std::string_view kLeaveQuestionList = "UNSAVED?";
inline constexpr std::string_view kSaveThisIdea = "Save this idea";
inline constexpr std::string_view kLeaveWithoutSaving = "Leave without saving";
inline constexpr std::string_view kGoBack = "Go back";

// Places `list` at a cell (row, column) of the innermost open panel or window.
void place_in_panel(const Display& display, ObjectList& list, int row, int col);

// Runs the `Continue Button` list at (row, column) of the open panel, drawing
// the button first, and returns how it ended (Continue, or Esc: nothing).
Choice run_continue_button(Display& display, int row, int col);

}  // namespace notionex
