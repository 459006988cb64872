#pragma once

#include <functional>

#include "cards/card_file.h"
#include "cards/card_layout.h"
#include "cards/idea_card.h"
#include "platform/printer/print_line.h"

namespace notionex {

// The pages of the three reports, placed and sent line by line on a print line.

// Asked between two pages: true stops the report there.
using StopRequested = std::function<bool()>;

// The page of one idea: the print-all page (the first 12 description lines)
// or the print-selected one (all 35, with the heading "Category" at 30 and the
// category at 26). Ends with a form feed.
enum class IdeaPage : uint8_t { OfAll, Selected };
void print_idea_page(PrintLine& line, const IdeaCard& card, IdeaPage page);

// One page for every card of `file` (open, on `layout`), from its first card on.
void print_every_idea(PrintLine& line, CardFile& file, CardLayout& layout, const StopRequested& stop);

// The titles-only pages of `file`: a page line, the heading and up to 24
// double-spaced entries a page. An empty file gives one page with no entries;
// a page is started only for cards that are left.
void print_title_pages(PrintLine& line, CardFile& file, CardLayout& layout, const StopRequested& stop);

}  // namespace notionex
