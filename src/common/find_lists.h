#pragma once

#include <cstddef>
#include <cstdint>

#include "cards/card_layout.h"
#include "cards/query_snapshot.h"
#include "cards/quick_find_index.h"
#include "platform/display/dynamic_array.h"
#include "platform/display/screen_objects.h"

namespace notionex {

// Capacities of the lists of found ideas: the lines of `LIST OF FOUND IDEAS`
// and the card numbers of the match list.
inline constexpr int kFoundListLines = 300;
inline constexpr size_t kMatchListSize = 500;

// The storage of the lists of found ideas, the query snapshot and the quick
// find's index. The main
// menu owns it for the whole run, hands it to each find and lets its contents
// go at every cycle's reset; a find's flags and counters are its own
// (FindSession).
struct FindLists {
    // The lines of `LIST OF FOUND IDEAS` with the highlighted one: the found
    // list of a text search or the list of all ideas.
    ListField found_list{kFoundListLines};
    // The match list: the card number of each line of the found list, 32-bit
    // so that every card of the largest file is named.
    DynamicArray<uint32_t> match_list{kMatchListSize};
    // The placeholder `IDEAS_TEMP`, whose attached copy of `IDEAS` is the query
    // snapshot of a text search, and the registry that owns that copy (it goes
    // first and clears the placeholder's reference).
    CardLayout ideas_temp = CardLayout::ideas_temp();
    QuerySnapshots snapshots;
    // The quick find's index of the ideas of the file it last showed, kept
    // from one quick find to the next while that file does not change.
    QuickFindIndex quick_find_index;
};

}  // namespace notionex
