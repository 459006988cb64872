#pragma once

#include <span>

#include "common/find_session.h"
#include "common/message_panel.h"
#include "common/program.h"

namespace notionex {

// The view-only card screens on the card in the `IDEAS` card buffer. Nothing
// typed into the card is written to the file. When the find serves Print
// Selected they ask whether to print the card.

// " Item you selected from the list ", from the list of all ideas; shows
// nothing while a find serves editing. PrintIt when "Print It!" was chosen.
[[nodiscard]] ViewEnd run_view_listed(Program& program, const FindSession& find);

// "  File you selected from the list ", from the match list of a text search.
// PrintIt when "Print It!" was chosen.
[[nodiscard]] ViewEnd run_view_match(Program& program, const FindSession& find);

}  // namespace notionex
