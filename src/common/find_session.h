#pragma once

#include <cstdint>

#include "cards/search_engine.h"
#include "common/find_lists.h"
#include "common/program.h"

namespace notionex {

// What a find serves: viewing (the VIEW icons), EDIT AN IDEA or PRINT SELECTED.
enum class FindPurpose : uint8_t { View, Edit, PrintSelected };

// One find's own state: made by the finding flow that starts the find, handed
// to its screens and to the view and edit screens it calls, and gone when the
// find ends. Nothing of it outlives the find or is seen by another flow.
struct FindSession {
    FindSession(FindPurpose purpose, FindLists& lists)
        : lists(lists),
          edit_mode(purpose == FindPurpose::Edit ? OnOff::On : OnOff::Off),
          print_select_mode(purpose == FindPurpose::PrintSelected ? OnOff::On : OnOff::Off) {}

    FindLists& lists;  // the main menu's lists that the find fills

    const OnOff edit_mode;            // On: the find serves EDIT AN IDEA
    const OnOff print_select_mode;    // On: the find serves PRINT SELECTED
    OnOff print_chosen = OnOff::Off;  // On once a view screen accepted the idea for printing
    int chosen_item = 0;              // 1-based line taken from a list; 0: none
    FoundVia found_via = FoundVia::Nothing;
    OnOff search_again = OnOff::Off;   // On while the text search shows its query screen again
    OnOff matches_found = OnOff::Off;  // On once a search run found a card
    OnOff leave_list = OnOff::Off;     // On: leave the list of all ideas after this pass
    uint32_t card_count = 0;           // cards in the active file during the find
    uint32_t card_no = 0;              // the card at the current position (1-based)
    uint32_t match_no = 0;             // the card find next match found, or the one a line names
    SearchStatus search_status = SearchStatus::NoMatch;
    uint32_t list_line = 0;      // the next line of the found list and element of the match list
    uint32_t all_list_line = 0;  // the next line of the list of all ideas
    uint32_t match_count = 0;    // elements in use in the match list
    uint32_t match_pos = 0;      // the element that belongs to the line taken
    // How many cards matched in the last search run, the ones that found no
    // room in the lists included.
    uint32_t matches_total = 0;
};

}  // namespace notionex
