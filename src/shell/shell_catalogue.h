#pragma once

#include <span>

#include "common/message_panel.h"

namespace notionex {

// What the start and the main screen draw, as data, for the checks that hold
// each text inside its window and for the other tests; the program itself never
// asks for it.

// The draft offer's panels with their widest contents (a long path, a title
// of wide letters filling its field, each reason for setting a draft aside),
// as drawn.
std::span<const NamedPanel> draft_panels();

// The panel of the problems found at the start with its widest contents, as
// drawn.
std::span<const NamedPanel> start_problems_panels();

// The merge offer's panels with their widest contents, as drawn.
std::span<const NamedPanel> merge_offer_panels();

}  // namespace notionex
