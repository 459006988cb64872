#pragma once

#include <cstdint>
#include <string>

#include "cards/idea_card.h"
#include "common/message_panel.h"
#include "common/program.h"
#include "platform/display/display.h"
#include "platform/display/screen_objects.h"

namespace notionex {

// What the match list and the list of all ideas share: the `FOUND IDEAS`
// object list, the way a card becomes a line, and the strip and captions over
// the lines.

// Blanks between the category and the title of a line.
inline constexpr int kMatchLineGap = 5;  // the match list
inline constexpr int kAllLineGap = 7;    // the list of all ideas
// A category shorter than this is padded with blanks up to it.
inline constexpr size_t kCategoryColumn = 24;

// The `FOUND IDEAS` list: `LIST OF FOUND IDEAS` (cells (0, 4), 68 x 14) on
// `lines`, `CONTINUE` ("Display Item") and `Return to Main Menu`. The origin
// is left at (0, 0): the screen places the list.
ObjectList make_found_ideas_list(ListField& lines);
// Where the list stands: a cell of the list window.
inline constexpr int kFoundIdeasRow = 4, kFoundIdeasCol = 2;

// The line of a card: its category padded to kCategoryColumn, `gap` blanks,
// its title; each field's text ends at its NUL or its first line end. The
// card itself is left as it is.
std::string found_line(const IdeaCard& card, int gap);

// The say-so under a count when the list could not take every card: "Only
// 300 of 350 matches listed." (`what` "matches" or "ideas").
// Empty when all are listed.
std::string left_out_note(uint32_t listed, uint32_t total, std::string_view what);

// The header strip with its hint and the framed column captions "Category"
// and "Title", in pixels relative to the list window.
void draw_found_list_header(Display& display);

// Draws texts at their places in the open window (each in its font, as it lies).
void draw_texts(Display& display, std::span<const PanelText> texts);

// Draws the strip and captions, places `FOUND IDEAS` (on `found_list`) at row 4, column 2 of
// the open window and runs the screen loop on it, drawing it first, the focus
// as `focus` says; returns what ended it.
Choice run_found_ideas_list(Program& program, ListField& found_list, const Choice& focus);

// Reads card `number` of the active file into the `IDEAS` card buffer (a card
// that cannot be read leaves the buffer as it was).
void load_card(Program& program, uint32_t number);

// The highlighted line of the list after a screen loop; 0 when it has no lines.
int taken_line(const ListField& lines);

}  // namespace notionex
