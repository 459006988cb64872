#pragma once

#include <string_view>

namespace notionex::help_text {

// The fixed texts of the general help pages. Lines are ended by a carriage
// return. The long texts are laid out in cell boxes of the help window, one
// character a cell: no line is wider than its box, no text has more lines than
// its box has rows, and the rows beside the pages' pictures leave blanks where
// the pictures stand.

// Overview, first screen (drawn in pixels, not in a cell box).
extern const std::string_view kDedication;
extern const std::string_view kMotto;
extern const std::string_view kConcept;
extern const std::string_view kOverviewIntro;

// The texts in cell boxes.
extern const std::string_view kOverviewMoving;
extern const std::string_view kQuotesAndResources;
extern const std::string_view kIdeaFiles;
extern const std::string_view kAddingIdeas;
extern const std::string_view kEditingIdeas;
extern const std::string_view kViewingIdeas;
extern const std::string_view kPrintingIdeas;

}  // namespace notionex::help_text
