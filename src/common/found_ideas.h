#pragma once

#include <string_view>

namespace notionex {

// The `FOUND IDEAS` object list of the two lists of found ideas (the match list
// and the list of all ideas): names of the list and of its objects, as the
// find flows, the view and edit screens and the main menu compare them.
namespace found_ideas {
inline constexpr std::string_view kList = "FOUND IDEAS";
inline constexpr std::string_view kLines = "LIST OF FOUND IDEAS";
inline constexpr std::string_view kContinue = "CONTINUE";
inline constexpr std::string_view kReturn = "Return to Main Menu";
}  // namespace found_ideas

}  // namespace notionex
