#pragma once

#include <span>

#include "common/message_panel.h"

namespace notionex {

// What the printing screens draw, as data, for the checks that hold each text
// inside its window and for the other tests; the program itself never asks for
// it.

// The printing screens' panels as data: the help window's text in its window
// with the Continue button (the "please wait" notices: printing/print_notice.h).
const MessagePanel& printing_help_panel();
// Every panel of the printing screens, for the checks of their texts' fit.
std::span<const NamedPanel> printing_panels();

}  // namespace notionex
