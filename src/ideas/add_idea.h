#pragma once

#include <array>
#include <span>
#include <string_view>

#include "cards/card_file_status.h"
#include "common/message_panel.h"
#include "common/program.h"
#include "platform/base/file_problem.h"

namespace notionex {

// The Add screen (Add New): the idea card in a window over the main screen, saved
// to the end of the active file one idea after another until the user chooses
// Continue. Needs an active file; closes it again before it returns.
void run_add_idea(Program& program);
// The Add screen on a card typed before (the `IDEAS` card buffer of a restored
// draft, `typed`), every field as it was typed.
void run_add_idea_typed(Program& program, std::span<const uint8_t> typed);

}  // namespace notionex
