#pragma once

#include <span>

#include "common/message_panel.h"

namespace notionex {

// What the file manager draw, as data, for the checks that hold each text
// inside its window and for the other tests; the program itself never asks for
// it.

// The fixed panels of the file manager's actions, as drawn.
std::span<const NamedPanel> create_file_panels();
std::span<const NamedPanel> rename_file_panels();
std::span<const NamedPanel> select_file_panels();
std::span<const NamedPanel> no_file_warning_panels();
std::span<const NamedPanel> filing_help_panels();

}  // namespace notionex
