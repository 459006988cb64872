#pragma once

#include <span>

#include "common/message_panel.h"

namespace notionex {

// What the finding screens draw, as data, for the checks that hold each text
// inside its window and for the other tests; the program itself never asks for
// it.

// The caption over the query screen's date fields.
FieldCaption query_screen_date_caption();
// The prompt of the query screen in its box among the form's pictures.
TextsAmongObjects query_screen_prompt();

// The chooser's window, its help window, the view-only reminder and
// " VIEWing idea files ", for the checks that hold each text inside its
// window.
std::span<const NamedPanel> finding_panels();

}  // namespace notionex
