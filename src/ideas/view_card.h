#pragma once

#include <string_view>

#include "common/find_session.h"
#include "common/message_panel.h"
#include "common/program.h"
#include "platform/display/screen_objects.h"

namespace notionex {

// What the two view-only card screens share (ideas/view_card.cpp): the card in
// the `IDEAS` card buffer in a window with a note that nothing is saved, and
// the `printit` question when the find serves Print Selected.

// The `printit` list: "Print It!" (row 0, column 12, 11 x 2) and "Main Menu"
// (row 4, column 0, 35 x 2, captioned "  Don't Print - Return to List").
ObjectList make_printit_list();
inline constexpr std::string_view kPrintItList = "printit";
inline constexpr std::string_view kPrintIt = "Print It!";
inline constexpr std::string_view kDontPrint = "Main Menu";

// Where the window stands (absolute cells) and the `printit` list in it.
inline constexpr CellRect kViewWindow{2, 4, 41, 75};
inline constexpr PanelCell kPrintItCell{31, 34};

// The view screens' `IDEAS` list, at this cell of the window: the card's
// fields and Continue; the hot spots over the Save, Delete and Help pictures,
// which the note hides, are chosen only by a click (the keyboard passes them
// by, so that no focus outline is drawn through the note).
inline constexpr PanelCell kViewFormCell{3, 7};
ObjectList make_view_card_form(CardLayout& ideas);

// The frames of the view screens' note and card: one round "REMEMBER,", one
// round the note, and the card's two (pixels relative to the window). The note
// panels draw them over their text.
void draw_view_note_frames(Display& display);

// A card screen: its title and note (a panel over the window, titled, for the
// checks that hold the note inside it) and the box under the note.
struct ViewCardScreen {
    const MessagePanel* note = nullptr;
    PixelRect note_box;
    // The cells cleared before `printit` is shown over the card's Continue, so
    // that only the buttons that now answer stand there (relative to the window).
    CellRect before_printit;
};

// Shows the card, lets the user move over it (what is typed stays in the card
// buffer, never in the file) and asks `printit` when the find serves Print
// Selected; PrintIt when "Print It!" was chosen.
[[nodiscard]] ViewEnd run_view_card(Program& program, const FindSession& find, const ViewCardScreen& screen);

// The notes of the two screens, each with its window.
extern const NamedPanel kViewListedNote;
extern const NamedPanel kViewMatchNote;

}  // namespace notionex
