// The help map: six boxes joined like an organisation chart, each leading to
// its help page, and "RETURN TO MAIN".
#include "help/help_map.h"

#include <array>

#include "help/help_pages.h"
#include "platform/display/screen_loop.h"

namespace notionex {
namespace {

// Hot spots and the return button are placed from this origin, but the boxes drawn under them use
// absolute pixels. Moving the origin alone would shift the clickable areas off their pictures.
constexpr int kOriginRow = 3, kOriginCol = 5;

struct HotSpotSpec {
    std::string_view name;
    int x, y;  // relative to the list origin
};
constexpr int kHotSpotWidth = 77, kHotSpotHeight = 58;
// The offsets between entries must equal those between the boxes in kBoxes. From Overview to File
// Manager, for example, it is 198 across and 90 down in both tables (363 - 165 and 398 - 200, 90 -
// 0 and 112 - 22). The first entry is also where the focus starts.
constexpr std::array<HotSpotSpec, 6> kHotSpots = {{
    {helper_map::kOverview, 165, 0},
    {helper_map::kQuotesAndResources, 0, 90},
    {helper_map::kPickFile, 363, 90},
    {helper_map::kAddToFile, 231, 180},
    {helper_map::kEditFile, 363, 180},
    {helper_map::kPrintFile, 495, 180},
}};
// In cells from the list origin. With cells of 8 pixels the button covers x 488 to 615 and y 304
// to 319, just inside kReturnFace, so a change here needs one there too.
constexpr int kReturnCol = 56, kReturnRow = 35, kReturnWidth = 16, kReturnHeight = 2;

// All pixels below are absolute: nothing else is open while the map is drawn.
constexpr PixelRect kBackground{0, 0, 639, 349};
constexpr ColourNumber kBackgroundColour{8};
constexpr PixelRect kReturnFace{485, 303, 618, 320};

// Two levels of the chart. Overview drops from y = 84 to a bar at y = 95, which feeds Extra
// Features at x = 79 and File Manager at x = 443. File Manager drops to a second bar at y = 188,
// from which the three lower boxes hang at x = 310, 443 and 571.
constexpr std::array<PixelLine, 9> kConnectors = {{
    {79, 95, 443, 95},
    {244, 84, 244, 95},
    {79, 95, 79, 112},
    {443, 95, 443, 111},
    {310, 188, 571, 188},
    {443, 173, 443, 188},
    {310, 188, 310, 202},
    {443, 189, 443, 202},
    {571, 189, 571, 202},
}};

// All coordinates are absolute pixels. The strip is the band at the foot of the box that holds the
// label; it ends one pixel short of the box's right and bottom edges.
struct BoxSpec {
    PixelRect box;
    std::string_view image;
    PixelRect image_clip;  // the image is drawn at its top-left
    std::string_view label;
    int label_x, label_y;
    PixelRect strip;
};
// The order differs from kHotSpots, where Extra Features comes before File Manager, so the two
// tables must not be paired by index. Only the positions tie a box to its hot spot.
constexpr std::array<BoxSpec, 6> kBoxes = {{
    {{200, 22, 287, 84}, "help", {211, 26, 281, 71}, "Overview", 221, 71, {200, 68, 286, 83}},
    {{398, 112, 485, 174}, "file_mgr", {410, 115, 478, 163}, "File Manager", 409, 165, {398, 164, 484, 173}},
    {{35, 112, 122, 174}, "resources", {46, 116, 117, 157}, "Extra Features", 38, 163, {35, 159, 121, 173}},
    {{266, 202, 353, 264}, "ideas_column", {276, 208, 346, 250}, "Add/Edit", 287, 252, {266, 249, 352, 263}},
    {{398, 202, 485, 264},
     "viewing_column",
     {409, 207, 476, 252},
     "Browse/Search",
     403,
     252,
     {398, 249, 484, 263}},
    {{530, 202, 617, 264}, "printing_column", {540, 207, 609, 252}, "Print", 556, 252, {530, 249, 616, 263}},
}};

// The title box, recoloured in the colour pair 14 / 8.
constexpr std::string_view kTitle = "NOTIONEX\r";
constexpr int kTitleX = 57, kTitleY = 246;
constexpr std::string_view kVersion = "Version 2.0";
constexpr int kVersionX = 80, kVersionY = 260;
constexpr std::string_view kHelpMap = "Help Map";
constexpr int kHelpMapX = 56, kHelpMapY = 284;
constexpr PixelRect kTitleFrame{46, 238, 178, 306};
constexpr PixelRect kTitleFrameOutside{46, 238, 179, 307};
constexpr RecolourPair kTitleColours{14, 8, 0};
// With cells of 8 pixels this block covers x 48 to 175 and y 240 to 303. That lies within
// kTitleFrame, so the frame lines stay outside the recolouring.
constexpr int kRecolourRow = 30, kRecolourCol = 6, kRecolourCols = 16, kRecolourRows = 8;

// The strip's frame comes after the image and the label after both, so neither is painted over.
// Flushing inside the loop brings the boxes out one at a time.
void draw_boxes(Display& d) {
    for (const BoxSpec& b : kBoxes) {
        d.frame(b.box, FrameStyle::Two);
        d.draw_image(b.image, b.image_clip.x1, b.image_clip.y1, b.image_clip);
        d.frame(b.strip, FrameStyle::Two);
        d.select_font(FontId::HelvNarrow8pt);
        d.draw_text(b.label_x, b.label_y, b.label);
        d.flush();
    }
}

// The recolouring comes last because it works on cells already drawn: the texts have to be in
// place, and the colour pair set, before recolour_cells is called.
void draw_title_box(Display& d) {
    d.select_font(FontId::HelvNormal16);
    d.draw_text(kTitleX, kTitleY, kTitle);
    d.select_font(FontId::HelvNarrow8pt);
    d.draw_text(kVersionX, kVersionY, kVersion);
    // The pair stays so for later recolourings elsewhere.
    d.recolour_pair().a = kTitleColours.a;
    d.recolour_pair().b = kTitleColours.b;
    d.select_font(FontId::HelvNormal16);
    d.draw_text(kHelpMapX, kHelpMapY, kHelpMap);
    d.frame(kTitleFrame, FrameStyle::One);
    d.frame(kTitleFrameOutside, FrameStyle::Two);
    d.recolour_cells(kRecolourRow, kRecolourCol, kRecolourCols, kRecolourRows);
    d.flush();
}

// Order matters here. The background fill wipes whatever an earlier pass left, the button's face
// must lie under the button that draw_objects puts on it, and the connectors go before the boxes
// so that the frames are drawn over the line ends.
void draw_help_map(Display& d, const ObjectList& map) {
    d.fill(kBackground, kBackgroundColour);
    d.fill(kReturnFace, ColourNumber{11});
    draw_objects(d, map);
    for (const PixelLine& l : kConnectors)
        d.line(l.x1, l.y1, l.x2, l.y2, LineStyle::One);
    d.flush();
    draw_boxes(d);
    draw_title_box(d);
}

}  // namespace

// Builds a new list on each call, with the names copied into strings the list owns. The return
// button goes in last, after the hot spots, which keeps the first hot spot the first object.
ObjectList make_helper_map() {
    ObjectList list;
    list.name = std::string(helper_map::kList);
    list.set_origin(kOriginRow, kOriginCol);
    for (const HotSpotSpec& h : kHotSpots)
        list.objects.push_back(
            ScreenObject::hot_spot(std::string(h.name), h.x, h.y, kHotSpotWidth, kHotSpotHeight));
    // The button takes its column before its row, the reverse of set_origin above.
    list.objects.push_back(ScreenObject::button(std::string(helper_map::kReturn), kReturnCol, kReturnRow,
                                                kReturnWidth, kReturnHeight, "RETURN TO MAIN"));
    return list;
}

// The loop relies on a default Choice not matching the return button, so the map is shown at least
// once. Choosing PRINTFILE, say, opens its help window and then redraws the map; choosing the
// return button skips the window and ends the loop.
void run_help(Program& p) {
    Display& d = p.display;
    ObjectList map = make_helper_map();
    // After a help window the map starts over, the focus on its first object.
    for (Choice chosen; !chosen.is(map, helper_map::kReturn);) {
        draw_help_map(d, map);
        // The map is already on screen with its boxes and title, so the loop is told not to draw
        // the objects first.
        chosen = run_screen_loop(d, map, Choice::nothing(), DrawFirst::No);
        if (!chosen.is(map, helper_map::kReturn))
            show_help_window(p, chosen);
    }
}

}  // namespace notionex
