#pragma once

#include <string_view>
#include <vector>

#include "common/message_panel.h"
#include "common/program.h"
#include "platform/display/screen_objects.h"

namespace notionex {

// The names of the main menu's objects, as the choice compares them.
namespace map {
inline constexpr std::string_view kList = "MAP";
inline constexpr std::string_view kExit = "EXIT  ";
inline constexpr std::string_view kAddIdea = "ADD A NEW IDEA";
inline constexpr std::string_view kFiles = "FILES";
inline constexpr std::string_view kEditIdea = "EDIT AN IDEA";
inline constexpr std::string_view kPrint = "PRINT";
inline constexpr std::string_view kPrintAll = "PRINT ALL";
inline constexpr std::string_view kPrintSelected = "PRINT SELECTED";
inline constexpr std::string_view kPrintTitles = "PRINT TITLES ONLY";
inline constexpr std::string_view kHelp = "HELP";
inline constexpr std::string_view kSearch = "SEARCH";
inline constexpr std::string_view kSearchList = "SEARCH LIST";
inline constexpr std::string_view kSearchByTitle = "SEARCH BY TITLE";
inline constexpr std::string_view kInspirations = "INSPIRATIONS";
inline constexpr std::string_view kResources = "RESOURCES";
inline constexpr std::string_view kFileManager = "FILEr";
}  // namespace map

// The main menu's object list: fifteen invisible hot spots over the icons.
ObjectList make_map_list();

// Whether the main screen's clock runs until a key is pressed, or only shows
// the time (the skip-clock setting, when the main menu comes back).
enum class ClockRun : uint8_t { UntilKey, Skip };

// What the main screen's clock ended with: the key that stopped it (none with
// ClockRun::Skip, which takes no key), and the object of the main menu that
// takes the focus: File Mgr when no file is active, else Help.
struct MainScreenShown {
    KeyPress stopped_by;
    Choice focus;
};

// Draws the main screen and runs its clock until a key is pressed (that key is
// used up). On return the screen is complete but for the active file name.
MainScreenShown show_main_screen_until_key(Program& program, ClockRun run = ClockRun::UntilKey);

// The labels the main screen draws on its icons (absolute pixels), for the
// check that no focus outline of the icons' hot spots touches them.
std::vector<PanelText> main_screen_labels();

// Draws the active file name into its box at the bottom of the main screen. A
// name too long for the box shows its end, where the file's own name is.
void draw_active_file_box(Program& program);

}  // namespace notionex
