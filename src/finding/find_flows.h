#pragma once

#include "common/find_session.h"
#include "common/program.h"

namespace notionex {

// The ways of finding an idea that the main menu calls. Each opens the active
// file itself and leaves it open; the caller closes it. Each find keeps its
// state in a FindSession of its own, made here and gone when the find ends.

// The text search for viewing: the query screen, a search run over the whole
// file, then the match list, or the no-match panel that offers another search.
void run_text_search(Program& program, FindLists& lists);

// The list of all ideas of the active file for viewing, one line a card in
// card order.
void run_list_of_all_ideas(Program& program, FindLists& lists);

// The idea a find of the search method chooser handed back. When a card was
// chosen it is the current card of the active file, which is left open, and
// it is read into the `IDEAS` card buffer (with whatever the user typed over
// it on a view screen).
struct ChosenIdea {
    FoundVia via = FoundVia::Nothing;  // the method the user took
    uint32_t card_no = 0;              // the chosen card's number in the file; 0: none
    OnOff print_chosen = OnOff::Off;   // a view screen accepted it for printing
    bool chosen() const { return card_no != 0; }
};

// The search method chooser, for Edit and Print Selected (`purpose` says
// which): starts from the chooser's reset, asks for the method until one is
// chosen (with its help on the way) and runs that find. For Edit, the edit
// screen is shown on the match the text search took.
ChosenIdea run_search_method_chooser(Program& program, FindLists& lists, FindPurpose purpose);

// " Quick Find ": a search as you type over the main screen, on the active
// file (opened and left open; the caller closes it). Enter shows an idea on the
// view-only screen, which may take it for printing: then that card is handed
// back (print_chosen on, the card in the `IDEAS` card buffer) and the window
// closes; Ctrl+E opens it on the edit screen, after which the quick find comes
// back on the file as the edit left it; Esc closes it with nothing chosen.
ChosenIdea run_quick_find(Program& program, FindLists& lists);

// " VIEWing idea files ": how viewing finds ideas, until Continue or Esc.
void run_viewing_files_help(Program& program);

// The reminder before a view-only find that changes made there are not saved.
void run_view_only_reminder(Program& program);

// The main menu's reset before every cycle: no matches found, the lists, the
// `IDEAS` card buffer and the query snapshot's card buffer cleared, the active
// file closed, the query snapshot released.
void reset_for_main_menu(Program& program, FindLists& lists);

// The search method chooser's reset: the lists and both card buffers cleared
// and the active file closed; the snapshot stays.
void reset_for_chooser(Program& program, FindLists& lists);

}  // namespace notionex
