#pragma once

#include <array>
#include <functional>
#include <string>
#include <string_view>

#include "cards/card_file_status.h"
#include "cards/card_layout.h"
#include "common/message_panel.h"
#include "common/program.h"
#include "platform/display/display.h"
#include "platform/display/screen_loop.h"
#include "platform/display/screen_objects.h"

namespace notionex {

// The `IDEAS` object list: the idea card as the Add, Edit and View screens show
// it. Names of the list and of its objects, as the screens compare them.
namespace idea_form {
inline constexpr std::string_view kList = "IDEAS";
inline constexpr std::string_view kContinue = "Continue";
inline constexpr std::string_view kSave = "ADD IDEA";       // hot spot over the Save picture
inline constexpr std::string_view kDelete = "DELETE IDEA";  // hot spot over the Delete picture
inline constexpr std::string_view kHelp = "HELP";
inline constexpr std::string_view kDayName = "DAYVARIABLE";
inline constexpr std::string_view kMonthName = "MONTHVARIABLE";
inline constexpr std::string_view kDayNo = "DAY_NO";
inline constexpr std::string_view kYear = "YEARNO";
inline constexpr std::string_view kTitle = "IDEA_TITLE";
inline constexpr std::string_view kCategory = "Category";
inline constexpr std::string_view kDescription = "IDEA_DESCRIPTION";
}  // namespace idea_form

// Builds the `IDEAS` list from the field definitions of `layout` (the `IDEAS`
// card layout): each field at its position and width, bound to its bytes in the
// layout's card buffer (which must outlive the list); the hot spots over the
// Save, Delete and Help pictures, which they draw; the "Continue" button. The
// origin is left at (0, 0): the screen places the list.
ObjectList make_idea_form(CardLayout& layout);

// Draws the card's labels and the captions under its pictures at their cells
// relative to the list's origin. The screen loop draws the objects themselves.
void draw_idea_form_labels(Display& display, const ObjectList& form);

// The card under the form as the Add and Edit screens draw it in their window
// (pixels relative to the window): three frames round the white card, the two
// frames of the button row, the caption under the date fields and the face of
// the Continue button.
void draw_idea_card_area(Display& display);

// Where the Add and Edit screens place the form in their window (cells).
inline constexpr int kIdeaFormRow = 5, kIdeaFormCol = 10;

// Whether the card's screen goes on after an action of one of its buttons.
enum class AfterAction : uint8_t { NextPass, ScreenEnds };

// What the Add and Edit screens do on each pass over the form: `prepare` before
// it is drawn, and what each of its buttons does.
struct IdeaFormPass {
    std::function<void()> prepare;
    std::function<bool()> save;  // true when the card was saved
    std::function<AfterAction()> erase;
    std::function<void()> help;
    // True while the card holds typing that was not saved: Continue, or the
    // window closing, then asks first (common/leave_question.h).
    std::function<bool()> unsaved;
    // What follows a save that worked (with the Save button or Ctrl+S).
    AfterAction after_save = AfterAction::NextPass;
};

// The Add and Edit screens' title shows how many characters are left when
// fewer than this many are.
inline constexpr int kTitleRoomShownBelow = 10;

// The count under the title of the Add and Edit screens with `left`
// characters left, as the screen loop draws it on the card (pixels relative
// to the window), for the checks that hold texts to their boxes; `text`
// keeps the count's text.
TextsAmongObjects idea_title_room_left(int left, std::string& text, std::array<PanelText, 1>& texts);

// The Add and Edit screens' passes over the form until Continue: each pass
// prepares, draws the card area, the form at its cell and its labels, runs the
// screen loop (told to `watcher`) and does what the chosen button (or Ctrl+S,
// which saves) does. Esc or another key: another pass with what was typed
// kept, the focus where it was. After a button's action, the next pass starts
// on the top-most, left-most object. Continue on unsaved typing asks before it
// leaves; so does closing the window. A save drops the fields' undo steps.
void run_idea_form_passes(Program& program, ObjectList& form, ScreenLoopWatcher& watcher,
                          const IdeaFormPass& pass);

// That caption under the date fields, for a form placed at cell (list_row,
// list_col) of the window.
FieldCaption idea_card_date_caption(int list_row, int list_col);

// Why a card could not be written or removed, for the panel that says so.
std::string_view why_card_not_written(CardStatus status);

}  // namespace notionex
