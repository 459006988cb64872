#pragma once

#include <array>
#include <span>
#include <string>
#include <string_view>

#include "cards/card_file_format.h"
#include "common/message_panel.h"
#include "common/program.h"
#include "platform/display/screen_objects.h"

namespace notionex {

// The question for an idea file whose work files another machine holds: a
// sync engine brought them here while the file is (or was) open there, so
// changing it here too would make two files that do not agree. "Read only"
// (row 0, column 0, 11 x 2), "Take it over" (row 0, column 14, 14 x 2) and
// "Cancel" (row 0, column 31, 8 x 2).
inline constexpr std::string_view kHeldElsewhereList = "OPEN ELSEWHERE?";
inline constexpr std::string_view kReadItOnly = "Read only";
inline constexpr std::string_view kTakeItOver = "Take it over";
inline constexpr std::string_view kLeaveItAlone = "Cancel";
ObjectList make_held_elsewhere_list();

enum class HeldElsewhereAnswer : uint8_t { ReadOnly, TakeOver, Cancel };

// What the panel is drawn from, kept while it is shown.
struct HeldElsewhereTexts {
    std::array<PanelText, 4> texts;
    std::string machine;
};

// The panel: the end of the file's name that fits, the machine that holds it
// and since when, and what the answers do.
MessagePanel held_elsewhere_panel(std::string_view active_file, const WorkIndexHolder& holder,
                                  HeldElsewhereTexts& texts);

// Asks about the active file, which `holder` holds; Esc is Cancel.
HeldElsewhereAnswer ask_about_file_held_elsewhere(Program& program, const WorkIndexHolder& holder);

}  // namespace notionex
