#pragma once

#include <array>
#include <span>
#include <string_view>

#include "cards/card_file_status.h"
#include "common/message_panel.h"
#include "common/program.h"
#include "platform/file_problem.h"

namespace notionex {

// The Add screen (Add New): the idea card in a window over the main screen, saved
// to the end of the active file one idea after another until the user chooses
// Continue. Needs an active file; closes it again before it returns.
void run_add_idea(Program& program);

// The Add screen's fixed panels and the caption under its date fields, as drawn.
std::span<const NamedPanel> add_idea_panels();
FieldCaption add_idea_date_caption();

}  // namespace notionex
