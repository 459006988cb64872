#pragma once

#include <span>

#include "common/message_panel.h"

namespace notionex {

// What the shared screens draw, as data, for the checks that hold each text
// inside its window and for the other tests; the program itself never asks for
// it.

// The two panels of the question on leaving a form, for the checks that hold
// texts against their panels.
std::span<const NamedPanel> leave_question_panels();

// The question about a file held on another machine, for the same checks.
std::span<const NamedPanel> held_elsewhere_panels();

}  // namespace notionex
