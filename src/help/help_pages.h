#pragma once

#include <optional>
#include <span>
#include <string_view>

#include "common/message_panel.h"
#include "common/program.h"

namespace notionex {

// The help window " NOTIONEX  -  Help!! " and the pages shown in it. All
// pixels and cells of a page are relative to the window's top-left cell.
inline constexpr CellRect kHelpWindow{2, 4, 41, 75};
// The frame around the pages' text area.
inline constexpr PixelRect kHelpPageFrame{16, 32, 559, 295};

// A picture of a page, drawn at the top-left of its clip rectangle, with the
// label drawn on it (none when its text is empty).
struct HelpImage {
    std::string_view image;
    PixelRect clip;
    PanelText label{};
};

// One screen of a page: its texts, then its pictures with their labels, then
// its lines. A screen that another follows ends with a Continue button of its
// own, and a solid box then wipes it: the box is the white ground of the next
// screen's text, so it reaches round that text as well.
struct HelpScreen {
    std::span<const PanelText> texts;
    std::span<const HelpImage> images = {};
    std::span<const PixelLine> lines = {};  // drawn in line style 1
    std::optional<PanelCell> continue_at = std::nullopt;
    PixelRect wipe = {};
};

// The page of one box of the help map, named by the object of `HELPERMAP`.
struct HelpPage {
    std::string_view object;
    std::span<const HelpScreen> screens;
};

// Every page, in the order of the help map's objects.
std::span<const HelpPage> help_pages();

// Opens the help window, draws the page of the `HELPERMAP` object `chosen`
// names (none for anything else: the window then shows only its frame), runs
// its Continue buttons and closes the window again.
void show_help_window(Program& program, const Choice& chosen);

}  // namespace notionex
