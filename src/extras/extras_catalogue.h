#pragma once

#include <span>

#include "common/message_panel.h"
#include "platform/display/font.h"

namespace notionex {

// What the extras draw, as data, for the checks that hold each text inside its
// window and for the other tests; the program itself never asks for it.

// The panel "Next" shows on the last card.
const MessagePanel& end_of_file_panel();

// Where a card's text lies (pixels relative to the browser's window) and how
// its lines are drawn: one a line, 10 pixels apart, in Helv Narrow 8pt.
struct ResourceTextArea {
    PixelRect frame;
    int x = 0, first_y = 0, step = 0;
    FontId font = FontId::HelvNarrow8pt;
};
const ResourceTextArea& resource_text_area();

}  // namespace notionex
