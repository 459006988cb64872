#pragma once

#include <string_view>

#include "common/program.h"
#include "platform/display/screen_objects.h"

namespace notionex {

// The names of the help map's objects, as the choice compares them.
namespace helper_map {
inline constexpr std::string_view kList = "HELPERMAP";
inline constexpr std::string_view kOverview = "OVERVIEW";
inline constexpr std::string_view kQuotesAndResources = "QUOTES/RES";
inline constexpr std::string_view kPickFile = "PICKFILE";
inline constexpr std::string_view kAddToFile = "ADDTOFILE";
inline constexpr std::string_view kEditFile = "EDITFILE";  // the Browse/Search box
inline constexpr std::string_view kPrintFile = "PRINTFILE";
inline constexpr std::string_view kReturn = "RETURN TO MAIN";
}  // namespace helper_map

// The help map's object list: six hot spots over its boxes and the
// "RETURN TO MAIN" button, at the list origin row 3, column 5.
ObjectList make_helper_map();

// The general help: the help map, and the help window with the page of each
// box chosen on it, until "RETURN TO MAIN" is chosen.
void run_help(Program& program);

}  // namespace notionex
